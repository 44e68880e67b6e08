// Kinematic and fully frozen bodies: they follow their transforms (also through a moving
// parent), hold up and push free bodies, and come to rest again.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "physics_test_scene.h"

namespace {

using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;

TEST(RigidbodyKinematic, FrozenBodyFollowsItsMovingParentAndCatchesWhatFalls) {
  test::PhysicsTestScene s;
  engine::GameObject* carrier = s.w->CreateGameObject("carrier");
  Rigidbody* platform = s.Box("platform", Vector3(0.0f), carrier->GetTransform());
  platform->GetComponent<engine::BoxCollider>()->SetSize({2.0f, 0.5f, 2.0f});
  platform->SetConstraints(RigidbodyConstraints::FreezeAll);

  for (int frame = 1; frame <= 30; ++frame) {
    carrier->GetTransform()->SetPosition({0.2f * static_cast<float>(frame), 0.0f, 0.0f});
    s.RunFrames(1);
  }
  EXPECT_FLOAT_EQ(platform->Position().x, 6.0f);
  EXPECT_FLOAT_EQ(platform->GetTransform()->Position().x, 6.0f);

  // A box dropped over the new place lands on the platform; there is nothing else to land on.
  Rigidbody* box = s.Box("box", {6.0f, 2.0f, 0.0f});
  s.RunSeconds(2.0);
  EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 5e-3f);
  EXPECT_FLOAT_EQ(platform->GetTransform()->Position().y, 0.0f) << "never pushed down";
  EXPECT_TRUE(s.w.driver->RunUntil([box] { return box->IsSleeping(); }, 120))
      << "a platform at rest lets what lies on it sleep";

  // The platform drives off: the box, asleep until now, drops.
  carrier->GetTransform()->SetPosition({20.0f, 0.0f, 0.0f});
  s.RunSeconds(1.0);
  EXPECT_LT(box->GetTransform()->Position().y, -1.0f);
}

TEST(RigidbodyKinematic, MovingKinematicBodyPushesAFreeOne) {
  test::PhysicsTestScene s;
  s.Floor();
  Rigidbody* pusher = s.Box("pusher", {-2.0f, 0.25f, 0.0f});
  pusher->SetIsKinematic(true);
  Rigidbody* box = s.Box("box", {0.0f, 0.25f, 0.0f});
  s.RunSeconds(0.5);
  for (int frame = 1; frame <= 90; ++frame) {
    pusher->GetTransform()->SetPosition({-2.0f + 0.05f * static_cast<float>(frame), 0.25f, 0.0f});
    s.RunFrames(1);
  }
  // The pusher front ended at x 2.75; the box is ahead of it.
  EXPECT_GT(box->GetTransform()->Position().x, 2.7f);
  EXPECT_NEAR(pusher->Position().x, 2.5f, 1e-5f);
}

TEST(RigidbodyKinematic, SwitchingModesKeepsThePoseAndStartsAtRest) {
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 10.0f, 0.0f});
  s.RunSeconds(0.5);
  ASSERT_LT(body->Velocity().y, -4.0f);

  body->SetIsKinematic(true);
  const Vector3 held = body->GetTransform()->Position();
  s.RunSeconds(0.5);
  EXPECT_EQ(body->GetTransform()->Position(), held);
  EXPECT_TRUE(body->FollowsTransform());

  // Put back to a rest pose while kinematic, then freed: it falls from there, from rest.
  body->GetTransform()->SetPosition({1.0f, 5.0f, 0.0f});
  body->SetIsKinematic(false);
  s.RunFrames(1);
  EXPECT_NEAR(body->Velocity().y, -9.81f * test::PHYSICS_STEP, 1e-4f);
  EXPECT_NEAR(body->GetTransform()->Position().x, 1.0f, 1e-6f);
  EXPECT_LT(body->GetTransform()->Position().y, 5.0f);
}

}  // namespace
