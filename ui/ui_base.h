// Common base of every view: receives the clicks of the buttons and toggles bound to it.
#pragma once

#include "engine/behaviour.h"
#include "ui/i_assignable.h"
#include "ui/i_click_eventable.h"

namespace engine {
class Button;
class Toggle;
}  // namespace engine

namespace Corvantis::UIv2 {

/// A view behaviour. Derived views override OnButtonEvent / OnToggleEvent and bind their
/// widgets with BindButton / BindToggle; the handlers do nothing in the base.
class UIBase : public engine::Behaviour, public IAssignable, public IClickEventable {
 public:
  void OnButtonEvent(engine::Button* button) override;
  void OnToggleEvent(engine::Toggle* toggle) override;

  /// Routes the button's clicks to OnButtonEvent with the button itself. Binding the same
  /// button twice keeps one binding. Calls stop once this view is destroyed. Null: ignored.
  void BindButton(engine::Button* button);
  /// Routes the toggle's value changes to OnToggleEvent with the toggle itself; same rules.
  void BindToggle(engine::Toggle* toggle);
  /// Removes a binding made by BindButton / BindToggle; unbound widgets are ignored.
  void UnbindButton(engine::Button* button);
  void UnbindToggle(engine::Toggle* toggle);

 private:
  void RouteButtonClick(engine::Button& button);
  void RouteToggleChange(engine::Toggle& toggle, bool isOn);
};

}  // namespace Corvantis::UIv2
