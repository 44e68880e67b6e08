// The per-world physics subsystem: hooks the Bullet scene into the world's fixed steps.
#include "engine/physics/physics_world.h"

#include "physics/bullet_scene.h"

namespace engine {

// Owns the BulletScene of one world and forwards gravity, raycasts, steps and body counts to it,
// with a handler on the world's fixedStep tying the two together.
PhysicsWorld::PhysicsWorld(World& world)
    : _world(&world), _scene(std::make_unique<BulletScene>()) {
  // Set before the handler is registered, so the scene has its step length by the first
  // OnFixedStep.
  _scene->SetFixedStep(world.GetClock().FixedDeltaTime());
  world.fixedStep.Add({this, &PhysicsWorld::OnFixedStep});
}

// Must name the same object and method the constructor added, or the event would keep calling a
// destroyed object.
PhysicsWorld::~PhysicsWorld() { _world->fixedStep.Remove({this, &PhysicsWorld::OnFixedStep}); }

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.GetOrAddSubsystem<PhysicsWorld>(); }

Vector3 PhysicsWorld::Gravity() const { return _scene->Gravity(); }

void PhysicsWorld::SetGravity(Vector3 gravity) { _scene->SetGravity(gravity); }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask) {
  return _scene->Raycast(origin, direction, maxDistance, hit, layerMask);
}

void PhysicsWorld::Step(float step) { _scene->Step(step); }

std::size_t PhysicsWorld::SimulatedObjectCount() const { return _scene->LiveBodyCount(); }

std::size_t PhysicsWorld::KeptObjectCount() const { return _scene->KeptBodyCount(); }

}  // namespace engine
