// Marker interface of a view: something the UI library can mount to take clicks.
#pragma once

namespace Corvantis::UIv2 {

/// A view of the UI library. Has no members; it only marks the class as a view.
class IAssignable {
 public:
  virtual ~IAssignable() = default;

 protected:
  IAssignable() = default;
  IAssignable(const IAssignable&) = default;
  IAssignable& operator=(const IAssignable&) = default;
};

}  // namespace Corvantis::UIv2
