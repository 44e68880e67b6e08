// Bodies and colliders coming and going: destruction during the simulation, hiding and
// disabling, the world going away, and bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_test_scene.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using test::ExpectNear;

// Destroys objects from inside the fixed step, as game code reacting to physics would.
class Demolisher : public engine::Behaviour {
 public:
  // Called from inside the fixed step once the counter reaches `when`. An empty function is
  // skipped, so the component can be added before its action is set.
  std::function<void()> atStep;
  int step = 0;
  // The first step already counts as 1, so the default 0 leaves the action unfired until a test
  // picks a step.
  int when = 0;

 protected:
  void FixedUpdate() override {
    // The counter moves before the comparison: with `when` = 2 the action runs in the second step
    // and not again in the third.
    if (++step == when && atStep) atStep();
  }
};

TEST(PhysicsLifecycle, DestroyingDuringTheSimulationIsSafe) {
  test::PhysicsTestScene s;
  s.Floor();
  // Centres 0.5 apart with a half size of 0.25: the faces touch from the start, so the stack has
  // no distance to fall.
  Rigidbody* bottom = s.Box("bottom", {0.0f, 0.25f, 0.0f});
  Rigidbody* middle = s.Box("middle", {0.0f, 0.75f, 0.0f});
  Rigidbody* top = s.Box("top", {0.0f, 1.25f, 0.0f});
  // A body with a child collider, falling, destroyed whole.
  Rigidbody* thrown = s.Box("thrown", {5.0f, 4.0f, 0.0f});
  GameObject* part = s.w->CreateGameObject("part", thrown->GetTransform());
  part->GetTransform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
  part->AddComponent<engine::SphereCollider>();
  // Handles instead of raw pointers, because they can still be asked after the destruction whether
  // the object is there.
  const engine::Ref<GameObject> thrownObject = thrown->GetGameObject();
  const engine::Ref<GameObject> middleObject = middle->GetGameObject();
  s.RunSeconds(0.5);
  // The floor, the three stacked boxes and the thrown one make 5. The sphere on the child belongs
  // to the thrown body and adds no object of its own.
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 5u);

  auto* demolisher = s.w->CreateGameObject("demolisher")->AddComponent<Demolisher>();
  demolisher->when = 2;
  demolisher->atStep = [&] {
    // An object, a whole hierarchy and a lone collider vanish within one step, two of them out of
    // a stack whose boxes are touching.
    s.w->Destroy(middleObject.Get());
    s.w->DestroyImmediate(thrownObject.Get());
    s.w->Destroy(top->GetComponent<engine::BoxCollider>());
    s.w->Destroy(top->GetComponent<engine::BoxCollider>());  // twice: harmless
  };
  s.RunSeconds(1.0);

  EXPECT_FALSE(middleObject);
  EXPECT_FALSE(thrownObject);
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 3u) << "floor, bottom and top are left";
  // Top lost its collider: it falls through what is left, the bottom box stays put.
  EXPECT_LT(top->GetTransform()->Position().y, -1.0f);
  EXPECT_NEAR(bottom->GetTransform()->Position().y, 0.25f, 5e-3f);
  s.w->Destroy(bottom->GetGameObject());
  s.RunFrames(1);
  // The floor and top remain. Top has no collider any more but still counts, because its body is
  // simulated without one.
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 2u);
  // The world goes away with a body and a static collider still in it.
}

TEST(PhysicsLifecycle, HiddenBodyLeavesTheSimulationAndComesBackAtRest) {
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 10.0f, 0.0f});
  s.RunSeconds(0.5);
  // Thirty steps of gravity give about −4.9 m/s. Without real speed here, the zero velocity
  // expected after the return would prove nothing.
  ASSERT_LT(body->Velocity().y, -4.0f);
  const Vector3 hiddenAt = body->GetTransform()->Position();

  body->GetGameObject()->SetActive(false);
  EXPECT_FALSE(body->IsSimulated());
  // Something dropped through the hidden body's place meets nothing there.
  Rigidbody* probe = s.Box("probe", hiddenAt + Vector3(0.0f, 1.0f, 0.0f));
  s.RunSeconds(1.0);
  EXPECT_EQ(body->GetTransform()->Position(), hiddenAt);
  // One second of free fall is nearly 5 m, which takes the probe about 4 m below `hiddenAt`. A
  // collider left behind would have held it 0.5 above.
  EXPECT_LT(probe->GetTransform()->Position().y, hiddenAt.y - 2.0f);

  body->GetGameObject()->SetActive(true);
  EXPECT_TRUE(body->IsSimulated());
  // Read before another step runs, so hiding and showing must themselves have cleared the
  // velocity.
  EXPECT_EQ(body->Velocity(), Vector3(0.0f));
  s.RunFrames(1);
  // One step from rest gives −0.1635 m/s; with the old speed kept it would be about −5.07.
  EXPECT_NEAR(body->Velocity().y, -9.81f * test::PHYSICS_STEP, 1e-4f);
}

