// A rigid body simulated by the world's PhysicsWorld: mass, velocities, drag, gravity,
// constraints and forces. Its shape is made of the colliders on its object and on children
// that have no body of their own; a body without colliders still falls but touches nothing.
// A body of one collider turns about that collider's centre, a body of several about its
// object's origin.
#pragma once

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

class PhysicsWorld;

/// Axes a body may not move along or turn about (world axes). FreezeAll makes the body
/// kinematic: it then follows its transform, as a kinematic body does.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

[[nodiscard]] constexpr RigidbodyConstraints operator|(RigidbodyConstraints a,
                                                       RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                           static_cast<std::uint32_t>(b));
}
[[nodiscard]] constexpr RigidbodyConstraints operator&(RigidbodyConstraints a,
                                                       RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(b));
}
/// The complement within the defined flags (~None == FreezeAll).
[[nodiscard]] constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) {
  return a = a | b;
}
constexpr RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) {
  return a = a & b;
}
/// True when `flags` holds every flag of `test`.
[[nodiscard]] constexpr bool HasAll(RigidbodyConstraints flags, RigidbodyConstraints test) {
  return (flags & test) == test;
}

/// How AddForce and AddTorque read their argument.
enum class ForceMode {
  Force,           ///< a force in newtons, applied over the next physics step (mass matters)
  Acceleration,    ///< an acceleration over the next step, whatever the mass
  Impulse,         ///< an instant change of momentum (mass matters)
  VelocityChange,  ///< an instant change of velocity, whatever the mass
};

class Rigidbody final : public Behaviour {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Kilograms, default 1. Zero, negative or non-finite values are refused with a warning.
  [[nodiscard]] float Mass() const { return _mass; }
  void SetMass(float mass);

  /// World-space linear velocity in units per second. Setting it has no effect on a
  /// kinematic body, whose velocity comes from the moves of its transform.
  [[nodiscard]] Vector3 Velocity() const;
  void SetVelocity(Vector3 velocity);
  /// World-space angular velocity in radians per second.
  [[nodiscard]] Vector3 AngularVelocity() const;
  void SetAngularVelocity(Vector3 velocity);

  /// Linear drag, default 0: each step the velocity is multiplied by max(0, 1 − drag · step).
  [[nodiscard]] float Drag() const { return _drag; }
  void SetDrag(float drag);
  /// Angular drag, default 0.05, applied the same way to the angular velocity.
  [[nodiscard]] float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);

  [[nodiscard]] bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool use);

  /// A kinematic body is moved only through its transform, never by forces or contacts;
  /// it still pushes the free bodies it moves into.
  [[nodiscard]] bool IsKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool kinematic);

  /// Partial freezes hold single axes; FreezeAll makes the body kinematic. Releasing the
  /// constraints wakes the body, so a force added in the same frame moves it in the next step.
  [[nodiscard]] RigidbodyConstraints Constraints() const { return _constraints; }
  void SetConstraints(RigidbodyConstraints constraints);

  /// Adds a world-space force (see ForceMode). It acts in the next physics step, after every
  /// change of constraints or colliders made in the meantime, so release-then-push and
  /// push-then-release in one frame both fling the body. A body still kinematic (or fully
  /// frozen) at that step lets it go. Non-finite values, and bodies being destroyed or out
  /// of the simulation, are refused with a warning.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  /// Adds a world-space torque; for Impulse and Force the body's inertia matters.
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  /// A force at a world point: the force plus the torque it has about the body's origin.
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

  /// The body's world pose in the simulation (the transform's when not simulated).
  [[nodiscard]] Vector3 Position() const;
  [[nodiscard]] Quaternion Rotation() const;

  /// True once the body has come to rest and the simulation stopped moving it.
  [[nodiscard]] bool IsSleeping() const;
  void WakeUp();

  /// True while the body takes part in the simulation (its object shown, the body enabled).
  [[nodiscard]] bool IsSimulated() const { return _record != NO_RECORD; }
  /// Kinematic, or fully frozen: follows its transform.
  [[nodiscard]] bool FollowsTransform() const {
    return _isKinematic || HasAll(_constraints, RigidbodyConstraints::FreezeAll);
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class BulletScene;
  static constexpr std::uint32_t NO_RECORD = 0xFFFFFFFFu;

  /// False (with a warning naming `operation`) when the body cannot take a force now.
  bool CanTakeForce(const char* operation, Vector3 value) const;
  void SettingsChanged();

  PhysicsWorld* _physics = nullptr;  // a world subsystem: outlives this component
  std::uint32_t _record = NO_RECORD;
  std::uint32_t _kept = NO_RECORD;  // the record kept while out of the simulation
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  Vector3 _velocity{0.0f};  // kept while the body is out of the simulation
  Vector3 _angularVelocity{0.0f};
  RigidbodyConstraints _constraints = RigidbodyConstraints::None;
  bool _useGravity = true;
  bool _isKinematic = false;
  bool _duplicate = false;  // a second body on the same object: stays out of the simulation
};

}  // namespace engine
