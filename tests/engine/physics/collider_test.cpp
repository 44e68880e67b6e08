// Collider shapes and ownership: sizes under scale and parents (seen through ray casts),
// compound bodies, colliders switching between static and a body, taking colliders out, and
// shapes that change size at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "common/log_capture.h"
#include "engine/bounds.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_test_scene.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::GameObject;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;
using Scene = test::PhysicsTestScene;

// Small scenes are built in a PhysicsTestScene, stepped for some frames or seconds, and then
// judged by ray casts, resting heights and which body a collider reports. Two suites run from
// tables: one builds static shapes and probes them with a ray straight down, the other waits for a
// body to fall asleep and then takes its support away. The single tests cover compound bodies, an
// offset centre of mass, a collider gaining and losing its body, resizing while simulated, and
// refused values. Expected heights come from half sizes times scale, measured from a floor whose
// top is at y 0.
struct ShapeCase {
  const char* name;
  std::function<void(test::PhysicsTestScene&)> build;
  // The ray's place is picked so that a wrong size or turn would miss or meet another height,
  // which is why some cases aim close to an edge.
  float rayX;
  float rayZ;
  float expectedTop;  // y where a ray straight down first meets the shape
};

// GoogleTest finds this by argument type and prints the case's name in failures, since it has no
// readable form for the struct itself.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class StaticColliderShape : public ::testing::TestWithParam<ShapeCase> {};

// No frame is run between building and casting, so the ray must already see the new collider with
// its scale and its parent's pose. Starting at y 20 with a unit direction makes the distance 20
// minus the top.
TEST_P(StaticColliderShape, HasItsScaledSizeAndPlace) {
  const ShapeCase& c = GetParam();
  test::PhysicsTestScene s;
  c.build(s);
  RaycastHit hit;
  ASSERT_TRUE(s.Physics().Raycast({c.rayX, 20.0f, c.rayZ}, {0.0f, -1.0f, 0.0f}, 100.0f, hit));
  EXPECT_NEAR(hit.point.y, c.expectedTop, 2e-3f);
  EXPECT_NEAR(hit.distance, 20.0f - c.expectedTop, 2e-3f);
  EXPECT_NEAR(engine::Magnitude(hit.normal), 1.0f, 1e-4f);
  // Loose enough for the rounded cap: at x 0.9 its normal is (0.15, 0.2) / 0.25, so y is 0.8. The
  // other cases are hit on a flat top or a pole, where y is 1.
  EXPECT_GT(hit.normal.y, 0.75f);
  EXPECT_FALSE(hit.rigidbody);
  ASSERT_TRUE(hit.collider);
  EXPECT_EQ(hit.collider->GetGameObject()->Name(), "shape");
}