TEST(PhysicsLifecycle, DisabledBodyLeavesItsCollidersStaticAndKeepsItsMotion) {
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 5.0f, 0.0f});
  body->SetUseGravity(false);
  body->SetVelocity({1.0f, 0.0f, 0.0f});
  s.RunFrames(6);
  // This switches off the body component alone. The game object stays active, and so does its box
  // collider, unlike with SetActive(false).
  body->SetEnabled(false);
  const Vector3 stoppedAt = body->GetTransform()->Position();

  Rigidbody* probe = s.Box("probe", stoppedAt + Vector3(0.0f, 1.0f, 0.0f));
  s.RunSeconds(1.0);
  EXPECT_EQ(body->GetTransform()->Position(), stoppedAt);
  // Two half sizes of 0.25 lie between the centres when the probe rests on the box.
  EXPECT_NEAR(probe->GetTransform()->Position().y, stoppedAt.y + 0.5f, 5e-3f)
      << "the collider stayed as a static box";

  body->SetEnabled(true);
  // The opposite of the hidden body, which comes back at rest: disabling the component keeps the
  // velocity for its return.
  EXPECT_EQ(body->Velocity(), Vector3(1.0f, 0.0f, 0.0f));
}

TEST(PhysicsLifecycle, PushOfABodyGoneBeforeItsStepReachesNoOtherBody) {
  // Fragments are flung and taken away in the same frame; bodies made later take their place.
  enum class Gone { Hidden, Disabled, Destroyed };
  for (const Gone gone : {Gone::Hidden, Gone::Disabled, Gone::Destroyed}) {
    SCOPED_TRACE(static_cast<int>(gone));
    test::PhysicsTestScene s;
    Rigidbody* flung = s.Box("flung", {0.0f, 5.0f, 0.0f});
    s.RunFrames(1);
    // With mass 1 this is worth 50 m/s, so any share of it that reached the next body would stand
    // out.
    flung->AddForce({50.0f, 0.0f, 0.0f}, engine::ForceMode::Impulse);
    flung->AddTorque({0.0f, 50.0f, 0.0f}, engine::ForceMode::Impulse);
    switch (gone) {
      case Gone::Hidden: flung->GetGameObject()->SetActive(false); break;
      case Gone::Disabled: flung->SetEnabled(false); break;
      case Gone::Destroyed: s.w->DestroyImmediate(flung->GetGameObject()); break;
    }

    // Five metres from the flung box, whose collider is still in the world in the Disabled case: a
    // contact would disturb the velocities checked below.
    Rigidbody* next = s.Box("next", {5.0f, 5.0f, 0.0f});
    next->SetUseGravity(false);
    next->AddForce({0.0f, 0.0f, 1.0f}, engine::ForceMode::VelocityChange);
    s.RunFrames(1);
    ExpectNear(next->Velocity(), {0.0f, 0.0f, 1.0f}, 1e-5f);
    ExpectNear(next->AngularVelocity(), Vector3(0.0f), 1e-5f);
  }
}

TEST(PhysicsLifecycle, SecondBodyOnAnObjectIsIgnored) {
  test::PhysicsTestScene s;
  GameObject* o = s.w->CreateGameObject("twice");
  auto* first = o->AddComponent<Rigidbody>();
  // Created after the first body, so the single warning counted can come only from adding the
  // second.
  test::LogCapture log;
  auto* second = o->AddComponent<Rigidbody>();
  EXPECT_EQ(log.Count(engine::LogType::Warning, "'twice' already has a rigid body"), 1);
  EXPECT_TRUE(first->IsSimulated());
  EXPECT_FALSE(second->IsSimulated());
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 1u);
}

