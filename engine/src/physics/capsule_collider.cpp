// CapsuleCollider: centre, radius, height and axis, checked on the way in.
#include "engine/physics/capsule_collider.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

// Stores a capsule's shape settings and copies them into a fresh ColliderGeometry on request; a
// setter replaces its field only once the value passes its check, so a refused one leaves the
// earlier setting in place.
void CapsuleCollider::SetCenter(Vector3 center) {
  if (CheckVector("center", center, true)) _center = center;
}

void CapsuleCollider::SetRadius(float radius) {
  if (CheckDimension("radius", radius)) _radius = radius;
}

void CapsuleCollider::SetHeight(float height) {
  if (CheckDimension("height", height)) _height = height;
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  const int axis = static_cast<int>(direction);
  // An enum can carry a number outside its named values, and Geometry hands that number on as the
  // axis: 0 to 2 pass, 3 or -1 stop here.
  if (axis < 0 || axis > 2) {
    Debug::LogWarningFormat("[CapsuleCollider] '{}': direction {} is not an axis",
                            GetGameObject()->Name(), axis);
    return;
  }
  _direction = direction;
}

ColliderGeometry CapsuleCollider::Geometry() const {
  ColliderGeometry geometry;
  geometry.kind = ColliderGeometry::Kind::Capsule;
  geometry.center = _center;
  geometry.radius = _radius;
  geometry.height = _height;
  geometry.axis = static_cast<int>(_direction);
  return geometry;
}

}  // namespace engine
