// Toggle: the on state, its group and its checkmark.
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine {

ToggleGroup* Toggle::Group() const { return _group.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = _group.Get(); old != nullptr && old != group) old->UnregisterToggle(*this);
  _group = group;
  if (group != nullptr && IsActiveAndEnabled()) {
    group->RegisterToggle(*this);
    if (_isOn) group->NotifyToggleOn(*this);
  }
}

Graphic* Toggle::Checkmark() const { return _checkmark.Get(); }

void Toggle::SetCheckmark(Graphic* graphic) {
  _checkmark = graphic;
  ShowCheckmark();
}

void Toggle::ShowCheckmark() const {
  if (Graphic* checkmark = _checkmark.Get()) checkmark->SetEnabled(_isOn);
}

void Toggle::Set(bool on, bool notify) {
  if (on == _isOn) return;
  _isOn = on;
  ToggleGroup* group = _group.Get();
  if (group != nullptr && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
    // Switching on turns the others off; switching the last one off is refused unless the
    // group allows it (the toggle stays on and says so).
    if (_isOn || (!group->AnyTogglesOn() && !group->AllowSwitchOff())) {
      _isOn = true;
      group->NotifyToggleOn(*this, notify);
    }
  }
  ShowCheckmark();
  if (notify) onValueChanged.Invoke(*this, _isOn);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  (void)data;
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* group = _group.Get()) {
    group->RegisterToggle(*this);
    if (_isOn) group->NotifyToggleOn(*this, false);
  }
  ShowCheckmark();
}

void Toggle::OnDisable() {
  if (ToggleGroup* group = _group.Get()) group->UnregisterToggle(*this);
  Selectable::OnDisable();
}

}  // namespace engine
