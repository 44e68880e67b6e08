// The base of widgets the pointer operates (buttons, toggles): whether they can be used now,
// and a colour tint on their target graphic for the normal, pressed and disabled states.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class Graphic;

/// Tints for each state, multiplied by `colorMultiplier`.
struct ColorBlock {
  Color normalColor = Color::WHITE;
  Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1.0f;
};

enum class SelectionState { Normal, Pressed, Disabled };
enum class SelectableTransition { None, ColorTint };

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  /// The widget's own switch; see IsInteractable for the effective state.
  [[nodiscard]] bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable);
  /// Its own switch, and every CanvasGroup above allows interaction.
  [[nodiscard]] bool IsInteractable() const;

  /// The graphic tinted by the state; defaults to the Graphic on the same object.
  [[nodiscard]] Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* graphic);
  [[nodiscard]] const ColorBlock& Colors() const { return _colors; }
  void SetColors(const ColorBlock& colors);
  [[nodiscard]] SelectableTransition Transition() const { return _transition; }
  void SetTransition(SelectableTransition transition);

  [[nodiscard]] SelectionState CurrentState() const;
  /// Held down by the pointer right now.
  [[nodiscard]] bool IsPressed() const { return _pressed; }

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

 protected:
  Selectable() = default;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Follows changes of the canvas groups above.
  void LateUpdate() override;
  /// Applies the tint of the current state to the target graphic.
  void RefreshState();

 private:
  void ApplyTint(SelectionState state);

  bool _interactable = true;
  bool _pressed = false;
  Ref<Graphic> _targetGraphic;
  ColorBlock _colors;
  SelectableTransition _transition = SelectableTransition::ColorTint;
};

}  // namespace engine
