// How free bodies move: falling and resting, impulses, release from constraints in the frame
// they are flung, world-space motion under a moved parent, and per-axis constraints.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "common/expect_near.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "physics_test_scene.h"

namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vector3;
using test::PHYSICS_STEP;

using test::ExpectNear;

TEST(RigidbodyMotion, DroppedBoxLandsAndRestsOnTheFloor) {
  test::PhysicsTestScene s;
  s.Floor();
  Rigidbody* box = s.Box("box", {0.0f, 3.0f, 0.0f});
  // With mass 1 the impulse is the starting velocity in m/s.
  box->AddForce({0.6f, 1.0f, -0.3f}, ForceMode::Impulse);

  s.RunFrames(10);
  const Vector3 early = box->GetTransform()->Position();
  // After 10 steps the rise is 10/60 ≈ 0.167 and the fall 9.81/3600 · 55 ≈ 0.150, so the box is
  // about 0.017 above its start.
  EXPECT_GT(early.y, 3.0f) << "the upward impulse acts in the first steps";
  EXPECT_GT(early.x, 0.0f);

  s.RunSeconds(3.0);
  const Vector3 rest = box->GetTransform()->Position();
  // The floor's top is at y = 0, so a box lying flat has its centre at its half size.
  EXPECT_NEAR(rest.y, 0.25f, 0.005f);
  // The flight lasts about 0.86 s, which at 0.6 m/s carries the box about 0.5 m before friction
  // can act.
  EXPECT_GT(rest.x, 0.3f) << "the sideways impulse carried it away from the drop point";
  EXPECT_LT(engine::Magnitude(box->Velocity()), 0.05f);
  // The transform and the body agree, and the body's scale was never touched.
  ExpectNear(box->Position(), rest, 1e-5f);
  // Zero tolerance: writing the simulated pose back must leave the scale exactly as it was.
  ExpectNear(box->GetTransform()->LocalScale(), Vector3(1.0f), 0.0f);
}

TEST(RigidbodyMotion, GravityChangeReachesSleepingBodiesAndSparesThoseWithout) {
  test::PhysicsTestScene s;
  s.Floor();
  Rigidbody* resting = s.Box("resting", {0.0f, 0.25f, 0.0f});
  Rigidbody* floating = s.Box("floating", {3.0f, 2.0f, 0.0f});
  floating->SetUseGravity(false);
  // The box must really be asleep before gravity changes, otherwise the wake-up would go untested.
  // The limit of 600 frames is ten seconds.
  ASSERT_TRUE(s.w.driver->RunUntil([resting] { return resting->IsSleeping(); }, 600));

  s.Physics().SetGravity({0.0f, 9.81f, 0.0f});
  EXPECT_EQ(s.Physics().Gravity(), Vector3(0.0f, 9.81f, 0.0f));
  s.RunSeconds(1.0);
  // One second of upward gravity lifts the box by almost 5 m; a body that was left sleeping would
  // still be at 0.25.
  EXPECT_GT(resting->GetTransform()->Position().y, 4.0f);
  // Compared exactly: a body without gravity must not have moved at all in either field.
  EXPECT_EQ(floating->GetTransform()->Position(), Vector3(3.0f, 2.0f, 0.0f));
  floating->SetUseGravity(true);
  // A single step lifts it by 9.81/3600 ≈ 0.0027, so turning gravity on has to work in the very
  // next step.
  s.RunFrames(1);
  EXPECT_GT(floating->GetTransform()->Position().y, 2.0f);
}

// The way a body is flung out of a frozen pose: constraints released, then an impulse, in one
// frame. The collider may be switched on in that same frame too.
class ReleaseAndFling : public ::testing::TestWithParam<bool> {};

// Runs once with the collider on throughout and once with it switched on in the frame of the
// release. The outcome must be the same: the new constraints, the impulse and gravity all act in
// the first step.
TEST_P(ReleaseAndFling, MovesTheBodyInTheNextStep) {
  const bool enableColliderTogether = GetParam();
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 5.0f, 0.0f});
  // A mass other than 1 shows that the impulse is divided by it.
  body->SetMass(2.0f);
  body->SetConstraints(RigidbodyConstraints::FreezeAll);
  auto* collider = body->GetComponent<engine::BoxCollider>();
  if (enableColliderTogether) collider->SetEnabled(false);
  s.RunFrames(5);
  // Zero tolerance: a fully frozen body does not sink even a little under gravity.
  ExpectNear(body->GetTransform()->Position(), {0.0f, 5.0f, 0.0f}, 0.0f);

  if (enableColliderTogether) collider->SetEnabled(true);
  body->SetConstraints(RigidbodyConstraints::None);
  body->AddForce({4.0f, 0.0f, -2.0f}, ForceMode::Impulse);  // mass 2: velocity (2, 0, −1)
  s.RunFrames(1);

  const Vector3 p = body->GetTransform()->Position();
  EXPECT_NEAR(p.x, 2.0f * PHYSICS_STEP, 1e-5f);
  EXPECT_NEAR(p.z, -1.0f * PHYSICS_STEP, 1e-5f);
  // The step updates the velocity first and moves the body with the new value, so the first drop
  // is g · h² ≈ 0.0027. Moving with the old velocity would give no drop yet.
  EXPECT_NEAR(p.y, 5.0f - 9.81f * PHYSICS_STEP * PHYSICS_STEP, 1e-5f);
  ExpectNear(body->Velocity(), {2.0f, -9.81f * PHYSICS_STEP, -1.0f}, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ColliderAlreadyOnOrSwitchedOnTogether, ReleaseAndFling,
                         ::testing::Bool());