// The shape test checks the hit object's name, so a case has to put its collider on an object made
// here; helper parents carry another name.
GameObject* Shape(test::PhysicsTestScene& s, engine::Transform* parent = nullptr) {
  return s.w->CreateGameObject("shape", parent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaticColliderShape,
    ::testing::Values(
        ShapeCase{"UnitBox", [](Scene& s) { Shape(s)->AddComponent<BoxCollider>(); }, 0.0f, 0.0f,
                  0.5f},
        ShapeCase{"OffsetBoxScaledTwice",
                  [](Scene& s) {
                    GameObject* o = Shape(s);
                    o->GetTransform()->SetLocalScale(Vector3(2.0f));
                    auto* box = o->AddComponent<BoxCollider>();
                    box->SetCenter({0.0f, 1.0f, 0.0f});
                    // The scale applies to centre and size alike: the centre goes to 1 × 2 = 2 and
                    // the half height to 1 × 2 = 2, so the top is at 4.
                    box->SetSize({1.0f, 2.0f, 1.0f});
                  },
                  0.0f, 0.0f, 4.0f},
        ShapeCase{"BoxFromBoundsUnderScaledParent",
                  [](Scene& s) {
                    GameObject* parent = s.w->CreateGameObject("parent");
                    parent->GetTransform()->SetLocalScale(Vector3(3.0f));
                    // The second value of the bounds is a half size: under the parent's scale of 3
                    // the box is centred at y 1.5 and reaches 1.5 each way, so its top is at 3.
                    // The ray at x 1.4 is just inside that edge.
                    Shape(s, parent->GetTransform())
                        ->AddComponent<BoxCollider>()
                        ->SetFromBounds(engine::Bounds{{0.0f, 0.5f, 0.0f}, Vector3(0.5f)});
                  },
                  1.4f, 0.0f, 3.0f},
        ShapeCase{"SphereTakesTheLargestScale",
                  [](Scene& s) {
                    GameObject* o = Shape(s);
                    // A sphere cannot stretch, so the default radius 0.5 takes the largest axis:
                    // 0.5 × 3 = 1.5. Using x or z would give 0.5.
                    o->GetTransform()->SetLocalScale({1.0f, 3.0f, 1.0f});
                    o->AddComponent<SphereCollider>();
                  },
                  0.0f, 0.0f, 1.5f},
        ShapeCase{"UprightCapsuleScaled",
                  [](Scene& s) {
                    GameObject* o = Shape(s);
                    o->GetTransform()->SetLocalScale(Vector3(2.0f));
                    // The top follows from the height, which includes the caps: the default 2
                    // scaled by 2 is 4, half of it above the origin. The radius does not change
                    // it.
                    o->AddComponent<CapsuleCollider>()->SetRadius(0.25f);
                  },
                  0.0f, 0.0f, 2.0f},
        ShapeCase{"CapsuleAlongXMetAtItsCap",
                  [](Scene& s) {
                    auto* capsule = Shape(s)->AddComponent<CapsuleCollider>();
                    capsule->SetRadius(0.25f);
                    capsule->SetDirection(engine::CapsuleDirection::X);
                  },
                  0.9f, 0.0f, 0.2f},  // cap centre at x 0.75: sqrt(0.25² − 0.15²)
        ShapeCase{"ChildOfATurnedParent",
                  [](Scene& s) {
                    GameObject* parent = s.w->CreateGameObject("parent");
                    parent->GetTransform()->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
                    GameObject* o = Shape(s, parent->GetTransform());
                    o->GetTransform()->SetLocalPosition({2.0f, 0.0f, 0.0f});
                    // The parent's turn carries the child to z −2, where the box spans z −2.5 to
                    // −1.5. Without the turn of the box itself it would reach only 0.1 either side
                    // of −2, and the ray at −2.45 would miss.
                    o->AddComponent<BoxCollider>()->SetSize({1.0f, 1.0f, 0.2f});
                  },
                  0.0f, -2.45f, 0.5f}),  // local x (1 wide) turned onto world −z
    [](const ::testing::TestParamInfo<ShapeCase>& param) { return param.param.name; });

TEST(Collider, RaycastFindsTheChildColliderOfABodyAndHonoursLayers) {
  test::PhysicsTestScene s;
  GameObject* root = s.w->CreateGameObject("root");
  root->GetTransform()->SetPosition({0.0f, 5.0f, 0.0f});
  auto* body = root->AddComponent<Rigidbody>();
  // Holds the body at y 5 against gravity during the frame below, so the sphere's top stays at
  // 5.5.
  body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  root->AddComponent<BoxCollider>();
  GameObject* arm = s.w->CreateGameObject("arm", root->GetTransform());
  arm->GetTransform()->SetLocalPosition({3.0f, 0.0f, 0.0f});
  arm->SetLayer(4);
  arm->AddComponent<SphereCollider>();
  s.RunFrames(1);

  RaycastHit hit;
  // The direction has length 2 on purpose: a ray need not be given a unit vector, and the hit
  // point is still at y 5.5.
  ASSERT_TRUE(s.Physics().Raycast({3.0f, 10.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, 50.0f, hit));
  // The hit names the child's own collider but the body of the root, two different objects.
  EXPECT_EQ(hit.collider.Get(), arm->GetComponent<SphereCollider>());
  EXPECT_EQ(hit.rigidbody.Get(), body);
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  EXPECT_EQ(arm->GetComponent<SphereCollider>()->AttachedRigidbody().Get(), body);

  // The mask has every bit but that of layer 4, the arm's layer. The root's box ends at x 0.5, so
  // nothing else lies under this ray.
  EXPECT_FALSE(s.Physics().Raycast({3.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 50.0f, hit,
                                   ~(1u << 4)));
  EXPECT_FALSE(s.Physics().Raycast({3.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 4.0f, hit))
      << "the sphere is 4.5 away";
  // As a trigger the sphere is passed over by rays, while the root's box on the same body can
  // still be hit.
  arm->GetComponent<SphereCollider>()->SetIsTrigger(true);
  EXPECT_FALSE(s.Physics().Raycast({3.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 50.0f, hit));
  EXPECT_TRUE(s.Physics().Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 50.0f, hit));
  EXPECT_EQ(hit.collider.Get(), root->GetComponent<BoxCollider>());

  test::LogCapture log;
  // A zero direction and a NaN origin both count as a miss, with one warning apiece.
  EXPECT_FALSE(s.Physics().Raycast({0.0f, 10.0f, 0.0f}, Vector3(0.0f), 50.0f, hit));
  EXPECT_FALSE(s.Physics().Raycast({NAN, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 50.0f, hit));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[PhysicsWorld] Raycast"), 2);
}

TEST(Collider, ChildCollidersShapeTheBodyTheyBelongTo) {
  // An L of two boxes on one body: it lands on the lower of its two parts, tipping over
  // towards the heavier side would need them to be separate; here they stay one rigid piece.
  test::PhysicsTestScene s;
  s.Floor();
  GameObject* root = s.w->CreateGameObject("root");
  root->GetTransform()->SetPosition({0.0f, 2.0f, 0.0f});
  auto* body = root->AddComponent<Rigidbody>();
  // Keeps the piece upright, so the resting height depends on the lowest collider alone.
  body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  GameObject* foot = s.w->CreateGameObject("foot", root->GetTransform());
  foot->GetTransform()->SetLocalPosition({0.0f, -1.0f, 0.0f});
  foot->GetTransform()->SetLocalScale({2.0f, 0.5f, 2.0f});
  foot->AddComponent<BoxCollider>();  // 2 × 0.5 × 2, bottom 1.25 below the root
  GameObject* head = s.w->CreateGameObject("head", root->GetTransform());
  // A sphere of radius 0.5 at the root's origin ends 0.5 below it, well above the foot's bottom at
  // 1.25, so the foot lands first.
  head->AddComponent<SphereCollider>();

  s.RunSeconds(2.0);
  EXPECT_NEAR(root->GetTransform()->Position().y, 1.25f, 5e-3f);
  EXPECT_NEAR(foot->GetTransform()->Position().y, 0.25f, 5e-3f);
  EXPECT_EQ(head->GetComponent<SphereCollider>()->AttachedRigidbody().Get(), body);
}

TEST(Collider, BodyOfOneOffsetColliderTurnsAboutTheColliderCentre) {
  test::PhysicsTestScene s;
  Rigidbody* body = s.Box("body", Vector3(0.0f));
  body->GetComponent<BoxCollider>()->SetCenter({0.0f, 1.0f, 0.0f});
  // With neither gravity nor drag, a speed of PI held for one second gives the half turn that the
  // checks below expect.
  body->SetUseGravity(false);
  body->SetAngularDrag(0.0f);
  s.RunFrames(1);
  body->SetAngularVelocity({0.0f, 0.0f, engine::PI});  // half a turn per second
  s.RunSeconds(1.0);

  // The centre of mass is the box's centre: it stays put while the object's origin swings
  // round it, from below it to above it.
  engine::Transform* t = body->GetTransform();
  const Vector3 centre = t->TransformPoint({0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 1.0f, 1e-3f);
  // The sideways tolerance is wider because a small angle error e moves the origin by about e
  // sideways but by only e²/2 in height: 0.02 against 0.0002.
  EXPECT_NEAR(t->Position().x, 0.0f, 2e-2f);
  EXPECT_NEAR(t->Position().y, 2.0f, 1e-3f);
  // The body's position is the object's origin, at y 2, and not its centre of mass at y 1.
  EXPECT_NEAR(body->Position().y, t->Position().y, 1e-5f);

  RaycastHit hit;
  ASSERT_TRUE(s.Physics().Raycast({0.0f, 1.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 10.0f, hit));
  EXPECT_NEAR(hit.point.z, -0.25f, 2e-3f);
  EXPECT_EQ(hit.rigidbody.Get(), body);
}

TEST(Collider, JoinsABodyAddedLaterAndTurnsStaticWhenTheBodyGoes) {
  test::PhysicsTestScene s;
  s.Floor();
  GameObject* block = s.w->CreateGameObject("block");
  block->GetTransform()->SetPosition({0.0f, 2.0f, 0.0f});
  auto* collider = block->AddComponent<BoxCollider>();
  s.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(block->GetTransform()->Position().y, 2.0f) << "static: stays in the air";
  EXPECT_FALSE(collider->AttachedRigidbody());

  auto* body = block->AddComponent<Rigidbody>();
  // The link is there as soon as the component is added, before another frame runs.
  EXPECT_EQ(collider->AttachedRigidbody().Get(), body);
  s.RunSeconds(2.0);
  EXPECT_NEAR(block->GetTransform()->Position().y, 0.5f, 5e-3f);

  // Without its body the block is a static box again: another box lands on top of it.
  s.w->DestroyImmediate(body);
  EXPECT_FALSE(collider->AttachedRigidbody());
  Rigidbody* dropped = s.Box("dropped", {0.0f, 3.0f, 0.0f});
  s.RunSeconds(2.0);
  // The block's top is at 0.5 + 0.5 = 1, and the dropped box has a half height of 0.25.
  EXPECT_NEAR(dropped->GetTransform()->Position().y, 1.25f, 5e-3f);
  EXPECT_NEAR(block->GetTransform()->Position().y, 0.5f, 5e-3f);
}

// Ways to take the floor (or the body's own collider) out from under a resting body.
struct RemovalCase {
  const char* name;
  std::function<void(test::PhysicsTestScene&, GameObject* floor, Rigidbody* box)> remove;
};

void PrintTo(const RemovalCase& c, std::ostream* out) { *out << c.name; }

class ColliderRemoval : public ::testing::TestWithParam<RemovalCase> {};

// A sleeping body is not moved by the solver, so unless the removal wakes it, it would hang at
// 0.25 with nothing under it.
TEST_P(ColliderRemoval, LetsASleepingBodyFallThrough) {
  test::PhysicsTestScene s;
  GameObject* floor = s.Floor();
  Rigidbody* box = s.Box("box", {0.0f, 1.0f, 0.0f});
  ASSERT_TRUE(s.w.driver->RunUntil([box] { return box->IsSleeping(); }, 600));
  const float rest = box->GetTransform()->Position().y;
  EXPECT_NEAR(rest, 0.25f, 5e-3f);

  GetParam().remove(s, floor, box);
  s.RunSeconds(1.0);
  // Free fall at 9.81 covers about 4.9 in a second, so −2 leaves room for a removal that takes
  // effect a little late.
  EXPECT_LT(box->GetTransform()->Position().y, -2.0f);
  EXPECT_FALSE(box->IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColliderRemoval,
    ::testing::Values(
        RemovalCase{"FloorColliderDisabled",
                    [](Scene&, GameObject* floor, Rigidbody*) {
                      floor->GetComponent<BoxCollider>()->SetEnabled(false);
                    }},
        RemovalCase{"FloorHidden", [](Scene&, GameObject* floor, Rigidbody*) { floor->SetActive(false); }},
        RemovalCase{"FloorDestroyed",
                    [](Scene& s, GameObject* floor, Rigidbody*) { s.w->Destroy(floor); }},
        RemovalCase{"FloorColliderDestroyed",
                    [](Scene& s, GameObject* floor, Rigidbody*) {
                      s.w->Destroy(floor->GetComponent<BoxCollider>());
                    }},
        RemovalCase{"FloorTurnedTrigger",
                    [](Scene&, GameObject* floor, Rigidbody*) {
                      floor->GetComponent<BoxCollider>()->SetIsTrigger(true);
                    }},
        RemovalCase{"OwnColliderDisabled",
                    [](Scene&, GameObject*, Rigidbody* box) {
                      // Here the floor stays whole: a body left without a shape must still be
                      // simulated and fall past it.
                      box->GetComponent<BoxCollider>()->SetEnabled(false);
                    }}),
    [](const ::testing::TestParamInfo<RemovalCase>& param) { return param.param.name; });

TEST(Collider, ShapeFollowsScaleAndSizeChangesAtRunTime) {
  test::PhysicsTestScene s;
  s.Floor();
  Rigidbody* box = s.Box("box", {0.0f, 0.25f, 0.0f});
  s.RunSeconds(0.5);
  EXPECT_NEAR(box->GetTransform()->Position().y, 0.25f, 5e-3f);

  // The half height grows from 0.25 to 0.5 about the same centre, so the box starts 0.25 deep in
  // the floor.
  box->GetTransform()->SetLocalScale(Vector3(2.0f));
  s.RunSeconds(1.5);
  EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 5e-3f) << "grown: pushed out of the floor";

  // Size and scale multiply: 1 × 2 gives a half height of 1.
  box->GetComponent<BoxCollider>()->SetSize(Vector3(1.0f));
  s.RunSeconds(1.5);
  EXPECT_NEAR(box->GetTransform()->Position().y, 1.0f, 5e-3f);

  // Shrinking to nothing, a frame at a time, as fragments do when they vanish.
  for (int frame = 0; frame <= 30; ++frame) {
    // Runs from 2 at frame 0 through 1 at frame 15 to exactly 0 at frame 30, so the last step
    // simulates a shape with no extent.
    box->GetTransform()->SetLocalScale(Vector3(2.0f * (1.0f - static_cast<float>(frame) / 30.0f)));
    s.RunFrames(1);
  }
  s.RunSeconds(1.0);
  const Vector3 p = box->GetTransform()->Position();
  // A zero size can turn into a division by zero in the mass or contact maths; a NaN in x or z
  // would slip past the height check below.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_NEAR(p.y, 0.0f, 0.01f) << "a speck resting on the floor";
}

TEST(Collider, BadDimensionsAreRefusedWithAWarning) {
  test::PhysicsTestScene s;
  GameObject* o = s.w->CreateGameObject("o");
  auto* box = o->AddComponent<BoxCollider>();
  auto* sphere = o->AddComponent<SphereCollider>();
  auto* capsule = o->AddComponent<CapsuleCollider>();
  test::LogCapture log;
  box->SetSize({1.0f, -1.0f, 1.0f});
  box->SetCenter({INFINITY, 0.0f, 0.0f});
  sphere->SetRadius(-0.5f);
  capsule->SetHeight(NAN);
  capsule->SetDirection(static_cast<engine::CapsuleDirection>(7));
  // Five bad values, five warnings, each naming the object.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "'o'"), 5);
  // The refused setters leave the defaults in place, the same ones the shape table builds on: size
  // 1, radius 0.5, height 2 along Y.
  EXPECT_EQ(box->Size(), Vector3(1.0f));
  EXPECT_EQ(box->Center(), Vector3(0.0f));
  EXPECT_EQ(sphere->Radius(), 0.5f);
  EXPECT_EQ(capsule->Height(), 2.0f);
  EXPECT_EQ(capsule->Direction(), engine::CapsuleDirection::Y);
}

}  // namespace
