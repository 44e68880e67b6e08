// ToggleGroup: keeping one toggle on.
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace engine {

// Turns a set of toggles into a choice of one. Toggles register themselves, and one that goes on
// calls NotifyToggleOn, which switches the others off through their own setters. ActiveToggle
// counts a toggle only while it is both on and enabled. Start picks the first enabled toggle if
// one is required and none is on.
void ToggleGroup::RegisterToggle(Toggle& toggle) {
  const Ref<Toggle> ref(&toggle);
  if (std::find(_toggles.begin(), _toggles.end(), ref) == _toggles.end()) _toggles.push_back(ref);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  const Ref<Toggle> ref(&toggle);
  std::erase_if(_toggles, [&ref](const Ref<Toggle>& t) { return t == ref || t.Get() == nullptr; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  // Indexing, not iterators: a handler may join or leave the group.
  for (std::size_t i = 0; i < _toggles.size(); ++i) {
    Toggle* other = _toggles[i].Get();
    if (other == nullptr || other == &toggle) continue;
    if (notify) {
      // `toggle` must already be on: Toggle::Set refuses to switch off a toggle when AnyTogglesOn
      // finds no other and switching off is not allowed.
      other->SetIsOn(false);
    } else {
      other->SetIsOnWithoutNotify(false);
    }
  }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (const Ref<Toggle>& ref : _toggles) {
    Toggle* toggle = ref.Get();
    if (toggle != nullptr && toggle->IsOn() && toggle->IsActiveAndEnabled()) return toggle;
  }
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allowed = _allowSwitchOff;
  // Lifted for the loop, since the last toggle would otherwise switch itself back on.
  _allowSwitchOff = true;
  for (std::size_t i = 0; i < _toggles.size(); ++i) {
    if (Toggle* toggle = _toggles[i].Get()) {
      if (notify) {
        toggle->SetIsOn(false);
      } else {
        toggle->SetIsOnWithoutNotify(false);
      }
    }
  }
  _allowSwitchOff = allowed;
}

void ToggleGroup::Start() {
  if (_allowSwitchOff || AnyTogglesOn()) return;
  for (const Ref<Toggle>& ref : _toggles) {
    if (Toggle* toggle = ref.Get(); toggle != nullptr && toggle->IsActiveAndEnabled()) {
      // Handlers run here may change the list, so the loop must end right after this call.
      toggle->SetIsOn(true);
      return;
    }
  }
}

}  // namespace engine