// What counts is the constraint state when the step runs, not when the push is made: the first
// half releases before the step, the second half lets a step pass while still frozen.
TEST(RigidbodyMotion, ImpulseAddedBeforeTheReleaseInTheSameFrameStillFlings) {
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 5.0f, 0.0f});
  body->SetConstraints(RigidbodyConstraints::FreezeAll);
  s.RunFrames(2);
  // Pushed while still frozen. The impulse has to wait for the step, by which time the body is
  // free and gets 3 m/s.
  body->AddForce({3.0f, 0.0f, 0.0f}, ForceMode::Impulse);
  body->SetConstraints(RigidbodyConstraints::None);
  s.RunFrames(1);
  EXPECT_NEAR(body->GetTransform()->Position().x, 3.0f * PHYSICS_STEP, 1e-5f);

  // A push on a body that stays frozen is let go, not saved up for a later release.
  body->SetConstraints(RigidbodyConstraints::FreezeAll);
  body->AddForce({3.0f, 0.0f, 0.0f}, ForceMode::Impulse);
  // The body is frozen during this step, which uses up the waiting push without effect.
  s.RunFrames(1);
  body->SetConstraints(RigidbodyConstraints::None);
  body->SetUseGravity(false);
  const float x = body->GetTransform()->Position().x;
  s.RunFrames(5);
  // A push that had been saved, or the 3 m/s from before the second freeze, would have carried the
  // body 3 · 5/60 = 0.25 m.
  EXPECT_FLOAT_EQ(body->GetTransform()->Position().x, x);
}

TEST(RigidbodyMotion, FlungChildOfAMovedTurnedScaledParentMovesInWorldSpace) {
  test::PhysicsTestScene s;
  engine::GameObject* parent = s.w->CreateGameObject("parent");
  parent->GetTransform()->SetLocalScale(Vector3(2.0f));
  Rigidbody* child = s.Box("child", {0.0f, 0.0f, 0.0f}, parent->GetTransform());
  // Box placed the child in world space; this puts it one unit along the parent's x, which the
  // parent's scale turns into 2 world units.
  child->GetTransform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
  child->SetConstraints(RigidbodyConstraints::FreezeAll);
  child->SetUseGravity(false);
  s.RunFrames(2);

  // The parent moves and turns while the child is frozen: the child goes with it.
  parent->GetTransform()->SetPosition({5.0f, 2.0f, 0.0f});
  parent->GetTransform()->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  s.RunFrames(2);
  const Vector3 start{5.0f, 2.0f, -2.0f};  // local (1, 0, 0) turned to −z, scaled by 2
  ExpectNear(child->GetTransform()->Position(), start, 1e-5f);
  // The body's own position is checked beside the transform's, because the release below starts
  // from where the body believes it is.
  ExpectNear(child->Position(), start, 1e-5f);
  const engine::Quaternion turned = child->GetTransform()->Rotation();

  child->SetConstraints(RigidbodyConstraints::None);
  // VelocityChange leaves mass out: 3 m/s for one second is 3 m.
  child->AddForce({0.0f, 0.0f, 3.0f}, ForceMode::VelocityChange);
  s.RunSeconds(1.0);

  // World +z, whatever the parent's turn and scale; the child's own scale is kept.
  ExpectNear(child->GetTransform()->Position(), start + Vector3(0.0f, 0.0f, 3.0f), 1e-3f);
  // Were the push taken in the parent's space, the turn and scale would send the child 6 units
  // along world x instead.
  ExpectNear(child->Position(), child->GetTransform()->Position(), 1e-4f);
  EXPECT_TRUE(engine::QuaternionsEqual(child->GetTransform()->Rotation(), turned));
  // The world pose is turned into a local one under a parent scaled by 2; that conversion must not
  // leak into the child's own scale.
  ExpectNear(child->GetTransform()->LocalScale(), Vector3(1.0f), 1e-5f);
  ExpectNear(parent->GetTransform()->Position(), {5.0f, 2.0f, 0.0f}, 0.0f);
}

