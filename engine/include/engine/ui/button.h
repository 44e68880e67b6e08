// A push button: a click (press and release on it) raises onClick with the button itself, so
// one handler can serve several buttons and tell them apart.
#pragma once

#include "engine/delegate.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  /// Raised on a click while the button is active and interactable.
  Event<Button&> onClick;

  /// Raises onClick unless the button is inactive or not interactable. Derived buttons that
  /// fire at another moment override this (and OnPointerDown).
  void OnPointerClick(PointerEventData& data) override;
  /// Clicks the button from code, under the same conditions as a pointer click.
  void Press();
};

}  // namespace engine
