// A box collision shape, by centre and size in the object's local space.
#pragma once

#include "engine/bounds.h"
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;

  [[nodiscard]] Vector3 Center() const { return _center; }
  void SetCenter(Vector3 center);
  /// Full edge lengths, default (1, 1, 1). Negative or non-finite sizes are refused.
  [[nodiscard]] Vector3 Size() const { return _size; }
  void SetSize(Vector3 size);
  /// Fits the box to local bounds, such as a mesh's.
  void SetFromBounds(const Bounds& bounds);

  [[nodiscard]] ColliderGeometry Geometry() const override;

 private:
  Vector3 _center{0.0f};
  Vector3 _size{1.0f};
};

}  // namespace engine
