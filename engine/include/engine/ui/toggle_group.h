// Radio buttons: of the toggles in a group at most one is on, and with AllowSwitchOff false
// exactly one stays on.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
 public:
  /// When false (the default), the toggle that is on cannot be switched off by clicking it.
  [[nodiscard]] bool AllowSwitchOff() const { return _allowSwitchOff; }
  void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

  /// Toggles join through Toggle::SetGroup.
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  /// Turns every other toggle of the group off.
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  [[nodiscard]] bool AnyTogglesOn() const;
  /// The first active toggle that is on, or nullptr.
  [[nodiscard]] Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);

 protected:
  /// Without AllowSwitchOff, turns the first toggle on if none is.
  void Start() override;

 private:
  std::vector<Ref<Toggle>> _toggles;
  bool _allowSwitchOff = false;
};

}  // namespace engine
