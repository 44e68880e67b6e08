// SphereCollider: centre and radius, checked on the way in.
#include "engine/physics/sphere_collider.h"

namespace engine {

void SphereCollider::SetCenter(Vector3 center) {
  if (CheckVector("center", center, true)) _center = center;
}

void SphereCollider::SetRadius(float radius) {
  if (CheckDimension("radius", radius)) _radius = radius;
}

ColliderGeometry SphereCollider::Geometry() const {
  ColliderGeometry geometry;
  geometry.kind = ColliderGeometry::Kind::Sphere;
  geometry.center = _center;
  geometry.radius = _radius;
  return geometry;
}

}  // namespace engine
