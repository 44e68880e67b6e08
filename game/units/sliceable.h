// Something that can be cut into falling pieces when the hero strikes it with a blade.
#pragma once

namespace Tessellon::Common {

/// A target of the slicing attack.
class ISliceable {
 public:
  virtual ~ISliceable() = default;
  /// Breaks the target into its pieces and lets them fall and shrink away.
  virtual void Attacked_Slice() = 0;

 protected:
  ISliceable() = default;
  ISliceable(const ISliceable&) = default;
  ISliceable& operator=(const ISliceable&) = default;
};

}  // namespace Tessellon::Common