struct BadCall {
  // Also the suffix of the generated test name, so it must be unique and made of letters, digits
  // and underscores.
  const char* name;
  std::function<void(test::PhysicsTestScene&, Rigidbody&)> call;
  // A part of the expected message is enough; the log is searched for it.
  const char* warning;
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const BadCall& c, std::ostream* out) { *out << c.name; }

class RigidbodyBadInput : public ::testing::TestWithParam<BadCall> {};

// Gravity is off and the body starts at the origin, so any change in pose or velocity after the
// call must come from the refused value.
TEST_P(RigidbodyBadInput, LogsAWarningAndChangesNothing) {
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 0.0f, 0.0f});
  body->SetUseGravity(false);
  s.RunFrames(1);
  {
    test::LogCapture log;
    GetParam().call(s, *body);
    EXPECT_EQ(log.Count(engine::LogType::Warning, GetParam().warning), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
  }
  // The ForceOnDestroyedObject case removes the body during the next frames. The handle then turns
  // false and the checks through the raw pointer are skipped.
  const engine::Ref<Rigidbody> handle(body);
  s.RunFrames(3);
  if (handle) {
    EXPECT_EQ(body->Mass(), 1.0f);
    EXPECT_EQ(body->GetTransform()->Position(), Vector3(0.0f));
    EXPECT_EQ(body->Velocity(), Vector3(0.0f));
    EXPECT_EQ(body->AngularVelocity(), Vector3(0.0f));
  }
}

// NaN has its own mass row because it compares false with everything: a test for `mass <= 0` would
// let it through.
INSTANTIATE_TEST_SUITE_P(
    Table, RigidbodyBadInput,
    ::testing::Values(
        BadCall{"ZeroMass", [](test::PhysicsTestScene&, Rigidbody& b) { b.SetMass(0.0f); }, "mass must be positive"},
        BadCall{"NegativeMass", [](test::PhysicsTestScene&, Rigidbody& b) { b.SetMass(-2.0f); },
                "mass must be positive"},
        BadCall{"NaNMass", [](test::PhysicsTestScene&, Rigidbody& b) { b.SetMass(NAN); }, "mass must be positive"},
        BadCall{"NaNForce",
                [](test::PhysicsTestScene&, Rigidbody& b) { b.AddForce({NAN, 1.0f, 0.0f}, engine::ForceMode::Impulse); },
                "AddForce ignored, the value is not finite"},
        BadCall{"InfiniteTorque",
                [](test::PhysicsTestScene&, Rigidbody& b) { b.AddTorque({0.0f, INFINITY, 0.0f}); },
                "AddTorque ignored"},
        BadCall{"NaNForcePosition",
                [](test::PhysicsTestScene&, Rigidbody& b) {
                  // The force itself is finite; the bad position alone must be enough to refuse
                  // the call.
                  b.AddForceAtPosition({0.0f, 1.0f, 0.0f}, {NAN, 0.0f, 0.0f});
                },
                "AddForceAtPosition ignored"},
        BadCall{"NaNVelocity", [](test::PhysicsTestScene&, Rigidbody& b) { b.SetVelocity({0.0f, NAN, 0.0f}); },
                "SetVelocity ignored"},
        BadCall{"ForceOnHiddenBody",
                [](test::PhysicsTestScene&, Rigidbody& b) {
                  // Shown again before the next step, so a push that was stored instead of refused
                  // would move the body and fail the velocity check.
                  b.GetGameObject()->SetActive(false);
                  b.AddForce({1.0f, 0.0f, 0.0f}, engine::ForceMode::Impulse);
                  b.GetGameObject()->SetActive(true);
                },
                "not in the simulation"},
        BadCall{"ForceOnDestroyedObject",
                [](test::PhysicsTestScene& s, Rigidbody& b) {
                  // The body can still be called after Destroy, and the warning must name the
                  // destruction as the reason.
                  s.w->Destroy(b.GetGameObject());
                  b.AddForce({1.0f, 0.0f, 0.0f}, engine::ForceMode::Impulse);
                },
                "being destroyed"}),
    [](const ::testing::TestParamInfo<BadCall>& param) { return param.param.name; });

}  // namespace
