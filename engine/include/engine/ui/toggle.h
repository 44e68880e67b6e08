// An on/off switch: a click flips it, onValueChanged passes the toggle itself and the new
// value, and a ToggleGroup can keep at most one of several on.
#pragma once

#include "engine/delegate.h"
#include "engine/ref.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/selectable.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Raised when IsOn changes through SetIsOn or a click (not SetIsOnWithoutNotify).
  Event<Toggle&, bool> onValueChanged;

  [[nodiscard]] bool IsOn() const { return _isOn; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  /// The group this toggle belongs to, or nullptr.
  [[nodiscard]] ToggleGroup* Group() const;
  void SetGroup(ToggleGroup* group);
  /// Shown (enabled) while on, hidden while off; optional.
  [[nodiscard]] Graphic* Checkmark() const;
  void SetCheckmark(Graphic* graphic);

  /// Flips the toggle when active and interactable.
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowCheckmark() const;

  bool _isOn = false;
  Ref<ToggleGroup> _group;
  Ref<Graphic> _checkmark;
};

}  // namespace engine
