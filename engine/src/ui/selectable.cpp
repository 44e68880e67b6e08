// Selectable: interactability and the state tint.
#include "engine/ui/selectable.h"

#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

// Keeps a graphic's tint in step with whether the control can be used and whether it is pressed.
// CurrentState derives the state afresh from the control's own flag, the canvas group result and
// the press, with Disabled ranking first. RefreshState hands that to ApplyTint, and the setters,
// the pointer events and LateUpdate all go through it.
void Selectable::SetInteractable(bool interactable) {
  if (interactable == _interactable) return;
  _interactable = interactable;
  if (!interactable) _pressed = false;
  RefreshState();
}

bool Selectable::IsInteractable() const {
  return _interactable && CanvasGroup::Evaluate(*GetGameObject()).interactable;
}

Graphic* Selectable::TargetGraphic() const { return _targetGraphic.Get(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
  if (Graphic* old = _targetGraphic.Get(); old != nullptr && old != graphic) {
    // The old graphic gets no more updates from here, so it would otherwise keep its last state
    // tint.
    old->SetTintColor(Color::WHITE);
  }
  _targetGraphic = graphic;
  RefreshState();
}

void Selectable::SetColors(const ColorBlock& colors) {
  _colors = colors;
  RefreshState();
}

void Selectable::SetTransition(SelectableTransition transition) {
  _transition = transition;
  if (transition == SelectableTransition::None) {
    // The reset is done here because ApplyTint leaves the graphic alone unless the transition is
    // ColorTint.
    if (Graphic* graphic = _targetGraphic.Get()) graphic->SetTintColor(Color::WHITE);
  }
  RefreshState();
}

SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  return _pressed ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::Awake() {
  if (_targetGraphic.Get() == nullptr) _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { RefreshState(); }

void Selectable::OnDisable() {
  _pressed = false;
  // Passes Normal directly, so a component that is switched off does not leave its graphic in the
  // pressed or disabled colour.
  ApplyTint(SelectionState::Normal);
}

// The canvas group result can change without a call to this class, so the state is polled.
void Selectable::LateUpdate() { RefreshState(); }

void Selectable::RefreshState() { ApplyTint(CurrentState()); }

void Selectable::ApplyTint(SelectionState state) {
  Graphic* graphic = _targetGraphic.Get();
  if (graphic == nullptr || _transition != SelectableTransition::ColorTint) return;
  Color tint = _colors.normalColor;
  if (state == SelectionState::Pressed) tint = _colors.pressedColor;
  if (state == SelectionState::Disabled) tint = _colors.disabledColor;
  // The multiplier scales alpha along with the colour channels.
  graphic->SetTintColor(ToColor(ToVector4(tint) * _colors.colorMultiplier));
}

void Selectable::OnPointerDown(PointerEventData& data) {
  (void)data;
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  _pressed = true;
  RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
  (void)data;
  _pressed = false;
  RefreshState();
}

}  // namespace engine
