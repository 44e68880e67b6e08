// BoxCollider: centre and size, checked on the way in.
#include "engine/physics/box_collider.h"

namespace engine {

// Keeps a box's centre and size for Geometry, storing only what CheckVector accepts; a rejected
// value leaves the old one.
void BoxCollider::SetCenter(Vector3 center) {
  if (CheckVector("center", center, true)) _center = center;
}

void BoxCollider::SetSize(Vector3 size) {
  if (CheckVector("size", size, false)) _size = size;
}

void BoxCollider::SetFromBounds(const Bounds& bounds) {
  // Both checks precede both writes, so centre and size change together or not at all.
  if (!CheckVector("bounds centre", bounds.center, true) ||
      !CheckVector("bounds size", bounds.Size(), false)) {
    return;
  }
  _center = bounds.center;
  _size = bounds.Size();
}

ColliderGeometry BoxCollider::Geometry() const {
  ColliderGeometry geometry;
  geometry.kind = ColliderGeometry::Kind::Box;
  geometry.center = _center;
  // Unscaled full edge lengths: BulletScene::Measure scales and halves them.
  geometry.size = _size;
  return geometry;
}

}  // namespace engine
