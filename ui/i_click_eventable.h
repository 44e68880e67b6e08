// Interface of a view that receives the clicks of its buttons and toggles.
#pragma once

namespace engine {
class Button;
class Toggle;
}  // namespace engine

namespace Corvantis::UIv2 {

/// Receives button and toggle clicks with the clicked widget itself, so one handler can serve
/// every widget of a view and tell them apart by identity.
class IClickEventable {
 public:
  virtual ~IClickEventable() = default;

  virtual void OnButtonEvent(engine::Button* button) = 0;
  virtual void OnToggleEvent(engine::Toggle* toggle) = 0;

 protected:
  IClickEventable() = default;
  IClickEventable(const IClickEventable&) = default;
  IClickEventable& operator=(const IClickEventable&) = default;
};

}  // namespace Corvantis::UIv2
