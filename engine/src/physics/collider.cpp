// Collider: registration with the physics world and the checks its shapes' setters share.
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "physics/bullet_scene.h"

namespace engine {

Collider::~Collider() {
  // OnDisable has taken the shape out already and kept it, which goes now; this also covers a
  // collider destroyed some other way.
  if ((_record != NO_RECORD || _kept != NO_RECORD) && _physics != nullptr) {
    _physics->Scene().ReleaseCollider(*this);
  }
}

void Collider::OnEnable() {
  _physics = &PhysicsWorld::Of(GetWorld());
  _physics->Scene().AddCollider(*this);
}

void Collider::OnDisable() {
  if (_record != NO_RECORD) _physics->Scene().RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) { _isTrigger = trigger; }

Ref<Rigidbody> Collider::AttachedRigidbody() const {
  if (_record == NO_RECORD || _isTrigger) return nullptr;
  return BulletScene::FindOwnerBody(*this);
}

bool Collider::CheckDimension(const char* property, float value) const {
  if (value >= 0.0f && std::isfinite(value)) return true;
  Debug::LogWarningFormat("[Collider] '{}': {} must be zero or more and finite, got {}",
                          GetGameObject()->Name(), property, value);
  return false;
}

bool Collider::CheckVector(const char* property, Vector3 value, bool allowNegative) const {
  const bool finite = std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
  if (finite && (allowNegative || (value.x >= 0.0f && value.y >= 0.0f && value.z >= 0.0f))) {
    return true;
  }
  Debug::LogWarningFormat("[Collider] '{}': {} ({}, {}, {}) is refused: {}",
                          GetGameObject()->Name(), property, value.x, value.y, value.z,
                          finite ? "it must not be negative" : "it is not finite");
  return false;
}

}  // namespace engine
