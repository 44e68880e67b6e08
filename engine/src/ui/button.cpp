// Button: clicks.
#include "engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& data) {
  (void)data;
  Press();
}

void Button::Press() {
  // Checked here, not in OnPointerClick, so direct calls obey it too.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke(*this);
}

}  // namespace engine
