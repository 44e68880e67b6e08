// A test world for physics: fixed steps of exactly one frame (1/60 s), a floor and boxes.
#pragma once

#include <string>

#include "common/test_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace test {

inline constexpr float PHYSICS_STEP = 1.0f / 60.0f;

struct PhysicsTestScene {
  // The frame step equals the fixed step to the bit, so every frame runs exactly one step.
  TestWorld w{static_cast<double>(PHYSICS_STEP)};

  PhysicsTestScene() { w->GetClock().SetFixedDeltaTime(PHYSICS_STEP); }

  engine::PhysicsWorld& Physics() { return engine::PhysicsWorld::Of(*w); }

  /// A static 20 × 1 × 20 slab whose top face is at y = 0.
  engine::GameObject* Floor() {
    engine::GameObject* floor = w->CreateGameObject("floor");
    floor->GetTransform()->SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
    return floor;
  }

  /// A free cube of half size 0.25 and mass 1.
  engine::Rigidbody* Box(const std::string& name, engine::Vector3 position,
                         engine::Transform* parent = nullptr) {
    engine::GameObject* box = w->CreateGameObject(name, parent);
    box->GetTransform()->SetPosition(position);
    box->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.5f));
    return box->AddComponent<engine::Rigidbody>();
  }

  void RunSeconds(double seconds) { w.driver->RunSeconds(seconds); }
  void RunFrames(int frames) { w.driver->RunFrames(frames); }
};

}  // namespace test
