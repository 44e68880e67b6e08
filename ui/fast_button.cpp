// FastButton: firing on press behind the guard.
#include "ui/fast_button.h"

#include "engine/world.h"

namespace Corvantis::UI {

void FastButton::OnPointerDown(engine::PointerEventData& data) {
  Button::OnPointerDown(data);
  const double now = GetWorld().GetClock().RealtimeSinceStartup();
  if (now - sec < GUARD_SECONDS) return;
  Press();
  sec = now;
}

void FastButton::OnPointerClick(engine::PointerEventData& data) { (void)data; }

}  // namespace Corvantis::UI
