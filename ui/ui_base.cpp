// Click routing from bound buttons and toggles to the view's handlers.
#include "ui/ui_base.h"

#include "engine/delegate.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace Corvantis::UIv2 {

void UIBase::OnButtonEvent(engine::Button* button) { (void)button; }

void UIBase::OnToggleEvent(engine::Toggle* toggle) { (void)toggle; }

// Member delegates compare by (target, function), so removing before adding keeps one binding,
// and they stop calling once this view is destroyed.
void UIBase::BindButton(engine::Button* button) {
  if (button == nullptr) return;
  const engine::Delegate<void(engine::Button&)> handler(this, &UIBase::RouteButtonClick);
  button->onClick.Remove(handler);
  button->onClick.Add(handler);
}

void UIBase::BindToggle(engine::Toggle* toggle) {
  if (toggle == nullptr) return;
  const engine::Delegate<void(engine::Toggle&, bool)> handler(this, &UIBase::RouteToggleChange);
  toggle->onValueChanged.Remove(handler);
  toggle->onValueChanged.Add(handler);
}

void UIBase::UnbindButton(engine::Button* button) {
  if (button == nullptr) return;
  button->onClick.Remove(engine::Delegate<void(engine::Button&)>(this, &UIBase::RouteButtonClick));
}

void UIBase::UnbindToggle(engine::Toggle* toggle) {
  if (toggle == nullptr) return;
  toggle->onValueChanged.Remove(
      engine::Delegate<void(engine::Toggle&, bool)>(this, &UIBase::RouteToggleChange));
}

void UIBase::RouteButtonClick(engine::Button& button) { OnButtonEvent(&button); }

void UIBase::RouteToggleChange(engine::Toggle& toggle, bool isOn) {
  (void)isOn;
  OnToggleEvent(&toggle);
}

}  // namespace Corvantis::UIv2
