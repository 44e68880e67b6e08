// A capsule collision shape: a cylinder with half-sphere caps along one local axis. The
// height runs end to end, caps included; a height below twice the radius gives a sphere.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// The local axis a capsule runs along.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() = default;

  [[nodiscard]] Vector3 Center() const { return _center; }
  void SetCenter(Vector3 center);
  /// Default 0.5; the larger scale of the two other axes scales it.
  [[nodiscard]] float Radius() const { return _radius; }
  void SetRadius(float radius);
  /// Default 2; the scale of the capsule's own axis scales it.
  [[nodiscard]] float Height() const { return _height; }
  void SetHeight(float height);
  /// Default Y.
  [[nodiscard]] CapsuleDirection Direction() const { return _direction; }
  void SetDirection(CapsuleDirection direction);

  [[nodiscard]] ColliderGeometry Geometry() const override;

 private:
  Vector3 _center{0.0f};
  float _radius = 0.5f;
  float _height = 2.0f;
  CapsuleDirection _direction = CapsuleDirection::Y;
};

}  // namespace engine
