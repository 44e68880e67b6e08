// UISimpleRotation: the wrapped angle.
#include "ui/ui_simple_rotation.h"

#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::UI {

// Advances the angle by speed times frame time, correcting it by at most one turn per frame: 350
// plus 20 becomes 10.
void UISimpleRotation::Update() {
  _rot += GetWorld().GetClock().DeltaTime() * _rotationSpeed;
  if (_rot < 0.0f) _rot += 360.0f;
  if (_rot > 360.0f) _rot -= 360.0f;
  GetTransform()->SetLocalRotation(engine::Euler(0.0f, 0.0f, _rot));
}

}  // namespace Corvantis::UI
