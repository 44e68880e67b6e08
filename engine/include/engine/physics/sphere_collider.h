// A sphere collision shape, by centre and radius in the object's local space. Under a
// non-uniform scale the largest axis scales the radius.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;

  [[nodiscard]] Vector3 Center() const { return _center; }
  void SetCenter(Vector3 center);
  /// Default 0.5. Negative or non-finite radii are refused.
  [[nodiscard]] float Radius() const { return _radius; }
  void SetRadius(float radius);

  [[nodiscard]] ColliderGeometry Geometry() const override;

 private:
  Vector3 _center{0.0f};
  float _radius = 0.5f;
};

}  // namespace engine
