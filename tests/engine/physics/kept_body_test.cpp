// Bodies and colliders out of the simulation keep their Bullet objects: shown again they move,
// collide and rest exactly as new ones made at that moment, and whatever is destroyed while
// out (body, collider, object, the whole world) takes what it kept with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_test_scene.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;
using Scene = test::PhysicsTestScene;

// Where the object of a case is shown (or made) and what it hits there: a box resting on the
// floor right below, half under it.
const Vector3 SHOWN_AT{0.2f, 1.5f, 0.1f};
const Quaternion SHOWN_TURN = engine::Euler(10.0f, 25.0f, -5.0f);

struct KeepCase {
  const char* name;
  /// Makes the object of the case at a pose.
  std::function<GameObject*(Scene&, Vector3, Quaternion)> make;
  /// Takes it out of the simulation, and puts it back.
  std::function<void(GameObject&, bool)> show;
  /// Done to it while it is out, and to a new one before its first step.
  std::function<void(GameObject&)> change;
  /// Done to it in every frame after it is shown.
  std::function<void(GameObject&, int)> drive;
};

void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }

GameObject* Subject(Scene& s, Vector3 at, Quaternion turn) {
  GameObject* o = s.w->CreateGameObject("subject");
  o->GetTransform()->SetPositionAndRotation(at, turn);
  return o;
}

GameObject* FreeBox(Scene& s, Vector3 at, Quaternion turn) {
  GameObject* o = Subject(s, at, turn);
  o->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
  o->AddComponent<Rigidbody>();
  return o;
}

void Hide(GameObject& o, bool shown) { o.SetActive(shown); }

struct Trace {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  std::vector<Vector3> velocities;
};

class KeptBody : public ::testing::TestWithParam<KeepCase> {
 protected:
  // A floor and the box the subject meets; with `kept` the subject lives first somewhere far
  // from both (thrown, landing on the floor, asleep there), then is taken out, changed and
  // shown again; else a new one is made in its place at that frame. Then the subject and the
  // box are traced.
  static Trace Run(bool kept) {
    const KeepCase& c = GetParam();
    Scene s;
    s.Floor();
    Rigidbody* target = s.Box("target", {0.0f, 0.25f, 0.0f});
    GameObject* subject = kept ? c.make(s, {6.0f, 0.6f, -4.0f}, Quaternion(1.0f, 0.0f, 0.0f, 0.0f))
                               : nullptr;
    if (subject != nullptr) {
      if (auto* body = subject->GetComponent<Rigidbody>()) body->SetVelocity({1.0f, 2.0f, 0.5f});
    }
    // Long enough for a body to come to rest and fall asleep: it must wake as a new one.
    s.RunFrames(240);
    if (kept) {
      c.show(*subject, false);
      subject->GetTransform()->SetPositionAndRotation(SHOWN_AT, SHOWN_TURN);
      if (c.change) c.change(*subject);
    }
    s.RunFrames(10);
    if (kept) {
      c.show(*subject, true);
    } else {
      subject = c.make(s, SHOWN_AT, SHOWN_TURN);
      if (c.change) c.change(*subject);
    }
    Trace trace;
    for (int frame = 0; frame < 120; ++frame) {
      if (c.drive) c.drive(*subject, frame);
      s.RunFrames(1);
      for (const engine::Transform* t : {subject->GetTransform(), target->GetTransform()}) {
        trace.positions.push_back(t->Position());
        trace.rotations.push_back(t->Rotation());
      }
      trace.velocities.push_back(target->Velocity());
    }
    EXPECT_EQ(s.Physics().KeptObjectCount(), 0u) << "nothing waits once the subject is back";
    return trace;
  }
};

