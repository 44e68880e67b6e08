// SimpleRotation: the angles it accumulates.
#include "util/simple_rotation.h"

#include "engine/clock.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::Util {

void SimpleRotation::Wire(const SimpleRotationDef& def) {
  _x = def.x;
  _y = def.y;
  _z = def.z;
  _speedX = def.speedX;
  _speedY = def.speedY;
  _speedZ = def.speedZ;
}

void SimpleRotation::Start() {
  // Turning starts from the pose the object has now. Update adds to this copy and does not read
  // the angles back.
  _rot = GetTransform()->LocalEulerAngles();
  const bool noAxis = !_x && !_y && !_z;
  const bool noSpeed = _speedX == 0.0f && _speedY == 0.0f && _speedZ == 0.0f;
  _enableRot = !noAxis && !noSpeed;
}

void SimpleRotation::Update() {
  if (!_enableRot) return;
  const float dt = GetWorld().GetClock().DeltaTime();
  // At 90 degrees per second a 0.02 second frame adds 1.8 degrees. Axes not chosen keep their
  // starting angle, which the write below sets again each frame.
  if (_x) _rot.x += _speedX * dt;
  if (_y) _rot.y += _speedY * dt;
  if (_z) _rot.z += _speedZ * dt;
  GetTransform()->SetLocalEulerAngles(_rot);
}

}  // namespace Corvantis::Util
