// The Bullet side of a PhysicsWorld: the dynamics world, one Bullet body per simulated
// Rigidbody and per static collider, their shapes (a collider's own shape, or a compound of
// several), and the syncing between transforms and bodies around each step. Records live in
// slot arrays that components address by index. A component taken out of the simulation in
// OnDisable keeps its record, Bullet objects included, until it comes back or is destroyed;
// a body shown joins the Bullet world at the next sync, where it already stands in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ref.h"
#include "engine/transform.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;

namespace engine {

class JoiningBroadphase;

class BulletScene {
 public:
  static constexpr std::uint32_t NONE = 0xFFFFFFFFu;

  BulletScene();
  ~BulletScene();
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  [[nodiscard]] Vector3 Gravity() const { return _gravity; }
  void SetGravity(Vector3 gravity);
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask);
  void Step(float step);
  /// The step that drag is converted for; the world's fixed step.
  void SetFixedStep(float step);
  [[nodiscard]] std::size_t LiveBodyCount() const {
    return _bodies.size() - _freeBodies.size() - _keptBodies;
  }
  /// Bodies kept out of the simulation for components that may come back.
  [[nodiscard]] std::size_t KeptBodyCount() const { return _keptBodies; }

  // Rigidbodies.
  /// Puts the body into the simulation (with the Bullet body it kept, if it had one), at rest
  /// or with the velocities the component holds, exactly as a new body would start.
  void AddBody(Rigidbody& rigidbody);
  /// Takes the body out; its velocities go back into the component, its Bullet objects wait.
  void RemoveBody(Rigidbody& rigidbody);
  /// Frees everything the body holds, in or out of the simulation (its component goes away).
  void ReleaseBody(Rigidbody& rigidbody);
  /// Mass, drag, gravity, kinematic state or constraints changed.
  void ApplySettings(Rigidbody& rigidbody);
  [[nodiscard]] Vector3 Velocity(const Rigidbody& rigidbody) const;
  [[nodiscard]] Vector3 AngularVelocity(const Rigidbody& rigidbody) const;
  void SetVelocity(Rigidbody& rigidbody, Vector3 velocity);
  void SetAngularVelocity(Rigidbody& rigidbody, Vector3 velocity);
  [[nodiscard]] Vector3 Position(const Rigidbody& rigidbody) const;
  /// Where the body's centre of mass is: the origin of the Bullet body.
  [[nodiscard]] Vector3 CenterOfMass(const Rigidbody& rigidbody) const;
  [[nodiscard]] Quaternion Rotation(const Rigidbody& rigidbody) const;
  [[nodiscard]] bool IsSleeping(const Rigidbody& rigidbody) const;
  void WakeUp(Rigidbody& rigidbody);
  /// Queues a world-space push for the next step (see ForceMode).
  void AddForce(Rigidbody& rigidbody, Vector3 force, ForceMode mode);
  void AddTorque(Rigidbody& rigidbody, Vector3 torque, ForceMode mode);

  // Colliders.
  void AddCollider(Collider& collider);
  /// Takes the collider out; its shape (and the body of a static one) waits for it.
  void RemoveCollider(Collider& collider);
  /// Frees everything the collider holds, in or out of the simulation.
  void ReleaseCollider(Collider& collider);
  /// The simulated body on the collider's object or nearest above it, or nullptr.
  [[nodiscard]] static Rigidbody* FindOwnerBody(const Collider& collider);

 private:
  /// The measured shape of a collider relative to the body frame it is part of.
  struct ChildPose {
    ColliderGeometry::Kind kind = ColliderGeometry::Kind::Box;
    int axis = 1;
    Vector3 dims{0.0f};  // box half extents; sphere (r, 0, 0); capsule (r, cylinder, 0)
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  struct ColliderRecord {
    Ref<Collider> collider;
    std::unique_ptr<btCollisionShape> shape;
    ChildPose pose;
    std::uint32_t owner = NONE;  // the body record whose compound holds the shape
    int child = -1;              // index in that compound
    std::uint32_t keptStatic = NONE;  // the body record kept from its last time as static
    bool live = false;
    bool kept = false;    // out of the simulation, waiting for its collider to come back
    bool listed = false;  // in _keptColliderOrder
  };

  struct BodyRecord {
    Ref<Rigidbody> rigidbody;               // none for the body of a static collider
    std::uint32_t staticCollider = NONE;    // the collider record of a static body
    Ref<Transform> frame;                   // the transform the body follows or drives
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<std::uint32_t> colliders;
    // Pushes waiting for the next step, world space.
    Vector3 force{0.0f};
    Vector3 torque{0.0f};
    Vector3 impulse{0.0f};
    Vector3 angularImpulse{0.0f};
    Vector3 velocityChange{0.0f};
    Vector3 angularVelocityChange{0.0f};
    bool pending = false;
    // The frame's pose when the body last synced with it, as the transform reads it.
    Vector3 syncedPosition{0.0f};
    Quaternion syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The Bullet pose last written to the frame (or taken from it).
    Vector3 writtenPosition{0.0f};
    Quaternion writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // A body of one collider uses that collider's shape itself (Bullet's compound contacts
    // allocate at every step) and sits at the shape's pose: frame pose ∘ offset.
    Vector3 offsetPosition{0.0f};
    Quaternion offsetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool direct = false;
    bool countedFree = false;  // in the world as a free body, counted in _freeInWorld
    bool offsetDirty = false;
    bool kinematic = false;
    bool shapeDirty = true;
    bool live = false;
    bool kept = false;    // out of the simulation with its Bullet objects, for its component
    bool listed = false;  // in _keptBodyOrder
  };

