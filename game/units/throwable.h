// Something that can be knocked up into the air by the hero's strike.
#pragma once

namespace Tessellon::Common {

/// A target of the throwing attack.
class IThrowable {
 public:
  virtual ~IThrowable() = default;
  /// Flings the target upwards; it shrinks away after it has come down.
  virtual void Attack_Throw() = 0;

 protected:
  IThrowable() = default;
  IThrowable(const IThrowable&) = default;
  IThrowable& operator=(const IThrowable&) = default;
};

}  // namespace Tessellon::Common
