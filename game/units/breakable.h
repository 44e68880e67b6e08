// Something that cracks in two visible steps before it shatters (the boss stones of the
// mining mode).
#pragma once

namespace Tessellon::Common {

/// A target that breaks in two steps.
class IBreakable {
 public:
  virtual ~IBreakable() = default;
  /// The first crack: the breaking parts shrink a little.
  virtual void BreakStepOne() = 0;
  /// The second crack: the breaking parts shrink further.
  virtual void BreakStepTwo() = 0;

 protected:
  IBreakable() = default;
  IBreakable(const IBreakable&) = default;
  IBreakable& operator=(const IBreakable&) = default;
};

}  // namespace Tessellon::Common