  /// A body record for a new body: `kept` (a record kept for the same component) or a free
  /// slot when that is NONE.
  std::uint32_t NewBodyRecord(std::uint32_t kept = NONE);
  void FreeBodyRecord(std::uint32_t id);
  /// Takes a live record out of the simulation and keeps its Bullet objects.
  void KeepBodyRecord(std::uint32_t id);
  /// Takes a record's body out of the world and off its colliders, and drops its queued pushes.
  void DetachBodyRecord(std::uint32_t id);
  /// The record kept for `rigidbody`, or NONE.
  [[nodiscard]] std::uint32_t KeptRecordOf(const Rigidbody& rigidbody) const;
  /// The static body kept for a collider record, or NONE (freed, or taken by another).
  [[nodiscard]] std::uint32_t KeptStaticOf(std::uint32_t colliderId) const;
  /// The most recently kept record of `order` that is still kept, taken from its component;
  /// NONE when there is none.
  template <class Record>
  static std::uint32_t TakeKept(std::vector<std::uint32_t>& order, std::vector<Record>& records);
  void FreeColliderRecord(std::uint32_t id);
  BodyRecord* RecordOf(const Rigidbody& rigidbody);
  const BodyRecord* RecordOf(const Rigidbody& rigidbody) const;
  [[nodiscard]] bool IsStaticBody(const BodyRecord& record) const {
    return record.staticCollider != NONE;
  }
  /// Creates the Bullet body of a record at its frame's pose; a kept one is built again in
  /// its own storage, so that it starts exactly as a new one.
  void CreateBody(BodyRecord& record, std::uint32_t id, float mass);
  /// What joining the Bullet world does to a body's state, done when it is put in: it joins
  /// at the next sync.
  static void PrepareToJoin(btRigidBody& body);
  /// Places the Bullet body for a frame pose, from rest where the frame put it (a teleport).
  void PlaceBody(BodyRecord& record, Vector3 position, Quaternion rotation);
  /// The frame's pose for the Bullet body's current pose.
  void FramePose(const BodyRecord& record, Vector3& position, Quaternion& rotation) const;
  /// Gives the body another collision shape, dropping the contacts cached for the old one.
  void UseShape(BodyRecord& record, btCollisionShape* shape);
  void RemoveFromWorld(BodyRecord& record);
  void AddToWorld(BodyRecord& record);

  // Sync before a step (and before a ray cast).
  void SyncScene();
  void AssignOwners();
  /// Takes the collider out of its body. A static collider's own body is freed, or kept for
  /// the collider with `keepStatic`.
  void DetachCollider(std::uint32_t colliderId, bool keepStatic = false);
  void CreateStaticBody(std::uint32_t colliderId);
  void SyncBody(BodyRecord& record);
  void RebuildShape(BodyRecord& record, const Transform& frame);
  enum class ChildChange { None, Changed, Rebuild };
  /// Brings one collider of a built compound up to date, in place where it can.
  ChildChange UpdateChild(std::uint32_t id, BodyRecord& owner, const Transform& frame);
  /// Measures a collider against the frame of its body; false when it is not below it.
  [[nodiscard]] static bool Measure(const Collider& collider, const Transform& frame,
                                    ChildPose& pose);
  /// Makes the record's shape match `pose`: a new shape for another class, else in place.
  static void AdoptPose(ColliderRecord& record, std::uint32_t id, const ChildPose& pose);
  void UpdateMassProperties(BodyRecord& record);
  [[nodiscard]] Vector3 ComputeInertia(const BodyRecord& record, float mass) const;
  void ApplyMode(BodyRecord& record, const Rigidbody& rigidbody);
  void ApplyDamping(BodyRecord& record, const Rigidbody& rigidbody) const;
  void ApplyPending();
  void WriteBack();
  /// Wakes the free bodies whose bounds touch this body's (it moved, changed or goes away).
  void WakeAround(const BodyRecord& record);

  std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
  std::unique_ptr<btCollisionDispatcher> _dispatcher;
  std::unique_ptr<JoiningBroadphase> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<btDiscreteDynamicsWorld> _world;

  std::vector<BodyRecord> _bodies;
  std::vector<std::uint32_t> _freeBodies;
  std::vector<ColliderRecord> _colliders;
  std::vector<std::uint32_t> _freeColliders;
  struct WriteEntry {
    int depth;           // of the body's transform in the hierarchy
    std::uint32_t body;  // record
    bool moved;          // by this step; else only checked for a drag by a parent body
  };
  std::vector<WriteEntry> _writeOrder;  // per write-back
  std::size_t _freeInWorld = 0;  // free bodies in the Bullet world, the only ones woken
  std::size_t _keptBodies = 0;   // records kept out of the simulation
  // Kept records, most recently kept last; each record is listed once at most, and entries
  // whose record came back or was freed since stay until they are reached.
  std::vector<std::uint32_t> _keptBodyOrder;
  std::vector<std::uint32_t> _keptColliderOrder;
  Vector3 _gravity = PhysicsWorld::DEFAULT_GRAVITY;
  float _step = 0.02f;  // the step the damping factors were computed for
};

}  // namespace engine