TEST_P(KeptBody, ShownAgainMovesAndCollidesAsANewOne) {
  const Trace fresh = Run(false);
  const Trace kept = Run(true);
  // The same Bullet state step for step: bit for bit, not near.
  ASSERT_EQ(kept.positions.size(), fresh.positions.size());
  for (std::size_t i = 0; i < fresh.positions.size(); ++i) {
    ASSERT_EQ(kept.positions[i], fresh.positions[i]) << "frame " << i / 2 << ", body " << i % 2;
    ASSERT_EQ(kept.rotations[i], fresh.rotations[i]) << "frame " << i / 2 << ", body " << i % 2;
  }
  for (std::size_t i = 0; i < fresh.velocities.size(); ++i) {
    ASSERT_EQ(kept.velocities[i], fresh.velocities[i]) << "frame " << i;
  }
  // The case is worth its name: the subject reached the target and moved it.
  EXPECT_TRUE(std::any_of(fresh.velocities.begin(), fresh.velocities.end(),
                          [](Vector3 v) { return engine::Magnitude(v) > 0.02f; }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptBody,
    ::testing::Values(
        KeepCase{"FreeBodyHidden", FreeBox, Hide, nullptr, nullptr},
        KeepCase{"FreeBodyDisabled", FreeBox,
                 [](GameObject& o, bool shown) {
                   // Taken out with its collider, so it comes back from rest as well.
                   o.GetComponent<Rigidbody>()->SetEnabled(shown);
                   o.GetComponent<BoxCollider>()->SetEnabled(shown);
                   if (!shown) o.GetComponent<Rigidbody>()->SetVelocity(Vector3(0.0f));
                 },
                 nullptr, nullptr},
        KeepCase{"FreeBodyResizedWhileHidden", FreeBox, Hide,
                 [](GameObject& o) { o.GetComponent<BoxCollider>()->SetSize({0.8f, 0.3f, 0.6f}); },
                 nullptr},
        KeepCase{"CompoundBodyHidden",
                 [](Scene& s, Vector3 at, Quaternion turn) {
                   GameObject* o = FreeBox(s, at, turn);
                   GameObject* part = s.w->CreateGameObject("part", o->GetTransform());
                   part->GetTransform()->SetLocalPosition({0.3f, 0.2f, 0.0f});
                   part->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
                   return o;
                 },
                 Hide, nullptr, nullptr},
        KeepCase{"KinematicBodyHiddenThenDriven",
                 [](Scene& s, Vector3 at, Quaternion turn) {
                   GameObject* o = FreeBox(s, at, turn);
                   o->GetComponent<Rigidbody>()->SetConstraints(
                       engine::RigidbodyConstraints::FreezeAll);
                   return o;
                 },
                 Hide, nullptr,
                 [](GameObject& o, int frame) {
                   // Down onto the target, then sideways.
                   const float down = static_cast<float>(std::min(frame, 40));
                   const float along = static_cast<float>(std::max(frame - 40, 0));
                   o.GetTransform()->SetPosition(SHOWN_AT +
                                                 Vector3(0.02f * along, -0.03f * down, 0.0f));
                 }},
        KeepCase{"StaticColliderHidden",
                 [](Scene& s, Vector3 at, Quaternion turn) {
                   GameObject* o = Subject(s, at, turn);
                   o->AddComponent<BoxCollider>()->SetSize({1.0f, 0.2f, 1.0f});
                   return o;
                 },
                 Hide, nullptr,
                 [](GameObject& o, int frame) {
                   // A lid lowered onto the target, pressing it into the floor.
                   const float step = static_cast<float>(std::min(frame, 60));
                   o.GetTransform()->SetPosition(SHOWN_AT - Vector3(0.0f, 0.02f * step, 0.0f));
                 }}),
    [](const ::testing::TestParamInfo<KeepCase>& param) { return param.param.name; });

struct GoneCase {
  const char* name;
  /// Destroys something of the hidden object (a body with a child collider).
  std::function<void(Scene&, GameObject& object, GameObject& part)> destroy;
  std::size_t keptAfter;  // bodies still kept once the destruction is through
  float restHeight;       // of the body's object on the floor when shown again, if it is left
};

void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class DestroyedWhileOut : public ::testing::TestWithParam<GoneCase> {};

TEST_P(DestroyedWhileOut, FreesWhatWasKept) {
  Scene s;
  s.Floor();
  Rigidbody* body = s.Box("body", {0.0f, 1.0f, 0.0f});
  GameObject* part = s.w->CreateGameObject("part", body->GetTransform());
  part->GetTransform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
  part->AddComponent<engine::SphereCollider>();
  // A static collider hidden as well: its own body is kept too.
  GameObject* wall = s.w->CreateGameObject("wall");
  wall->GetTransform()->SetPosition({5.0f, 0.5f, 0.0f});
  wall->AddComponent<BoxCollider>();
  s.RunFrames(5);
  ASSERT_EQ(s.Physics().SimulatedObjectCount(), 3u);
  body->GetGameObject()->SetActive(false);
  wall->SetActive(false);
  s.RunFrames(1);
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 1u) << "the floor";
  EXPECT_EQ(s.Physics().KeptObjectCount(), 2u) << "the body and the wall's static body";

  const engine::Ref<GameObject> object(body->GetGameObject());
  GetParam().destroy(s, *body->GetGameObject(), *part);
  s.w->DestroyImmediate(wall);
  s.RunFrames(1);
  EXPECT_EQ(s.Physics().KeptObjectCount(), GetParam().keptAfter);
  if (GameObject* left = object.Get()) {
    // Whatever is left comes back whole and falls onto the floor.
    left->SetActive(true);
    s.RunSeconds(1.5);
    EXPECT_EQ(s.Physics().KeptObjectCount(), 0u);
    if (auto* rest = left->GetComponent<Rigidbody>()) {
      EXPECT_TRUE(rest->IsSimulated());
      EXPECT_NEAR(left->GetTransform()->Position().y, GetParam().restHeight, 5e-3f);
    }
  }
  EXPECT_TRUE(s.w->Validate());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DestroyedWhileOut,
    ::testing::Values(
        GoneCase{"Object", [](Scene& s, GameObject& o, GameObject&) { s.w->DestroyImmediate(&o); },
                 0, 0.0f},
        GoneCase{"ObjectAtTheEndOfTheFrame",
                 [](Scene& s, GameObject& o, GameObject&) { s.w->Destroy(&o); }, 0, 0.0f},
        GoneCase{"Body",
                 [](Scene& s, GameObject& o, GameObject&) {
                   s.w->DestroyImmediate(o.GetComponent<Rigidbody>());
                 },
                 0, 0.0f},
        GoneCase{"ChildCollider",
                 [](Scene& s, GameObject&, GameObject& part) {
                   // The body comes back without it: nothing may point at its shape then.
                   s.w->DestroyImmediate(&part);
                 },
                 1, 0.25f},
        GoneCase{"OwnCollider",
                 [](Scene& s, GameObject& o, GameObject&) {
                   // Left with its child's sphere, on which it comes to rest.
                   s.w->DestroyImmediate(o.GetComponent<BoxCollider>());
                 },
                 1, 0.0f}),
    [](const ::testing::TestParamInfo<GoneCase>& param) { return param.param.name; });

TEST(KeptBody, KeptRecordsServeNewComponentsWhenNoSlotIsFree) {
  // A box and a static slab are hidden; a sphere body and a static ball are made while no slot
  // is free, taking what the hidden ones kept; then those are shown again. All four must be
  // whole: their own shapes, their own places.
  Scene s;
  s.Floor();
  Rigidbody* box = s.Box("box", {-3.0f, 0.25f, 0.0f});
  GameObject* slab = s.w->CreateGameObject("slab");
  slab->GetTransform()->SetPosition({3.0f, 0.5f, 0.0f});
  slab->AddComponent<BoxCollider>()->SetSize({1.0f, 1.0f, 1.0f});
  s.RunFrames(2);
  box->GetGameObject()->SetActive(false);
  slab->SetActive(false);
  s.RunFrames(1);
  ASSERT_EQ(s.Physics().KeptObjectCount(), 2u);

  GameObject* ball = s.w->CreateGameObject("ball");
  ball->GetTransform()->SetPosition({0.0f, 2.0f, 0.0f});
  ball->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  ball->AddComponent<Rigidbody>();
  GameObject* knob = s.w->CreateGameObject("knob");
  knob->GetTransform()->SetPosition({0.0f, 0.2f, 3.0f});
  knob->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
  s.RunFrames(1);
  EXPECT_EQ(s.Physics().KeptObjectCount(), 0u) << "both taken by the new ones";

  box->GetGameObject()->SetActive(true);
  slab->SetActive(true);
  s.RunSeconds(1.5);
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 5u);
  EXPECT_TRUE(box->IsSimulated());
  EXPECT_NEAR(box->GetTransform()->Position().y, 0.25f, 5e-3f);
  EXPECT_NEAR(ball->GetTransform()->Position().y, 0.3f, 5e-3f);
  const Rigidbody* ballBody = ball->GetComponent<Rigidbody>();
  struct Top {
    Vector3 above;
    float y;
    const char* name;
    const Rigidbody* body;  // the hit's body: none for the static ones
  };
  for (const Top& top : {Top{{3.0f, 5.0f, 0.0f}, 1.0f, "slab", nullptr},
                         Top{{0.0f, 5.0f, 3.0f}, 0.4f, "knob", nullptr},
                         Top{{-3.0f, 5.0f, 0.0f}, 0.5f, "box", box},
                         Top{{0.0f, 5.0f, 0.0f}, 0.6f, "ball", ballBody}}) {
    engine::RaycastHit hit;
    ASSERT_TRUE(s.Physics().Raycast(top.above, {0.0f, -1.0f, 0.0f}, 10.0f, hit)) << top.name;
    EXPECT_NEAR(hit.point.y, top.y, 2e-3f) << top.name;
    ASSERT_TRUE(hit.collider);
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), top.name);
    EXPECT_EQ(hit.rigidbody.Get(), top.body) << top.name;
  }
  EXPECT_TRUE(s.w->Validate());
}

TEST(KeptBody, WorldGoesAwayWithBodiesKept) {
  // Left to the scene's teardown: hidden bodies and colliders, and a body hidden twice over
  // (its object and then its parent).
  Scene s;
  Rigidbody* a = s.Box("a", {0.0f, 1.0f, 0.0f});
  Rigidbody* b = s.Box("b", {0.0f, 2.0f, 0.0f}, a->GetTransform());
  s.RunFrames(2);
  b->GetGameObject()->SetActive(false);
  a->GetGameObject()->SetActive(false);
  s.RunFrames(1);
  EXPECT_EQ(s.Physics().KeptObjectCount(), 2u);
  EXPECT_EQ(s.Physics().SimulatedObjectCount(), 0u);
}

}  // namespace
