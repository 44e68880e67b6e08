// The base of collision shapes. A collider belongs to the nearest enabled Rigidbody on its
// object or its ancestors and becomes part of that body's shape; without one it is static
// (a floor, a wall). Disabling the collider or hiding its object takes it out of the world.
#pragma once

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

/// What a collider looks like in its object's local space, before the object's scale.
struct ColliderGeometry {
  enum class Kind : std::uint8_t { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 center{0.0f};
  Vector3 size{1.0f};     ///< Box: full edge lengths
  float radius = 0.5f;    ///< Sphere, Capsule
  float height = 2.0f;    ///< Capsule: end to end, caps included
  int axis = 1;           ///< Capsule: 0 x, 1 y, 2 z
};

class Collider : public Behaviour {
 public:
  ~Collider() override;

  /// A trigger takes no part in contacts or ray casts.
  [[nodiscard]] bool IsTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool trigger);

  /// The body this collider is part of, or none for a static collider.
  [[nodiscard]] Ref<Rigidbody> AttachedRigidbody() const;

  /// The shape in local space; the physics world scales it by the transform's lossy scale.
  [[nodiscard]] virtual ColliderGeometry Geometry() const = 0;

 protected:
  Collider() = default;

  void OnEnable() final;
  void OnDisable() final;

  /// For setters: logs a warning naming the collider and returns false for a non-finite
  /// or negative value.
  bool CheckDimension(const char* property, float value) const;
  bool CheckVector(const char* property, Vector3 value, bool allowNegative) const;

 private:
  friend class BulletScene;
  static constexpr std::uint32_t NO_RECORD = 0xFFFFFFFFu;

  PhysicsWorld* _physics = nullptr;  // a world subsystem: outlives this component
  std::uint32_t _record = NO_RECORD;
  std::uint32_t _kept = NO_RECORD;  // the record kept while out of the simulation
  bool _isTrigger = false;
};

}  // namespace engine
