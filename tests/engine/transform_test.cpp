// Transforms: world poses through the hierarchy, the cached pose following every change, and
// hierarchy edits with their effect on the active state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "common/log_capture.h"
#include "common/recording_behaviour.h"
#include "common/test_world.h"

namespace {

using engine::Vector3;

// Builds small hierarchies in a test world and checks the poses, lookups and active states that
// result from editing them. GoogleTest makes a new fixture for each test, so objects and journal
// entries do not carry over. Expected positions are worked out by hand and compared per component
// within 1e-5, because rotations built from angles are not exact in floating point. Several tests
// read a pose before changing an ancestor, so that a stale cached value would be caught. Callback
// order is checked through the journal that recording behaviours write to.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

struct TransformTest : ::testing::Test {
  test::Journal journal;  // outlives the world, whose shutdown still writes to it
  // Members are destroyed in reverse order of declaration, so this must stay below the journal.
  test::TestWorld w;
  // Without a parent the new object sits at the root of the world.
  engine::Transform* Make(const char* name, engine::Transform* parent = nullptr) {
    return w->CreateGameObject(name, parent)->GetTransform();
  }
};

TEST_F(TransformTest, WorldPoseComposesParentRotationScaleAndPosition) {
  engine::Transform* parent = Make("parent");
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(engine::Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  engine::Transform* child = Make("child", parent);
  child->SetLocalPosition({0, 0, 1});  // one unit along the parent's forward, scaled by 2
  // Scale applies first, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), the 90
  // degree yaw turns it to (2, 0, 0), and the parent's position brings it to (12, 0, 0).
  ExpectNear(child->Position(), {12, 0, 0});
  ExpectNear(child->Forward(), {1, 0, 0});
  ExpectNear(child->LossyScale(), {2, 2, 2});
  ExpectNear(child->InverseTransformPoint(child->Position()), {0, 0, 0});
  ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
  // Directions take the rotation alone. With scale the result would be (2, 0, 0), and with
  // position it would be shifted by 10.
  ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
}

TEST_F(TransformTest, CachedPoseFollowsChangesAnywhereAbove) {
  engine::Transform* root = Make("root");
  engine::Transform* middle = Make("middle", root);
  engine::Transform* leaf = Make("leaf", middle);
  leaf->SetLocalPosition({0, 1, 0});
  ExpectNear(leaf->Position(), {0, 1, 0});  // cache filled
  root->SetPosition({5, 0, 0});
  ExpectNear(leaf->Position(), {5, 1, 0});
  middle->SetLocalRotation(engine::Euler(0, 0, 90));  // turns the leaf's up to world -x
  // The middle object stands at (5, 0, 0) and the leaf's offset (0, 1, 0) now points to (-1, 0,
  // 0), which adds up to (4, 0, 0).
  ExpectNear(leaf->Position(), {4, 0, 0});
  leaf->SetPosition({0, 0, 0});  // a world write is expressed back in the parent's frame
  ExpectNear(leaf->Position(), {0, 0, 0});
  // Seen from the middle object, the world origin lies at (-5, 0, 0). Undoing its 90 degree turn
  // about z gives (0, 5, 0).
  ExpectNear(leaf->LocalPosition(), {0, 5, 0});
}

// A local edit that changes nothing leaves the cache and the change serial alone; one that
// compares equal but has other bits (-0 for 0) refreshes the cached pose yet is no change; any
// other is both. Checked on a root (its world pose is its local one, bit for bit), whose cached
// pose is filled before each edit.
TEST_F(TransformTest, LocalEditsRefreshTheCacheAndCountOnlyRealChanges) {
  engine::Transform* root = Make("root");
  struct Edit {
    const char* what;
    void (*apply)(engine::Transform&);
    // Whether the edit must move the change serial.
    bool noted;
    Vector3 position;  // the world position after it
  };
  // The edits run in this order on one object, so each expectation depends on the pose left by the
  // entries before it. "The same whole pose" counts as no change just because the previous entry
  // set that pose; reordering or inserting entries can alter the expected flags.
  const Edit edits[] = {
      {"the same position", [](engine::Transform& t) { t.SetLocalPosition({0, 0, 0}); }, false,
       {0, 0, 0}},
      {"-0 for 0", [](engine::Transform& t) { t.SetLocalPosition({-0.0f, 0, 0}); }, false,
       {-0.0f, 0, 0}},
      {"a new position", [](engine::Transform& t) { t.SetLocalPosition({1, 0, 0}); }, true,
       {1, 0, 0}},
      {"a whole new pose",
       [](engine::Transform& t) { t.SetLocalPose({0, 1, 0}, engine::Euler(0, 90, 0), {2, 2, 2}); },
       true, {0, 1, 0}},
      {"the same whole pose",
       [](engine::Transform& t) { t.SetLocalPose({0, 1, 0}, engine::Euler(0, 90, 0), {2, 2, 2}); },
       false, {0, 1, 0}},
      {"a new scale only",
       [](engine::Transform& t) { t.SetLocalPose({0, 1, 0}, engine::Euler(0, 90, 0), {3, 3, 3}); },
       true, {0, 1, 0}},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    (void)root->Position();  // fills the cache
    // Taken after the pose has been read, so that a difference can come from the edit alone.
    const std::uint64_t before = root->SubtreeChangeSerial();
    edit.apply(*root);
    EXPECT_EQ(root->SubtreeChangeSerial() != before, edit.noted);
    const Vector3 position = root->Position();
    ExpectNear(position, edit.position);
    // A tolerance check treats -0 and 0 as equal, so the sign bit is compared separately. This is
    // what shows that the -0 edit reached the cached pose although the serial stayed put.
    EXPECT_EQ(std::signbit(position.x), std::signbit(edit.position.x));
  }
  // The last edit changes the scale and leaves the position alone, which the loop's position check
  // cannot see.
  ExpectNear(root->LossyScale(), {3, 3, 3});
  ExpectNear(root->Forward(), {1, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
  engine::Transform* parent = Make("parent");
  parent->SetPosition({0, 0, 5});
  parent->SetRotation(engine::Euler(0, 180, 0));
  engine::Transform* a = Make("a");
  a->SetPosition({1, 2, 3});
  a->SetParent(parent, true);
  ExpectNear(a->Position(), {1, 2, 3});
  // The object had no rotation before, so keeping its world pose means it stays unrotated in the
  // world even though its new parent is turned by 180 degrees.
  EXPECT_TRUE(engine::QuaternionsEqual(a->Rotation(), engine::QuaternionIdentity()));

  engine::Transform* b = Make("b");
  b->SetLocalPosition({1, 2, 3});
  b->SetParent(parent, false);
  ExpectNear(b->LocalPosition(), {1, 2, 3});
  // The half turn about y maps (1, 2, 3) to (-1, 2, -3), and the parent's z of 5 makes it (-1, 2,
  // 2).
  ExpectNear(b->Position(), {-1, 2, 2});

  b->SetParent(nullptr, true);  // back to the root, still where it was
  ExpectNear(b->Position(), {-1, 2, 2});
  // The first object is still attached, so exactly one child remains after the second has left.
  EXPECT_EQ(parent->ChildCount(), 1u);
  EXPECT_THAT(w->RootObjects(), ::testing::Contains(b->GetGameObject()));
}

TEST_F(TransformTest, ParentingUnderItselfOrADescendantIsRefused) {
  // Has to exist before the SetParent calls below so that it captures their error messages.
  test::LogCapture log;
  engine::Transform* root = Make("root");
  engine::Transform* child = Make("child", root);
  root->SetParent(child);
  root->SetParent(root);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(child->Parent(), root);
  EXPECT_EQ(log.Count(engine::LogType::Error, "cannot become a child"), 2);
}

TEST_F(TransformTest, FindByPathAndDepthFirstSearch) {
  engine::Transform* root = Make("root");
  engine::Transform* body = Make("Body", root);
  engine::Transform* head = Make("Head", body);
  engine::Transform* hat = Make("Hat", head);
  engine::Transform* otherHat = Make("Hat", root);  // shallower, but found after Body's subtree
  head->GetGameObject()->SetActive(false);
  // The path starts at the children of the object searched, so the root's own name is not part of
  // it.
  EXPECT_EQ(root->Find("Body/Head/Hat"), hat) << "inactive objects are found too";
  EXPECT_EQ(root->Find("Body/Nose"), nullptr);
  EXPECT_EQ(root->Find(""), nullptr);
  // The search goes through Body's whole subtree before it reaches the second child, so the deeper
  // Hat wins, even though its parent is inactive.
  EXPECT_EQ(root->FindDeep("Hat"), hat);
  EXPECT_EQ(body->FindDeep("Hat"), hat);
  EXPECT_EQ(root->FindDeep("Missing"), nullptr);
  EXPECT_EQ(otherHat->GetSiblingIndex(), 1);
  otherHat->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), otherHat);
  // Sibling order decides between equal names: moved to the front, the shallow Hat is now met
  // first.
  EXPECT_EQ(root->FindDeep("Hat"), otherHat);
  EXPECT_EQ(root->GetChild(9), nullptr);
}

TEST_F(TransformTest, ReparentingUnderAHiddenObjectDisablesAndBack) {
  engine::Transform* hidden = Make("hidden");
  hidden->GetGameObject()->SetActive(false);
  engine::Transform* mover = Make("mover");
  mover->GetGameObject()->AddComponent<test::RecordingBehaviour>(journal, "M");
  // Drops whatever adding the component has written, so that the final check sees the two
  // reparenting steps alone.
  journal.clear();
  mover->SetParent(hidden);
  EXPECT_FALSE(mover->GetGameObject()->ActiveInHierarchy());
  mover->SetParent(nullptr);
  EXPECT_TRUE(mover->GetGameObject()->ActiveInHierarchy());
  // The match is exact: one disable followed by one enable, with no other callback recorded in
  // between or after.
  EXPECT_THAT(journal, ::testing::ElementsAre("M.OnDisable", "M.OnEnable"));
}

TEST_F(TransformTest, ComponentLookupsOnChildrenAndParents) {
  engine::Transform* root = Make("root");
  engine::Transform* child = Make("child", root);
  engine::Transform* grandchild = Make("grandchild", child);
  auto* deep = grandchild->GetGameObject()->AddComponent<test::RecordingBehaviour>(journal, "D");
  EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<test::RecordingBehaviour>(), deep);
  // The upward search begins at the component's own object, so it yields the grandchild's
  // transform and not that of its parent.
  EXPECT_EQ(deep->GetComponentInParent<engine::Transform>(), grandchild);
  // Switching off the middle object is enough to hide the grandchild from default lookups,
  // although its own active flag is not touched. Passing true brings it back into the results.
  child->GetGameObject()->SetActive(false);
  EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<test::RecordingBehaviour>(), nullptr);
  EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<test::RecordingBehaviour>(true), deep);
  std::vector<test::RecordingBehaviour*> all;
  w->FindObjectsOfType(all);
  EXPECT_TRUE(all.empty());
  w->FindObjectsOfType(all, true);
  EXPECT_THAT(all, ::testing::ElementsAre(deep));
  EXPECT_EQ(w->Find("grandchild"), nullptr) << "Find skips inactive objects";
  child->GetGameObject()->SetActive(true);
  EXPECT_EQ(w->Find("grandchild"), grandchild->GetGameObject());
}

}  // namespace