TEST(RigidbodyMotion, NestedFreeBodiesBothEndWhereTheSimulationPutThem) {
  // A free body under another free body: the parent's pose is written first, so the child's
  // world pose is not dragged along by the parent's move afterwards.
  test::PhysicsTestScene s;
  Rigidbody* outer = s.Box("outer", {0.0f, 10.0f, 0.0f});
  // Three metres to the side, so the two boxes never touch and any shared motion could come only
  // from the hierarchy.
  Rigidbody* inner = s.Box("inner", {3.0f, 10.0f, 0.0f}, outer->GetTransform());
  outer->SetUseGravity(false);
  inner->SetUseGravity(false);
  outer->SetVelocity({0.0f, 0.0f, 1.0f});
  inner->SetVelocity({1.0f, 0.0f, 0.0f});
  s.RunSeconds(1.0);
  ExpectNear(outer->GetTransform()->Position(), {0.0f, 10.0f, 1.0f}, 1e-3f);
  // Dragged along by its parent, the inner body would be at z = 1 as well.
  ExpectNear(inner->GetTransform()->Position(), {4.0f, 10.0f, 0.0f}, 1e-3f);

  // A child body at rest (a ragdoll part lying still) stays put while its parent body moves,
  // awake or asleep; grandchildren too.
  inner->SetVelocity(Vector3(0.0f));
  // Two metres above its parent body, clear of contact, and left without a velocity of its own.
  Rigidbody* innermost = s.Box("innermost", {4.0f, 12.0f, 0.0f}, inner->GetTransform());
  innermost->SetUseGravity(false);
  s.RunSeconds(3.0);
  // The case that is easy to lose: a sleeping body does not move in the simulation, yet its local
  // pose must keep changing to cancel its parent's motion. Without that it would drift 3 m along z
  // with the outer one.
  EXPECT_TRUE(inner->IsSleeping());
  ExpectNear(outer->GetTransform()->Position(), {0.0f, 10.0f, 4.0f}, 1e-3f);
  ExpectNear(inner->GetTransform()->Position(), {4.0f, 10.0f, 0.0f}, 1e-3f);
  ExpectNear(inner->Position(), {4.0f, 10.0f, 0.0f}, 1e-3f);
  ExpectNear(innermost->GetTransform()->Position(), {4.0f, 12.0f, 0.0f}, 1e-3f);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float velocity;         // x velocity after one step from a push of 2 along x, mass 2
  float angularVelocity;  // y spin after one step from a torque of 0.5 about y
};

void PrintTo(const ForceCase& c, std::ostream* out) { *out << c.name; }

class RigidbodyForceMode : public ::testing::TestWithParam<ForceCase> {};

// A frame runs first, then the push and the torque act for exactly one step. Gravity and angular
// drag are off so that nothing else changes the two velocities.
TEST_P(RigidbodyForceMode, ScalesByMassInertiaAndStepAsTheModeSays) {
  const ForceCase& c = GetParam();
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", Vector3(0.0f));  // a 0.5 cube: inertia 2/12 · 0.5 per axis
  body->SetMass(2.0f);
  body->SetUseGravity(false);
  body->SetAngularDrag(0.0f);
  s.RunFrames(1);
  body->AddForce({2.0f, 0.0f, 0.0f}, c.mode);
  body->AddTorque({0.0f, 0.5f, 0.0f}, c.mode);
  s.RunFrames(1);
  EXPECT_NEAR(body->Velocity().x, c.velocity, 1e-4f);
  EXPECT_NEAR(body->AngularVelocity().y, c.angularVelocity, 1e-3f);
  // The new velocity already moves the body in the same step, hence velocity times step.
  EXPECT_NEAR(body->GetTransform()->Position().x, c.velocity * PHYSICS_STEP, 1e-5f);
}

// Inertia is 2/12 · 0.5 = 1/12. Force and Impulse divide by mass and inertia: 2/2 = 1 and 0.5 · 12
// = 6. Acceleration and VelocityChange take 2 and 0.5 as they are. Force and Acceleration are also
// multiplied by the step.
INSTANTIATE_TEST_SUITE_P(
    Table, RigidbodyForceMode,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, PHYSICS_STEP, 6.0f * PHYSICS_STEP},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 2.0f * PHYSICS_STEP,
                                0.5f * PHYSICS_STEP},
                      ForceCase{"Impulse", ForceMode::Impulse, 1.0f, 6.0f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 2.0f, 0.5f}),
    [](const ::testing::TestParamInfo<ForceCase>& param) { return param.param.name; });

