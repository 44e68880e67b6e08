// The Bullet side of a PhysicsWorld: records, shape building, syncing and stepping.
#include "physics/bullet_scene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "engine/block_recycler.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "physics/bullet_convert.h"
#include "physics/joining_broadphase.h"

namespace engine {
namespace {

// Bodies slower than these for two seconds fall asleep (Bullet's defaults are far coarser).
constexpr btScalar LINEAR_SLEEP_THRESHOLD = 0.1f;
constexpr btScalar ANGULAR_SLEEP_THRESHOLD = 0.1f;
// Shapes never shrink below this half size: a collider scaled to zero stays a valid speck.
constexpr float MIN_HALF_SIZE = 1e-3f;
constexpr btScalar DEFAULT_MARGIN = 0.04f;
// A body without colliders gets the inertia of a solid ball of radius 0.5.
constexpr float EMPTY_INERTIA_PER_MASS = 0.1f;
// Inertia never drops below this per kilogram, so tiny shapes cannot spin up without bound.
constexpr float MIN_INERTIA_PER_MASS = 1e-5f;
constexpr float MAX_RAY_DISTANCE = 1e6f;
// How far around a vanishing or moving static body sleeping bodies are woken.
constexpr float WAKE_MARGIN = 0.05f;
// Colliders a new body slot has room for. Slots are reused in any order by bodies with and
// without colliders, so each gets its room when created, not when a body first needs it.
constexpr std::size_t BODY_COLLIDER_CAPACITY = 4;
// Contact manifolds and pair algorithms kept ready (see PrepareBullet). The game's busiest
// scene is the money mode's: three bosses' 25-coin stacks burst in one swipe and home onto the
// hero, 78 free bodies among 40 fixed ones. Its peaks depend on how the coins fall: over 73,000
// steps of replays, up to 335 manifolds and 553 pairs at once (a 20 × 20 level: 227 and 443).
// The pools hold three times that, so a warm game does not run past them.
constexpr int MANIFOLD_POOL_SIZE = 1024;
constexpr int ALGORITHM_POOL_SIZE = 2048;
// The solver's work arrays are reserved for as many contacts as the manifold pool can hold (a
// manifold keeps at most four points, each with one friction row) and for every body of a
// large scene, so that a new peak of contacts does not grow them mid-step. Reserved pages
// cost memory only once they are used.
constexpr int SOLVER_CONTACT_CAPACITY = 4 * MANIFOLD_POOL_SIZE;
constexpr int SOLVER_BODY_CAPACITY = 1024;
// The island manager and the island solver callback keep four arrays of body and manifold
// pointers that we cannot reserve; each doubles as a new peak of bodies or contacts comes and
// frees its old block. Blocks for each such doubling from 64 up to this many pointers are kept
// ready in the recycler for every new world, so a doubling in a warm frame reuses one.
constexpr std::size_t ISLAND_ARRAYS = 4;
constexpr std::size_t ISLAND_ARRAY_FIRST_READY = 64;
constexpr std::size_t ISLAND_ARRAY_LAST_READY = 2048;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

btVector3 LinearFactor(RigidbodyConstraints c) {
  return btVector3(HasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                   HasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                   HasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

btVector3 AngularFactor(RigidbodyConstraints c) {
  return btVector3(HasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                   HasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                   HasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

// Bullet scales velocities by (1 − damping)^step; this gives max(0, 1 − drag · step) per step.
btScalar DampingFor(float drag, float step) {
  const float keep = std::max(0.0f, 1.0f - drag * step);
  if (keep <= 0.0f) return 1.0f;
  return 1.0f - std::pow(keep, 1.0f / step);
}

float Volume(ColliderGeometry::Kind kind, Vector3 dims) {
  switch (kind) {
    case ColliderGeometry::Kind::Box:
      return 8.0f * dims.x * dims.y * dims.z;
    case ColliderGeometry::Kind::Sphere:
      return 4.0f / 3.0f * PI * dims.x * dims.x * dims.x;
    case ColliderGeometry::Kind::Capsule:
      return PI * dims.x * dims.x * (dims.y + 4.0f / 3.0f * dims.x);
  }
  return 0.0f;
}

// Builds the Bullet shape for a measured collider. With `memory` (the storage of a shape of
// exactly the same class, destroyed just before) it is built in place, so resizing a collider
// allocates nothing and the body or compound that points at the shape keeps pointing at it.
template <class Shape, class... A>
Shape* Build(void* memory, A... args) {
  return memory != nullptr ? new (memory) Shape(args...) : new Shape(args...);
}

btCollisionShape* BuildShape(void* memory, ColliderGeometry::Kind kind, int axis, Vector3 dims) {
  switch (kind) {
    case ColliderGeometry::Kind::Box: {
      auto* box = Build<btBoxShape>(memory, ToBullet(dims));
      // Bullet keeps the margin inside the box; small boxes need a smaller one.
      const float smallest = std::min(dims.x, std::min(dims.y, dims.z));
      box->setMargin(std::min(DEFAULT_MARGIN, 0.2f * smallest));
      return box;
    }
    case ColliderGeometry::Kind::Sphere:
      return Build<btSphereShape>(memory, dims.x);
    case ColliderGeometry::Kind::Capsule:
      if (axis == 0) return Build<btCapsuleShapeX>(memory, dims.x, dims.y);
      if (axis == 2) return Build<btCapsuleShapeZ>(memory, dims.x, dims.y);
      return Build<btCapsuleShape>(memory, dims.x, dims.y);
  }
  return nullptr;
}

// Wakes every free body whose broadphase bounds meet the box it is asked about.
struct Waker final : btBroadphaseAabbCallback {
  const btCollisionObject* self = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (object != self && !object->isStaticOrKinematicObject()) object->activate(true);
    return true;
  }
};

int Depth(const Transform& transform) {
  int depth = 0;
  for (const Transform* at = transform.Parent(); at != nullptr; at = at->Parent()) ++depth;
  return depth;
}

Vector3 ComponentMax(Vector3 v, float floor) {
  return Vector3(std::max(v.x, floor), std::max(v.y, floor), std::max(v.z, floor));
}

void* BulletAllocate(std::size_t size, int alignment) {
  return BlockRecycler::Allocate(size, static_cast<std::size_t>(alignment));
}

void BulletFree(void* block) { BlockRecycler::Free(block); }

// Bullet's default collision configuration keeps pools of 4,096 contact manifolds and 4,096
// pair algorithms (4.4 MiB, all touched at start); these are 1.2 MiB. A pool that runs out
// takes further entries from Bullet's allocator, which is routed through the block recycler
// here, once, before the first Bullet object exists: pairs that come and go then reuse their
// blocks instead of calling the heap. Each new world also gets the island arrays' blocks ready.
btDefaultCollisionConstructionInfo PrepareBullet() {
  static std::once_flag installed;
  std::call_once(installed, [] { btAlignedAllocSetCustomAligned(BulletAllocate, BulletFree); });
  for (std::size_t n = ISLAND_ARRAY_FIRST_READY; n <= ISLAND_ARRAY_LAST_READY; n *= 2) {
    if (!BlockRecycler::Reserve(n * sizeof(void*), ISLAND_ARRAYS)) break;  // out of memory: larger blocks would fail too
  }
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = MANIFOLD_POOL_SIZE;
  info.m_defaultMaxCollisionAlgorithmPoolSize = ALGORITHM_POOL_SIZE;
  return info;
}

// Bullet's dispatcher with room in its list of manifolds for the whole manifold pool.
class ReservedDispatcher final : public btCollisionDispatcher {
 public:
  explicit ReservedDispatcher(btCollisionConfiguration* configuration)
      : btCollisionDispatcher(configuration) {
    m_manifoldsPtr.reserve(MANIFOLD_POOL_SIZE);
  }
};

// Bullet's sequential impulse solver with its per-step arrays reserved up front.
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  ReservedSolver() {
    m_tmpSolverBodyPool.reserve(SOLVER_BODY_CAPACITY);
    m_tmpSolverContactConstraintPool.reserve(SOLVER_CONTACT_CAPACITY);
    m_tmpSolverContactFrictionConstraintPool.reserve(SOLVER_CONTACT_CAPACITY);
    m_orderTmpConstraintPool.reserve(SOLVER_CONTACT_CAPACITY);
    m_orderFrictionConstraintPool.reserve(SOLVER_CONTACT_CAPACITY);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

BulletScene::BulletScene()
    : _configuration(std::make_unique<btDefaultCollisionConfiguration>(PrepareBullet())),
      _dispatcher(std::make_unique<ReservedDispatcher>(_configuration.get())),
      _broadphase(std::make_unique<JoiningBroadphase>()),
      _solver(std::make_unique<ReservedSolver>()),
      _world(std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(),
                                                      _solver.get(), _configuration.get())) {
  _world->setGravity(ToBullet(_gravity));
  // Sleeping, static and kinematic bounds are refreshed here only when they change.
  _world->setForceUpdateAllAabbs(false);
  _bodies.reserve(64);
  _freeBodies.reserve(64);
  _keptBodyOrder.reserve(64);
  _colliders.reserve(64);
  _freeColliders.reserve(64);
  _keptColliderOrder.reserve(64);
  _writeOrder.reserve(64);
}

BulletScene::~BulletScene() {
  // Components unregister before their world's subsystems go; anything left is let go of
  // here so that no component keeps an index into a scene that no longer exists.
  for (ColliderRecord& record : _colliders) {
    if (Collider* collider = record.collider.Get()) {
      collider->_record = Collider::NO_RECORD;
      collider->_kept = Collider::NO_RECORD;
    }
  }
  for (BodyRecord& record : _bodies) {
    if (!record.live && !record.kept) continue;
    if (Rigidbody* rigidbody = record.rigidbody.Get()) {
      rigidbody->_record = Rigidbody::NO_RECORD;
      rigidbody->_kept = Rigidbody::NO_RECORD;
    }
    RemoveFromWorld(record);
  }
  _bodies.clear();  // before the colliders' shapes, which bodies may point at
  _colliders.clear();
}

void BulletScene::SetGravity(Vector3 gravity) {
  if (!Finite(gravity)) {
    Debug::LogWarning("[PhysicsWorld] SetGravity ignored: the gravity is not finite");
    return;
  }
  _gravity = gravity;
  _world->setGravity(ToBullet(gravity));
  for (BodyRecord& record : _bodies) {
    if (!record.live || IsStaticBody(record)) continue;
    if (const Rigidbody* rigidbody = record.rigidbody.Get(); rigidbody && rigidbody->UseGravity()) {
      record.body->setGravity(ToBullet(gravity));
      if (!record.kinematic) record.body->activate(true);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records

std::uint32_t BulletScene::NewBodyRecord(std::uint32_t kept) {
  // With no free slot, a record kept for another component does as well (its body is built
  // again anyway), so there are never more records than bodies in the simulation at once.
  if (kept == NONE && _freeBodies.empty()) kept = TakeKept(_keptBodyOrder, _bodies);
  std::uint32_t id;
  if (kept != NONE) {
    id = kept;
    _bodies[id].kept = false;
    --_keptBodies;
  } else if (!_freeBodies.empty()) {
    id = _freeBodies.back();
    _freeBodies.pop_back();
  } else {
    id = static_cast<std::uint32_t>(_bodies.size());
    _bodies.emplace_back().colliders.reserve(BODY_COLLIDER_CAPACITY);
    // Every slot may be free or kept at once: neither ever allocates.
    _freeBodies.reserve(_bodies.capacity());
    _keptBodyOrder.reserve(_bodies.capacity());
  }
  BodyRecord& record = _bodies[id];
  record.live = true;
  record.shapeDirty = true;
  record.pending = false;
  record.kinematic = false;
  record.direct = false;
  record.offsetDirty = false;
  record.offsetPosition = Vector3(0.0f);
  record.offsetRotation = QuaternionIdentity();
  record.staticCollider = NONE;
  // A record kept for another body still names it: a static body taking it would report that
  // body as the owner of its collider to ray casts.
  record.rigidbody.Reset();
  return id;
}

void BulletScene::DetachBodyRecord(std::uint32_t id) {
  BodyRecord& record = _bodies[id];
  RemoveFromWorld(record);
  for (std::uint32_t colliderId : record.colliders) {
    ColliderRecord& collider = _colliders[colliderId];
    if (collider.owner == id) {
      collider.owner = NONE;
      collider.child = -1;
    }
  }
  record.colliders.clear();
  // Pushes queued for a body that left before its step die with it, not with the next one.
  record.force = record.torque = record.impulse = Vector3(0.0f);
  record.angularImpulse = record.velocityChange = record.angularVelocityChange = Vector3(0.0f);
  record.pending = false;
}

void BulletScene::FreeBodyRecord(std::uint32_t id) {
  BodyRecord& record = _bodies[id];
  if (record.kept) {
    record.kept = false;
    --_keptBodies;
  }
  DetachBodyRecord(id);
  record.body.reset();
  record.compound.reset();
  record.rigidbody.Reset();
  record.frame.Reset();
  record.staticCollider = NONE;
  record.live = false;
  _freeBodies.push_back(id);
}

void BulletScene::KeepBodyRecord(std::uint32_t id) {
  BodyRecord& record = _bodies[id];
  DetachBodyRecord(id);
  // Nothing kept may point at a collider's shape: a collider may be destroyed meanwhile.
  btCompoundShape& compound = *record.compound;
  while (compound.getNumChildShapes() > 0) {
    compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  }
  record.body->setCollisionShape(&compound);
  record.frame.Reset();
  record.live = false;
  record.kept = true;
  ++_keptBodies;
  if (!record.listed) {
    record.listed = true;
    _keptBodyOrder.push_back(id);
  }
}

template <class Record>
std::uint32_t BulletScene::TakeKept(std::vector<std::uint32_t>& order,
                                    std::vector<Record>& records) {
  // Most recently kept first; entries whose record came back or was freed meanwhile go.
  while (!order.empty()) {
    const std::uint32_t id = order.back();
    order.pop_back();
    records[id].listed = false;
    if (records[id].kept) return id;
  }
  return NONE;
}

std::uint32_t BulletScene::KeptStaticOf(std::uint32_t colliderId) const {
  const std::uint32_t id = _colliders[colliderId].keptStatic;
  if (id == NONE) return NONE;
  const BodyRecord& record = _bodies[id];
  return record.kept && record.staticCollider == colliderId ? id : NONE;
}

std::uint32_t BulletScene::KeptRecordOf(const Rigidbody& rigidbody) const {
  const std::uint32_t id = rigidbody._kept;
  if (id == Rigidbody::NO_RECORD || id >= _bodies.size()) return NONE;
  const BodyRecord& record = _bodies[id];
  return record.kept && record.rigidbody.Get() == &rigidbody ? id : NONE;
}

BulletScene::BodyRecord* BulletScene::RecordOf(const Rigidbody& rigidbody) {
  if (rigidbody._record == Rigidbody::NO_RECORD || rigidbody._record >= _bodies.size()) {
    return nullptr;
  }
  BodyRecord& record = _bodies[rigidbody._record];
  return record.live ? &record : nullptr;
}

const BulletScene::BodyRecord* BulletScene::RecordOf(const Rigidbody& rigidbody) const {
  return const_cast<BulletScene*>(this)->RecordOf(rigidbody);
}

void BulletScene::CreateBody(BodyRecord& record, std::uint32_t id, float mass) {
  const Transform* frame = record.frame.Get();
  // A kept compound has no children left (KeepBodyRecord): it is as a new one.
  if (record.compound == nullptr) record.compound = std::make_unique<btCompoundShape>(false, 1);
  btRigidBody::btRigidBodyConstructionInfo info(
      mass, nullptr, record.compound.get(), btVector3(1.0f, 1.0f, 1.0f) * EMPTY_INERTIA_PER_MASS);
  if (btRigidBody* kept = record.body.get()) {
    // Out of the world and without constraints, so its destructor lets go of nothing, and
    // every field starts over as in a new body, at no heap cost.
    kept->~btRigidBody();
    new (kept) btRigidBody(info);
  } else {
    record.body = std::make_unique<btRigidBody>(info);
  }
  record.body->setUserIndex(static_cast<int>(id));
  record.body->setSleepingThresholds(LINEAR_SLEEP_THRESHOLD, ANGULAR_SLEEP_THRESHOLD);
  PlaceBody(record, frame->Position(), frame->Rotation());
}

void BulletScene::PlaceBody(BodyRecord& record, Vector3 position, Quaternion rotation) {
  record.syncedPosition = position;
  record.syncedRotation = rotation;
  const btTransform pose =
      ToBullet(position + Rotate(rotation, record.offsetPosition),
               Normalize(rotation * record.offsetRotation));
  record.body->setWorldTransform(pose);
  record.body->setInterpolationWorldTransform(pose);
  record.writtenPosition = FromBullet(pose.getOrigin());
  record.writtenRotation = FromBullet(pose.getRotation());
  record.offsetDirty = false;
}

void BulletScene::FramePose(const BodyRecord& record, Vector3& position,
                            Quaternion& rotation) const {
  const btTransform& pose = record.body->getWorldTransform();
  rotation = Normalize(FromBullet(pose.getRotation()) * Inverse(record.offsetRotation));
  position = FromBullet(pose.getOrigin()) - Rotate(rotation, record.offsetPosition);
}

void BulletScene::UseShape(BodyRecord& record, btCollisionShape* shape) {
  btRigidBody& body = *record.body;
  if (body.getCollisionShape() == shape) return;
  body.setCollisionShape(shape);
  // The contact algorithms cached per pair were made for the old shape.
  if (body.isInWorld() && body.getBroadphaseHandle() != nullptr) {
    _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(),
                                                                _dispatcher.get());
  }
}

void BulletScene::RemoveFromWorld(BodyRecord& record) {
  if (record.body == nullptr || !record.body->isInWorld()) return;
  WakeAround(record);
  _world->removeRigidBody(record.body.get());
  if (record.countedFree) --_freeInWorld;
  record.countedFree = false;
}

void BulletScene::PrepareToJoin(btRigidBody& body) {
  // Bullet puts static bodies (ours: static colliders and kinematic bodies, of mass 0) to
  // sleep as they are added; the body is in that state from the moment it is put in.
  if (body.isStaticObject()) body.setActivationState(ISLAND_SLEEPING);
}

void BulletScene::AddToWorld(BodyRecord& record) {
  if (record.body == nullptr || record.body->isInWorld()) return;
  _world->addRigidBody(record.body.get());
  // Static and kinematic bodies stay so while in the world (a switch leaves and comes back).
  record.countedFree = !record.body->isStaticOrKinematicObject();
  if (record.countedFree) ++_freeInWorld;
  // Adding resets the gravity of bodies that use the world's; the others keep their own.
  if (const Rigidbody* rigidbody = record.rigidbody.Get(); rigidbody && !rigidbody->UseGravity()) {
    record.body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
  }
}

// ---------------------------------------------------------------------------------------------
// Rigidbodies

void BulletScene::AddBody(Rigidbody& rigidbody) {
  if (RecordOf(rigidbody) != nullptr) return;
  const std::uint32_t id = NewBodyRecord(KeptRecordOf(rigidbody));
  rigidbody._kept = Rigidbody::NO_RECORD;
  BodyRecord& record = _bodies[id];
  record.rigidbody = &rigidbody;
  record.frame = rigidbody.GetTransform();
  CreateBody(record, id, rigidbody.Mass());
  rigidbody._record = id;
  record.kinematic = rigidbody.FollowsTransform();
  ApplyMode(record, rigidbody);
  ApplyDamping(record, rigidbody);
  UpdateMassProperties(record);
  if (!record.kinematic) {
    record.body->setLinearVelocity(ToBullet(rigidbody._velocity) *
                                   LinearFactor(rigidbody.Constraints()));
    record.body->setAngularVelocity(ToBullet(rigidbody._angularVelocity) *
                                    AngularFactor(rigidbody.Constraints()));
  }
  // It joins the Bullet world at the next sync, in the pose its transform has by then: bodies
  // shown together (a pooled object is shown where it was parked, then moved into place) go
  // in one pass, each straight where it belongs.
  PrepareToJoin(*record.body);
}

void BulletScene::RemoveBody(Rigidbody& rigidbody) {
  BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return;
  if (!record->kinematic) {
    rigidbody._velocity = FromBullet(record->body->getLinearVelocity());
    rigidbody._angularVelocity = FromBullet(record->body->getAngularVelocity());
  }
  KeepBodyRecord(rigidbody._record);
  rigidbody._kept = rigidbody._record;
  rigidbody._record = Rigidbody::NO_RECORD;
}

void BulletScene::ReleaseBody(Rigidbody& rigidbody) {
  RemoveBody(rigidbody);
  if (const std::uint32_t kept = KeptRecordOf(rigidbody); kept != NONE) FreeBodyRecord(kept);
  rigidbody._kept = Rigidbody::NO_RECORD;
}

void BulletScene::ApplyMode(BodyRecord& record, const Rigidbody& rigidbody) {
  btRigidBody& body = *record.body;
  const RigidbodyConstraints constraints = rigidbody.Constraints();
  int flags = body.getCollisionFlags();
  flags = record.kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                           : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  body.setCollisionFlags(flags);
  int bodyFlags = body.getFlags();
  bodyFlags = rigidbody.UseGravity() ? (bodyFlags & ~BT_DISABLE_WORLD_GRAVITY)
                                     : (bodyFlags | BT_DISABLE_WORLD_GRAVITY);
  // The gyroscopic term would turn a body about an axis it may not turn about.
  bodyFlags = (constraints & RigidbodyConstraints::FreezeRotation) != RigidbodyConstraints::None
                  ? (bodyFlags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
                  : (bodyFlags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  body.setFlags(bodyFlags);
  body.setGravity(rigidbody.UseGravity() ? ToBullet(_gravity) : btVector3(0.0f, 0.0f, 0.0f));
  body.setLinearFactor(LinearFactor(constraints));
  body.setAngularFactor(AngularFactor(constraints));
}

void BulletScene::ApplyDamping(BodyRecord& record, const Rigidbody& rigidbody) const {
  record.body->setDamping(DampingFor(rigidbody.Drag(), _step),
                          DampingFor(rigidbody.AngularDrag(), _step));
}

void BulletScene::ApplySettings(Rigidbody& rigidbody) {
  BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return;
  const bool kinematic = rigidbody.FollowsTransform();
  const bool switching = kinematic != record->kinematic;
  const bool joined = record->body->isInWorld();  // else it joins at the next sync
  if (switching) {
    // Bullet files static and kinematic bodies apart from free ones: leave and come back.
    RemoveFromWorld(*record);
    record->kinematic = kinematic;
  }
  ApplyMode(*record, rigidbody);
  ApplyDamping(*record, rigidbody);
  UpdateMassProperties(*record);
  btRigidBody& body = *record->body;
  if (switching) {
    // Either way the body starts from its transform, at rest: a released body is flung only
    // by what is added to it, and a frozen one is wherever its transform is.
    if (const Transform* frame = record->frame.Get()) {
      PlaceBody(*record, frame->Position(), frame->Rotation());
    }
    body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setInterpolationLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setInterpolationAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.clearForces();
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
    if (joined) {
      AddToWorld(*record);
    } else {
      PrepareToJoin(body);
    }
  } else if (!kinematic) {
    // Frozen axes stop at once.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    body.activate(true);
  }
}

Vector3 BulletScene::Velocity(const Rigidbody& rigidbody) const {
  const BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return rigidbody._velocity;
  return FromBullet(record->body->getLinearVelocity());
}

Vector3 BulletScene::AngularVelocity(const Rigidbody& rigidbody) const {
  const BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return rigidbody._angularVelocity;
  return FromBullet(record->body->getAngularVelocity());
}

void BulletScene::SetVelocity(Rigidbody& rigidbody, Vector3 velocity) {
  BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr || record->kinematic) return;
  record->body->setLinearVelocity(ToBullet(velocity) * record->body->getLinearFactor());
  record->body->activate(true);
}

void BulletScene::SetAngularVelocity(Rigidbody& rigidbody, Vector3 velocity) {
  BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr || record->kinematic) return;
  record->body->setAngularVelocity(ToBullet(velocity) * record->body->getAngularFactor());
  record->body->activate(true);
}

Vector3 BulletScene::Position(const Rigidbody& rigidbody) const {
  const BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return rigidbody.GetTransform()->Position();
  Vector3 position;
  Quaternion rotation;
  FramePose(*record, position, rotation);
  return position;
}

Quaternion BulletScene::Rotation(const Rigidbody& rigidbody) const {
  const BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return rigidbody.GetTransform()->Rotation();
  Vector3 position;
  Quaternion rotation;
  FramePose(*record, position, rotation);
  return rotation;
}

Vector3 BulletScene::CenterOfMass(const Rigidbody& rigidbody) const {
  const BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return rigidbody.GetTransform()->Position();
  return FromBullet(record->body->getWorldTransform().getOrigin());
}

bool BulletScene::IsSleeping(const Rigidbody& rigidbody) const {
  const BodyRecord* record = RecordOf(rigidbody);
  return record != nullptr && record->body->getActivationState() == ISLAND_SLEEPING;
}

void BulletScene::WakeUp(Rigidbody& rigidbody) {
  if (BodyRecord* record = RecordOf(rigidbody)) record->body->activate(true);
}

void BulletScene::AddForce(Rigidbody& rigidbody, Vector3 force, ForceMode mode) {
  BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return;
  switch (mode) {
    case ForceMode::Force:
      record->force += force;
      break;
    case ForceMode::Acceleration:
      record->force += force * rigidbody.Mass();
      break;
    case ForceMode::Impulse:
      record->impulse += force;
      break;
    case ForceMode::VelocityChange:
      record->velocityChange += force;
      break;
  }
  record->pending = true;
}

void BulletScene::AddTorque(Rigidbody& rigidbody, Vector3 torque, ForceMode mode) {
  BodyRecord* record = RecordOf(rigidbody);
  if (record == nullptr) return;
  switch (mode) {
    case ForceMode::Force:
      record->torque += torque;
      break;
    case ForceMode::Acceleration:
      record->angularVelocityChange += torque * _step;
      break;
    case ForceMode::Impulse:
      record->angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      record->angularVelocityChange += torque;
      break;
  }
  record->pending = true;
}

// ---------------------------------------------------------------------------------------------
// Colliders

void BulletScene::AddCollider(Collider& collider) {
  if (collider._record != Collider::NO_RECORD) return;
  std::uint32_t id;
  std::uint32_t kept = collider._kept;
  collider._kept = Collider::NO_RECORD;
  const bool own = kept < _colliders.size() && _colliders[kept].kept &&
                   _colliders[kept].collider.Get() == &collider;
  // With no free slot, the record kept for another collider does: its shape is rebuilt in
  // place for this one when it is measured (or replaced, for another class of shape).
  if (!own) kept = _freeColliders.empty() ? TakeKept(_keptColliderOrder, _colliders) : NONE;
  if (kept != NONE) {
    // Its shape is still built; the next sync measures it again and settles its owner.
    ColliderRecord& record = _colliders[kept];
    record.collider = &collider;
    record.kept = false;
    record.live = true;
    record.owner = NONE;
    record.child = -1;
    collider._record = kept;
    return;
  }
  if (!_freeColliders.empty()) {
    id = _freeColliders.back();
    _freeColliders.pop_back();
  } else {
    id = static_cast<std::uint32_t>(_colliders.size());
    _colliders.emplace_back();
    _freeColliders.reserve(_colliders.capacity());
    _keptColliderOrder.reserve(_colliders.capacity());
  }
  ColliderRecord& record = _colliders[id];
  record.collider = &collider;
  record.owner = NONE;
  record.child = -1;
  record.live = true;
  record.shape.reset();
  collider._record = id;
  // The shape and its owner are settled at the next sync.
}

void BulletScene::RemoveCollider(Collider& collider) {
  const std::uint32_t id = collider._record;
  if (id == Collider::NO_RECORD || id >= _colliders.size() || !_colliders[id].live) return;
  DetachCollider(id, /*keepStatic=*/true);
  ColliderRecord& record = _colliders[id];
  record.live = false;
  record.kept = true;
  if (!record.listed) {
    record.listed = true;
    _keptColliderOrder.push_back(id);
  }
  collider._kept = id;
  collider._record = Collider::NO_RECORD;
}

void BulletScene::ReleaseCollider(Collider& collider) {
  RemoveCollider(collider);
  const std::uint32_t id = collider._kept;
  collider._kept = Collider::NO_RECORD;
  if (id < _colliders.size() && _colliders[id].kept && _colliders[id].collider.Get() == &collider) {
    FreeColliderRecord(id);
  }
}

void BulletScene::FreeColliderRecord(std::uint32_t id) {
  ColliderRecord& record = _colliders[id];
  DetachCollider(id);
  if (const std::uint32_t kept = KeptStaticOf(id); kept != NONE) FreeBodyRecord(kept);
  record.keptStatic = NONE;
  record.shape.reset();
  record.collider.Reset();
  record.live = false;
  record.kept = false;
  _freeColliders.push_back(id);
}

Rigidbody* BulletScene::FindOwnerBody(const Collider& collider) {
  for (const Transform* at = collider.GetTransform(); at != nullptr; at = at->Parent()) {
    const GameObject* object = at->GetGameObject();
    for (std::size_t i = 1; i < object->ComponentCount(); ++i) {
      auto* rigidbody = dynamic_cast<Rigidbody*>(object->ComponentAt(i));
      if (rigidbody != nullptr && rigidbody->IsSimulated()) return rigidbody;
    }
  }
  return nullptr;
}

void BulletScene::DetachCollider(std::uint32_t colliderId, bool keepStatic) {
  ColliderRecord& record = _colliders[colliderId];
  const std::uint32_t ownerId = record.owner;
  if (ownerId == NONE) return;
  record.owner = NONE;
  record.child = -1;
  BodyRecord& owner = _bodies[ownerId];
  if (owner.staticCollider == colliderId) {
    if (keepStatic) {
      KeepBodyRecord(ownerId);
      record.keptStatic = ownerId;
    } else {
      FreeBodyRecord(ownerId);
    }
    return;
  }
  // The shape may be freed right after this: nothing may point at it any more. The body's
  // shape is built properly again at the next sync.
  if (record.shape != nullptr) {
    UseShape(owner, owner.compound.get());
    owner.compound->removeChildShape(record.shape.get());
  }
  std::erase(owner.colliders, colliderId);
  owner.shapeDirty = true;
  WakeAround(owner);
  if (!owner.kinematic) owner.body->activate(true);
}

void BulletScene::CreateStaticBody(std::uint32_t colliderId) {
  ColliderRecord& collider = _colliders[colliderId];
  const std::uint32_t id = NewBodyRecord(KeptStaticOf(colliderId));
  collider.keptStatic = NONE;
  BodyRecord& record = _bodies[id];
  record.staticCollider = colliderId;
  record.frame = collider.collider->GetTransform();
  CreateBody(record, id, 0.0f);
  record.colliders.push_back(colliderId);
  collider.owner = id;
  collider.child = -1;
  // Added to the world once its shape is built, so that it wakes what it appears under.
}

// ---------------------------------------------------------------------------------------------
// Sync

void BulletScene::SyncScene() {
  AssignOwners();
  for (BodyRecord& record : _bodies) {
    if (record.live) SyncBody(record);
  }
}

void BulletScene::AssignOwners() {
  for (std::uint32_t id = 0; id < _colliders.size(); ++id) {
    ColliderRecord& record = _colliders[id];
    if (!record.live) continue;
    const Collider* collider = record.collider.Get();
    if (collider == nullptr) {  // gone without leaving: drop what it left behind
      FreeColliderRecord(id);
      continue;
    }
    std::uint32_t wanted = NONE;
    bool wantsStatic = false;
    if (!collider->IsTrigger()) {
      if (const Rigidbody* rigidbody = FindOwnerBody(*collider)) {
        wanted = rigidbody->_record;
      } else {
        wantsStatic = true;
      }
    }
    const std::uint32_t current = record.owner;
    const bool isStatic = current != NONE && _bodies[current].staticCollider == id;
    if (wantsStatic ? isStatic : (!isStatic && current == wanted)) continue;
    DetachCollider(id);
    if (wantsStatic) {
      CreateStaticBody(id);
    } else if (wanted != NONE) {
      // Part of a body now: the static body kept for it is not needed.
      if (const std::uint32_t kept = KeptStaticOf(id); kept != NONE) FreeBodyRecord(kept);
      record.keptStatic = NONE;
      _bodies[wanted].colliders.push_back(id);
      _bodies[wanted].shapeDirty = true;
      _colliders[id].owner = wanted;
    }
  }
}

bool BulletScene::Measure(const Collider& collider, const Transform& frame, ChildPose& pose) {
  const ColliderGeometry geometry = collider.Geometry();
  const Transform* transform = collider.GetTransform();
  // The collider's pose relative to the frame, from local poses only: it stays exactly the
  // same while the body moves, so unchanged colliders are recognised as such.
  Matrix4x4 chain{1.0f};
  Quaternion rotation = QuaternionIdentity();
  const Transform* at = transform;
  for (; at != nullptr && at != &frame; at = at->Parent()) {
    chain = TRS(at->LocalPosition(), at->LocalRotation(), at->LocalScale()) * chain;
    rotation = at->LocalRotation() * rotation;
  }
  if (at == nullptr) return false;  // no longer below the frame
  const Vector3 frameScale = frame.LossyScale();
  pose.position = frameScale * MultiplyPoint(chain, geometry.center);
  pose.rotation = Normalize(rotation);
  pose.kind = geometry.kind;
  pose.axis = std::clamp(geometry.axis, 0, 2);

  const Vector3 scale = glm::abs(transform->LossyScale());
  switch (geometry.kind) {
    case ColliderGeometry::Kind::Box:
      pose.dims = ComponentMax(glm::abs(geometry.size) * scale * 0.5f, MIN_HALF_SIZE);
      break;
    case ColliderGeometry::Kind::Sphere:
      pose.dims = Vector3(std::max(std::abs(geometry.radius) *
                                       std::max(scale.x, std::max(scale.y, scale.z)),
                                   MIN_HALF_SIZE),
                          0.0f, 0.0f);
      break;
    case ColliderGeometry::Kind::Capsule: {
      const int a = pose.axis;
      const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      const float radius = std::max(std::abs(geometry.radius) * across, MIN_HALF_SIZE);
      const float length = std::abs(geometry.height) * scale[a];
      pose.dims = Vector3(radius, std::max(0.0f, length - 2.0f * radius), 0.0f);
      break;
    }
  }
  return true;
}

void BulletScene::AdoptPose(ColliderRecord& record, std::uint32_t id, const ChildPose& pose) {
  const bool newClass = record.shape == nullptr || pose.kind != record.pose.kind ||
                        (pose.kind == ColliderGeometry::Kind::Capsule &&
                         pose.axis != record.pose.axis);
  const bool resized = pose.dims != record.pose.dims;
  record.pose = pose;
  if (newClass) {
    record.shape.reset(BuildShape(nullptr, pose.kind, pose.axis, pose.dims));
  } else if (resized) {
    btCollisionShape* shape = record.shape.get();
    shape->~btCollisionShape();
    BuildShape(shape, pose.kind, pose.axis, pose.dims);
  }
  record.shape->setUserIndex(static_cast<int>(id));
}

BulletScene::ChildChange BulletScene::UpdateChild(std::uint32_t id, BodyRecord& owner,
                                                  const Transform& frame) {
  ColliderRecord& record = _colliders[id];
  const Collider* collider = record.collider.Get();
  ChildPose pose;
  if (collider == nullptr || record.child < 0 || record.shape == nullptr ||
      !Measure(*collider, frame, pose)) {
    return ChildChange::Rebuild;
  }
  if (pose.kind != record.pose.kind ||
      (pose.kind == ColliderGeometry::Kind::Capsule && pose.axis != record.pose.axis)) {
    return ChildChange::Rebuild;  // another Bullet class: a new shape for the body
  }
  const bool resized = pose.dims != record.pose.dims;
  const bool moved =
      pose.position != record.pose.position || pose.rotation != record.pose.rotation;
  if (!resized && !moved) return ChildChange::None;
  AdoptPose(record, id, pose);
  if (owner.direct) {
    if (moved) {
      owner.offsetPosition = pose.position;
      owner.offsetRotation = pose.rotation;
      owner.offsetDirty = true;
    }
  } else {
    owner.compound->updateChildTransform(record.child, ToBullet(pose.position, pose.rotation),
                                         false);
  }
  return ChildChange::Changed;
}

void BulletScene::RebuildShape(BodyRecord& record, const Transform& frame) {
  // First nothing may point at the colliders' shapes: some are about to be replaced.
  UseShape(record, record.compound.get());
  btCompoundShape& compound = *record.compound;
  while (compound.getNumChildShapes() > 0) {
    compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  }
  int parts = 0;
  std::uint32_t single = NONE;
  for (std::uint32_t id : record.colliders) {
    ColliderRecord& collider = _colliders[id];
    collider.child = -1;
    const Collider* component = collider.collider.Get();
    ChildPose pose;
    if (component == nullptr || !Measure(*component, frame, pose)) continue;
    AdoptPose(collider, id, pose);
    collider.child = 0;
    single = id;
    ++parts;
  }
  const Vector3 oldPosition = record.offsetPosition;
  const Quaternion oldRotation = record.offsetRotation;
  record.direct = parts == 1;
  if (record.direct) {
    const ColliderRecord& collider = _colliders[single];
    record.offsetPosition = collider.pose.position;
    record.offsetRotation = collider.pose.rotation;
    UseShape(record, collider.shape.get());
  } else {
    record.offsetPosition = Vector3(0.0f);
    record.offsetRotation = QuaternionIdentity();
    for (std::uint32_t id : record.colliders) {
      ColliderRecord& collider = _colliders[id];
      if (collider.child < 0) continue;
      collider.child = compound.getNumChildShapes();
      compound.addChildShape(ToBullet(collider.pose.position, collider.pose.rotation),
                             collider.shape.get());
    }
    compound.recalculateLocalAabb();
  }
  if (record.offsetPosition != oldPosition || record.offsetRotation != oldRotation) {
    record.offsetDirty = true;
  }
  record.shapeDirty = false;
}

void BulletScene::SyncBody(BodyRecord& record) {
  const Transform* frame = record.frame.Get();
  if (frame == nullptr) return;
  bool changed = false;
  for (std::size_t i = 0; i < record.colliders.size() && !record.shapeDirty; ++i) {
    const ChildChange change = UpdateChild(record.colliders[i], record, *frame);
    if (change == ChildChange::Rebuild) record.shapeDirty = true;
    changed = changed || change == ChildChange::Changed;
  }
  if (record.shapeDirty) {
    RebuildShape(record, *frame);
    changed = true;
  }
  btRigidBody& body = *record.body;
  const bool isStatic = IsStaticBody(record);
  if (changed) {
    if (!record.direct) record.compound->recalculateLocalAabb();
    if (!isStatic) UpdateMassProperties(record);
  }

  const Vector3 position = frame->Position();
  const Quaternion rotation = frame->Rotation();
  const bool moved = position != record.syncedPosition || rotation != record.syncedRotation;
  if (record.kinematic && !moved && body.getActivationState() != ISLAND_SLEEPING) {
    // At rest after a move. The velocity Bullet derived from that move would keep pushing
    // what touches the body, and an awake kinematic body keeps its neighbours awake.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setActivationState(ISLAND_SLEEPING);
  }
  if (!moved && !changed && !record.offsetDirty && body.isInWorld()) return;

  const bool fixed = isStatic || record.kinematic;
  if (fixed && body.isInWorld()) WakeAround(record);  // what rested on the old place
  if (record.offsetDirty || (moved && !record.kinematic)) {
    // A static collider moved, a free body was put somewhere through its transform, or the
    // shape moved within its body: the body is placed there.
    PlaceBody(record, position, rotation);
  } else if (moved) {
    // A kinematic body keeps its previous pose as the start of the move: Bullet derives the
    // velocity it pushes with from the two.
    record.syncedPosition = position;
    record.syncedRotation = rotation;
    body.setWorldTransform(ToBullet(position + Rotate(rotation, record.offsetPosition),
                                    Normalize(rotation * record.offsetRotation)));
  }
  if (!body.isInWorld()) {
    // Joined in the place the bounds update below would move it to, so that it moves nothing.
    _broadphase->ExpectBoundsUpdate(&_world->getDispatchInfo());
    AddToWorld(record);
    _broadphase->ExpectBoundsUpdate(nullptr);
  }
  if (!isStatic && (moved || !record.kinematic)) body.activate(true);
  _world->updateSingleAabb(&body);
  if (fixed) WakeAround(record);  // what the new place touches
}

void BulletScene::UpdateMassProperties(BodyRecord& record) {
  btRigidBody& body = *record.body;
  const Rigidbody* rigidbody = record.rigidbody.Get();
  if (IsStaticBody(record) || record.kinematic || rigidbody == nullptr) {
    body.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
  } else {
    const float mass = rigidbody->Mass();
    body.setMassProps(mass, ToBullet(ComputeInertia(record, mass)));
  }
  body.updateInertiaTensor();
}

Vector3 BulletScene::ComputeInertia(const BodyRecord& record, float mass) const {
  const float floor = MIN_INERTIA_PER_MASS * mass;
  btVector3 principal;
  if (record.direct) {  // the body sits at the shape's centre, turned with it
    record.body->getCollisionShape()->calculateLocalInertia(mass, principal);
    return ComponentMax(FromBullet(principal), floor);
  }
  float totalVolume = 0.0f;
  int parts = 0;
  for (std::uint32_t colliderId : record.colliders) {
    const ColliderRecord& collider = _colliders[colliderId];
    if (collider.child < 0 || collider.shape == nullptr) continue;
    totalVolume += Volume(collider.pose.kind, collider.pose.dims);
    ++parts;
  }
  if (parts == 0) return Vector3(EMPTY_INERTIA_PER_MASS * mass);
  // Each part gets mass by volume; its tensor is turned into the body frame and moved to the
  // body's origin (parallel axes). Bullet takes the diagonal.
  glm::mat3 tensor{0.0f};
  for (std::uint32_t colliderId : record.colliders) {
    const ColliderRecord& collider = _colliders[colliderId];
    if (collider.child < 0 || collider.shape == nullptr) continue;
    const float share = totalVolume > 0.0f
                            ? Volume(collider.pose.kind, collider.pose.dims) / totalVolume
                            : 1.0f / static_cast<float>(parts);
    const float partMass = mass * share;
    collider.shape->calculateLocalInertia(partMass, principal);
    const glm::mat3 turn = glm::mat3_cast(collider.pose.rotation);
    glm::mat3 local{0.0f};
    local[0][0] = principal.x();
    local[1][1] = principal.y();
    local[2][2] = principal.z();
    const Vector3 d = collider.pose.position;
    tensor += turn * local * glm::transpose(turn) +
              partMass * (Dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
  }
  return ComponentMax(Vector3(tensor[0][0], tensor[1][1], tensor[2][2]), floor);
}

void BulletScene::WakeAround(const BodyRecord& record) {
  // Only free bodies are woken: with none in the world there is nothing to look for.
  if (_freeInWorld == 0 || (record.countedFree && _freeInWorld == 1)) return;
  if (record.body == nullptr || !record.body->isInWorld()) return;
  const btBroadphaseProxy* proxy = record.body->getBroadphaseHandle();
  if (proxy == nullptr) return;
  Waker waker;
  waker.self = record.body.get();
  const btVector3 margin(WAKE_MARGIN, WAKE_MARGIN, WAKE_MARGIN);
  _broadphase->aabbTest(proxy->m_aabbMin - margin, proxy->m_aabbMax + margin, waker);
}

// ---------------------------------------------------------------------------------------------
// Stepping

void BulletScene::ApplyPending() {
  for (BodyRecord& record : _bodies) {
    if (!record.live || !record.pending) continue;
    record.pending = false;
    btRigidBody& body = *record.body;
    if (!record.kinematic) {  // a body that stayed frozen lets the push go
      body.activate(true);
      body.applyCentralForce(ToBullet(record.force));
      body.applyTorque(ToBullet(record.torque));
      body.applyCentralImpulse(ToBullet(record.impulse));
      body.applyTorqueImpulse(ToBullet(record.angularImpulse));
      body.setLinearVelocity(body.getLinearVelocity() +
                             ToBullet(record.velocityChange) * body.getLinearFactor());
      body.setAngularVelocity(body.getAngularVelocity() +
                              ToBullet(record.angularVelocityChange) * body.getAngularFactor());
    }
    record.force = record.torque = record.impulse = Vector3(0.0f);
    record.angularImpulse = record.velocityChange = record.angularVelocityChange = Vector3(0.0f);
  }
}

void BulletScene::SetFixedStep(float step) {
  if (!(step > 0.0f) || !std::isfinite(step) || step == _step) return;
  _step = step;
  for (BodyRecord& record : _bodies) {
    if (!record.live) continue;
    if (const Rigidbody* rigidbody = record.rigidbody.Get()) ApplyDamping(record, *rigidbody);
  }
}

void BulletScene::Step(float step) {
  if (!(step > 0.0f) || !std::isfinite(step)) return;
  SetFixedStep(step);
  SyncScene();
  ApplyPending();
  _world->stepSimulation(step, 0, step);
  WriteBack();
}

void BulletScene::WriteBack() {
  _writeOrder.clear();
  for (std::uint32_t id = 0; id < _bodies.size(); ++id) {
    BodyRecord& record = _bodies[id];
    if (!record.live || record.kinematic || IsStaticBody(record)) continue;
    const Transform* frame = record.frame.Get();
    if (frame == nullptr) continue;
    const btTransform& pose = record.body->getWorldTransform();
    const Vector3 position = FromBullet(pose.getOrigin());
    const Quaternion rotation = FromBullet(pose.getRotation());
    const bool moved = position != record.writtenPosition || rotation != record.writtenRotation;
    // A body that did not move may still be dragged by a parent body written before it.
    if (!moved && frame->Parent() == nullptr) continue;
    record.writtenPosition = position;
    record.writtenRotation = rotation;
    _writeOrder.push_back({Depth(*frame), id, moved});
  }
  // Parents first: a child body's world pose must be set after its parent body has moved.
  std::sort(_writeOrder.begin(), _writeOrder.end(), [](const WriteEntry& a, const WriteEntry& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.body < b.body;
  });
  for (const WriteEntry& entry : _writeOrder) {
    BodyRecord& record = _bodies[entry.body];
    Transform* frame = record.frame.Get();
    if (!entry.moved && frame->Position() == record.syncedPosition &&
        frame->Rotation() == record.syncedRotation) {
      continue;  // no ancestor moved it
    }
    Vector3 position;
    Quaternion rotation;
    FramePose(record, position, rotation);
    frame->SetPositionAndRotation(position, rotation);
    record.syncedPosition = frame->Position();
    record.syncedRotation = frame->Rotation();
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

bool BulletScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                          std::uint32_t layerMask) {
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    Debug::LogWarning("[PhysicsWorld] Raycast ignored: origin, direction or distance is not finite");
    return false;
  }
  const float length = Magnitude(direction);
  if (length < 1e-6f) {
    Debug::LogWarning("[PhysicsWorld] Raycast ignored: the direction is zero");
    return false;
  }
  if (maxDistance <= 0.0f) return false;
  const float distance = std::min(maxDistance, MAX_RAY_DISTANCE);
  SyncScene();

  // A local class may use the scene's records: it has the access of the function around it.
  struct Filter final : btCollisionWorld::ClosestRayResultCallback {
    Filter(const btVector3& from, const btVector3& to, const BulletScene& scene,
           std::uint32_t mask)
        : ClosestRayResultCallback(from, to), owner(&scene), layers(mask) {
      // The default convex cast can stop a few millimetres short of a face.
      m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
      const btCollisionShape* shape = result.m_collisionObject->getCollisionShape();
      if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const int child =
            result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (child < 0 || child >= compound->getNumChildShapes()) return m_closestHitFraction;
        shape = compound->getChildShape(child);
      }
      const int index = shape->getUserIndex();
      if (index < 0 || static_cast<std::size_t>(index) >= owner->_colliders.size()) {
        return m_closestHitFraction;
      }
      const Collider* collider = owner->_colliders[static_cast<std::size_t>(index)].collider.Get();
      if (collider == nullptr) return m_closestHitFraction;
      const int layer = collider->GetGameObject()->Layer();
      if (layers != PhysicsWorld::ALL_LAYERS &&
          (layer < 0 || layer > 31 || (layers & (1u << static_cast<unsigned>(layer))) == 0)) {
        return m_closestHitFraction;
      }
      colliderRecord = static_cast<std::uint32_t>(index);
      return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const BulletScene* owner;
    std::uint32_t layers;
    std::uint32_t colliderRecord = NONE;
  };

  const Vector3 to = origin + direction / length * distance;
  Filter filter(ToBullet(origin), ToBullet(to), *this, layerMask);
  _world->rayTest(ToBullet(origin), ToBullet(to), filter);
  if (!filter.hasHit() || filter.colliderRecord == NONE) return false;
  const ColliderRecord& collider = _colliders[filter.colliderRecord];
  hit.point = FromBullet(filter.m_hitPointWorld);
  hit.normal = Normalized(FromBullet(filter.m_hitNormalWorld));
  hit.distance = filter.m_closestHitFraction * distance;
  hit.collider = collider.collider;
  hit.rigidbody = collider.owner != NONE ? _bodies[collider.owner].rigidbody : Ref<Rigidbody>();
  return true;
}

}  // namespace engine
