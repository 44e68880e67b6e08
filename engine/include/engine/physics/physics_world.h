// The per-world physics simulation on Bullet. It steps once per fixed step of the world
// (after FixedUpdate), one Bullet substep each, so a run with the same inputs gives the
// same motion. Before each step kinematic and frozen bodies and static colliders take their
// transforms' world poses; after it the free bodies write theirs back to their transforms.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace engine {

class BulletScene;
class Collider;
class Rigidbody;

/// What a ray cast hit.
struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  Ref<Collider> collider;
  /// The body the collider belongs to; none for a static collider.
  Ref<Rigidbody> rigidbody;
};

class PhysicsWorld final : public WorldSubsystem {
 public:
  static constexpr Vector3 DEFAULT_GRAVITY{0.0f, -9.81f, 0.0f};
  static constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The physics of `world`, created on first use.
  [[nodiscard]] static PhysicsWorld& Of(World& world);

  [[nodiscard]] Vector3 Gravity() const;
  /// Applies to every body that uses gravity, and wakes them.
  void SetGravity(Vector3 gravity);

  /// The closest non-trigger collider along the ray within `maxDistance`, among the
  /// colliders whose object's layer is in `layerMask` (bit n for layer n). Sees the poses
  /// of the last physics step, with static and kinematic ones brought up to date. A zero or
  /// non-finite direction logs a warning and hits nothing.
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = ALL_LAYERS);

  /// Advances the simulation by `step` seconds at once. The world calls this at each fixed
  /// step; call it directly only for a world that runs no frames (tools).
  void Step(float step);

  /// Bodies taking part in the simulation, static colliders included.
  [[nodiscard]] std::size_t SimulatedObjectCount() const;
  /// Bodies out of the simulation that keep their Bullet objects for a component that may
  /// come back (hidden or disabled); a destroyed component takes its body with it.
  [[nodiscard]] std::size_t KeptObjectCount() const;

 private:
  friend class Rigidbody;
  friend class Collider;

  void OnFixedStep(float step) { Step(step); }
  [[nodiscard]] BulletScene& Scene() { return *_scene; }

  World* _world;
  std::unique_ptr<BulletScene> _scene;
};

}  // namespace engine
