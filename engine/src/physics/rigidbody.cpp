// Rigidbody: settings kept on the component, simulation state read from the Bullet scene.
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "physics/bullet_scene.h"

namespace engine {
namespace {

// Keeps a body's settings on the component and works through the physics world's Bullet scene
// while `_record` is set. OnEnable adds the body to that scene and OnDisable takes it out. Setters
// check a value, store it, and pass it on only when there is a record. Velocity and pose getters
// ask the scene when there is a record, and otherwise use the stored fields or the transform.
// Forces are not stored, so without a record they are refused with a warning.
bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// `_physics` is assigned only in OnEnable, after the duplicate check, so a body that was never
// enabled or is a duplicate has nothing to release.
Rigidbody::~Rigidbody() {
  // OnDisable has taken the body out already and kept its Bullet objects, which go now; this
  // also covers a body destroyed some other way.
  if ((_record != NO_RECORD || _kept != NO_RECORD) && _physics != nullptr) {
    _physics->Scene().ReleaseBody(*this);
  }
}

void Rigidbody::Awake() {
  // A component other than the one GetComponent returns marks itself, and OnEnable then keeps it
  // out of the scene.
  if (GetGameObject()->GetComponent<Rigidbody>() != this) {
    _duplicate = true;
    Debug::LogWarningFormat("[Rigidbody] '{}' already has a rigid body; the second one is ignored",
                            GetGameObject()->Name());
  }
}

void Rigidbody::OnEnable() {
  if (_duplicate) return;
  _physics = &PhysicsWorld::Of(GetWorld());
  _physics->Scene().AddBody(*this);
}

void Rigidbody::OnDisable() {
  // A duplicate leaves here, before the `_physics` it never set is used.
  if (_record == NO_RECORD) return;
  _physics->Scene().RemoveBody(*this);
  // A hidden object comes back at rest; a body only disabled keeps its motion.
  if (!GetGameObject()->ActiveInHierarchy()) {
    _velocity = Vector3(0.0f);
    _angularVelocity = Vector3(0.0f);
  }
}

void Rigidbody::SettingsChanged() {
  if (_record != NO_RECORD) _physics->Scene().ApplySettings(*this);
}

void Rigidbody::SetMass(float mass) {
  // Written as a negated comparison because NaN fails every comparison and so is refused too;
  // isfinite then stops infinity. Zero is refused here, while both drag setters accept it.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    Debug::LogWarningFormat("[Rigidbody] '{}': mass must be positive and finite, got {}; keeping {}",
                            GetGameObject()->Name(), mass, _mass);
    return;
  }
  _mass = mass;
  SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
  if (!(drag >= 0.0f) || !std::isfinite(drag)) {
    Debug::LogWarningFormat("[Rigidbody] '{}': drag must be zero or more, got {}",
                            GetGameObject()->Name(), drag);
    return;
  }
  _drag = drag;
  SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!(drag >= 0.0f) || !std::isfinite(drag)) {
    Debug::LogWarningFormat("[Rigidbody] '{}': angular drag must be zero or more, got {}",
                            GetGameObject()->Name(), drag);
    return;
  }
  _angularDrag = drag;
  SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
  if (use == _useGravity) return;
  _useGravity = use;
  SettingsChanged();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == _isKinematic) return;
  _isKinematic = kinematic;
  SettingsChanged();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  // Bits outside FreezeAll are dropped before the comparison, so a value differing only in those
  // counts as unchanged.
  constraints &= RigidbodyConstraints::FreezeAll;
  if (constraints == _constraints) return;
  _constraints = constraints;
  SettingsChanged();
}

Vector3 Rigidbody::Velocity() const {
  return _record != NO_RECORD ? _physics->Scene().Velocity(*this) : _velocity;
}

Vector3 Rigidbody::AngularVelocity() const {
  return _record != NO_RECORD ? _physics->Scene().AngularVelocity(*this) : _angularVelocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
  if (!IsFinite(velocity)) {
    Debug::LogWarningFormat("[Rigidbody] '{}': SetVelocity ignored, the velocity is not finite",
                            GetGameObject()->Name());
    return;
  }
  _velocity = velocity;
  if (_record != NO_RECORD) _physics->Scene().SetVelocity(*this, velocity);
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
  if (!IsFinite(velocity)) {
    Debug::LogWarningFormat(
        "[Rigidbody] '{}': SetAngularVelocity ignored, the velocity is not finite",
        GetGameObject()->Name());
    return;
  }
  _angularVelocity = velocity;
  if (_record != NO_RECORD) _physics->Scene().SetAngularVelocity(*this, velocity);
}

// Only the first problem found is reported. A true result also means a record exists, so callers
// use `_physics` without checking again.
bool Rigidbody::CanTakeForce(const char* operation, Vector3 value) const {
  const char* problem = nullptr;
  if (IsPendingDestroy()) {
    problem = "the body is being destroyed";
  } else if (!IsFinite(value)) {
    problem = "the value is not finite";
  } else if (_record == NO_RECORD) {
    problem = "the body is not in the simulation (its object is hidden or it is disabled)";
  }
  if (problem == nullptr) return true;
  Debug::LogWarningFormat("[Rigidbody] '{}': {} ignored, {}", GetGameObject()->Name(), operation,
                          problem);
  return false;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (CanTakeForce("AddForce", force)) _physics->Scene().AddForce(*this, force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (CanTakeForce("AddTorque", torque)) _physics->Scene().AddTorque(*this, torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  // Both vectors are checked before anything is applied, so a bad position cannot leave the force
  // applied without its torque.
  if (!CanTakeForce("AddForceAtPosition", force) ||
      !CanTakeForce("AddForceAtPosition", position)) {
    return;
  }
  BulletScene& scene = _physics->Scene();
  scene.AddForce(*this, force, mode);
  // The torque is the lever arm from the centre of mass crossed with the force: an arm of (1, 0,
  // 0) and a force of (0, 10, 0) give (0, 0, 10). A force at the centre itself gives none. Both
  // calls share the mode, so the push and the turn are applied the same way.
  scene.AddTorque(*this, Cross(position - scene.CenterOfMass(*this), force), mode);
}

Vector3 Rigidbody::Position() const {
  return _record != NO_RECORD ? _physics->Scene().Position(*this) : GetTransform()->Position();
}

Quaternion Rigidbody::Rotation() const {
  return _record != NO_RECORD ? _physics->Scene().Rotation(*this) : GetTransform()->Rotation();
}

bool Rigidbody::IsSleeping() const {
  // A body without a record counts as not sleeping.
  return _record != NO_RECORD && _physics->Scene().IsSleeping(*this);
}

void Rigidbody::WakeUp() {
  // Without a record this does nothing and, unlike the force methods, logs no warning.
  if (_record != NO_RECORD) _physics->Scene().WakeUp(*this);
}

}  // namespace engine