TEST(RigidbodyMotion, DragTakesItsShareOfTheVelocityEachStep) {
  test::PhysicsTestScene s;
  Rigidbody* slowed = s.Box("slowed", Vector3(0.0f));
  Rigidbody* stopped = s.Box("stopped", {5.0f, 0.0f, 0.0f});
  for (Rigidbody* body : {slowed, stopped}) {
    body->SetUseGravity(false);
    body->SetVelocity({10.0f, 0.0f, 0.0f});
  }
  slowed->SetDrag(3.0f);
  stopped->SetDrag(100.0f);  // more than one step's worth: stops dead
  s.RunFrames(1);
  // The factor is 1 − 3/60 = 0.95, which leaves 9.5 m/s.
  EXPECT_NEAR(slowed->Velocity().x, 10.0f * (1.0f - 3.0f * PHYSICS_STEP), 1e-3f);
  // Here 100/60 is above 1. Without a lower limit of zero the factor would be −0.67 and throw the
  // body backwards at about 6.7 m/s.
  EXPECT_EQ(stopped->Velocity().x, 0.0f);
}

struct ConstraintCase {
  const char* name;
  RigidbodyConstraints constraints;
  // Whether the axis is expected to stay free, the opposite of the frozen flags in `constraints`.
  bool moves[3];  // x, y, z
  bool turns[3];
};

void PrintTo(const ConstraintCase& c, std::ostream* out) { *out << c.name; }

class RigidbodyConstraintAxes : public ::testing::TestWithParam<ConstraintCase> {};

// Pushes and turns the body about all three axes at once, so each row shows both that the frozen
// axes hold and that the others are not held with them.
TEST_P(RigidbodyConstraintAxes, HoldOnlyTheFrozenAxes) {
  const ConstraintCase& c = GetParam();
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", {0.0f, 0.0f, 0.0f});
  body->SetUseGravity(false);
  body->SetAngularDrag(0.0f);
  body->SetConstraints(c.constraints);
  s.RunFrames(1);
  // Set directly as 1 m/s per axis: 30 steps of 1/60 s carry a free axis 0.5 m.
  body->AddForce({1.0f, 1.0f, 1.0f}, ForceMode::VelocityChange);
  body->AddTorque({1.0f, 2.0f, 3.0f}, ForceMode::VelocityChange);
  s.RunFrames(30);

  const Vector3 p = body->GetTransform()->Position();
  const Vector3 w = body->AngularVelocity();
  for (int axis = 0; axis < 3; ++axis) {
    if (c.moves[axis]) {
      EXPECT_NEAR(p[axis], 0.5f, 1e-3f) << "axis " << axis;
    } else {
      // Frozen axes are compared exactly, since even a tiny drift would add up over a long hold.
      EXPECT_EQ(p[axis], 0.0f) << "axis " << axis;
    }
    if (c.turns[axis]) {
      // The free spins start at 1, 2 and 3 rad/s; the loose bound asks only that they are still
      // there.
      EXPECT_GT(std::abs(w[axis]), 0.5f) << "axis " << axis;
    } else {
      EXPECT_EQ(w[axis], 0.0f) << "axis " << axis;
    }
  }
}

// The flags combine as bits: `|` joins a rotation lock to a position lock, and `& ~` takes one
// axis out of FreezeAll. The mixed rows catch a mix-up between position and rotation bits or
// between axes.
INSTANTIATE_TEST_SUITE_P(
    Table, RigidbodyConstraintAxes,
    ::testing::Values(
        ConstraintCase{"None", RigidbodyConstraints::None, {true, true, true}, {true, true, true}},
        ConstraintCase{"PositionX", RigidbodyConstraints::FreezePositionX, {false, true, true},
                       {true, true, true}},
        ConstraintCase{"PositionY", RigidbodyConstraints::FreezePositionY, {true, false, true},
                       {true, true, true}},
        ConstraintCase{"PositionZ", RigidbodyConstraints::FreezePositionZ, {true, true, false},
                       {true, true, true}},
        ConstraintCase{"Position", RigidbodyConstraints::FreezePosition, {false, false, false},
                       {true, true, true}},
        ConstraintCase{"RotationX", RigidbodyConstraints::FreezeRotationX, {true, true, true},
                       {false, true, true}},
        ConstraintCase{"RotationYAndPositionZ",
                       RigidbodyConstraints::FreezeRotationY |
                           RigidbodyConstraints::FreezePositionZ,
                       {true, true, false},
                       {true, false, true}},
        ConstraintCase{"Rotation", RigidbodyConstraints::FreezeRotation, {true, true, true},
                       {false, false, false}},
        ConstraintCase{"AllButRotationZ",
                       RigidbodyConstraints::FreezeAll & ~RigidbodyConstraints::FreezeRotationZ,
                       {false, false, false},
                       {false, false, true}},
        ConstraintCase{"All", RigidbodyConstraints::FreezeAll, {false, false, false},
                       {false, false, false}}),
    [](const ::testing::TestParamInfo<ConstraintCase>& param) { return param.param.name; });

}  // namespace
