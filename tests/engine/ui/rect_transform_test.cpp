// Rectangle layout: anchors, pivots and sizes resolved against the parent, kept current when
// the parent or the Transform changes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.width, expected.width);
  EXPECT_FLOAT_EQ(actual.height, expected.height);
}

void ExpectVector(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

/// A 200 × 100 parent rectangle centred on its pivot at the origin, and helpers for children.
class RectTransformTest : public ::testing::Test {
 protected:
  RectTransformTest() {
    parent = world->CreateGameObject("Parent")->AddComponent<RectTransform>();
    parent->SetSizeDelta(Vector2(200.0f, 100.0f));
  }

  RectTransform* Child(RectTransform* under, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                       Vector2 anchored, Vector2 sizeDelta) {
    auto* rt = world->CreateGameObject("Child", under->GetTransform())
                   ->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(sizeDelta);
    rt->SetAnchoredPosition(anchored);
    return rt;
  }

  test::TestWorld world;
  RectTransform* parent = nullptr;
};

struct AnchorCase {
  std::string name;
  Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
  Rect rect;       // expected, relative to the child's pivot
  Vector2 local;   // expected local position in the parent
};

class RectTransformAnchorTest : public RectTransformTest,
                                public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RectTransformAnchorTest, ResolvesRectAndLocalPosition) {
  const AnchorCase& c = GetParam();
  RectTransform* child = Child(parent, c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
  ExpectRect(child->Rect(), c.rect);
  ExpectVector(child->GetTransform()->LocalPosition(), Vector3(c.local, 0.0f));
  EXPECT_EQ(child->AnchoredPosition(), c.anchored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectTransformAnchorTest,
    ::testing::Values(
        AnchorCase{"CentredPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 5}, {40, 20},
                   {-20, -10, 40, 20}, {10, 5}},
        AnchorCase{"BottomLeftPivotCorner", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20},
                   {0, 0, 40, 20}, {-90, -45}},
        AnchorCase{"TopRightPivotCorner", {1, 1}, {1, 1}, {1, 1}, {-10, -5}, {40, 20},
                   {-40, -20, 40, 20}, {90, 45}},
        AnchorCase{"StretchedWithInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10},
                   {-90, -45, 180, 90}, {0, 0}},
        AnchorCase{"BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-40, 30},
                   {-80, 0, 160, 30}, {0, -42}},
        AnchorCase{"OffCentreAnchorAndPivot", {0.25f, 0.75f}, {0.25f, 0.75f}, {0.25f, 1},
                   {0, 0}, {40, 20}, {-10, -20, 40, 20}, {-50, 25}}),
    [](const ::testing::TestParamInfo<AnchorCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(RectTransformTest, ParentResizeReachesStretchedAndCornerAnchoredChildren) {
  RectTransform* stretched = Child(parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
  RectTransform* corner = Child(stretched, {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {10, 10});
  ExpectRect(stretched->Rect(), {-90, -40, 180, 80});

  parent->SetSizeDelta(Vector2(400.0f, 300.0f));
  ExpectRect(stretched->Rect(), {-190, -140, 380, 280});
  // The grandchild stays 5 units in from the bottom-right corner of its grown parent.
  ExpectVector(corner->GetTransform()->LocalPosition(), Vector3(185, -135, 0));
  ExpectVector(corner->GetWorldCorners()[3], Vector3(185, -135, 0));
}

TEST_F(RectTransformTest, WorldCornersComposeThroughParentTransforms) {
  parent->GetTransform()->SetLocalPosition(Vector3(100, 200, 7));
  parent->GetTransform()->SetLocalScale(Vector3(2, 2, 1));
  RectTransform* child = Child(parent, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 20});
  const std::array<Vector3, 4> corners = child->GetWorldCorners();
  // Top-right corner of the parent is (100, 50) locally: (300, 300) in the world.
  ExpectVector(corners[0], Vector3(200, 260, 7));  // bottom-left
  ExpectVector(corners[1], Vector3(200, 300, 7));  // top-left
  ExpectVector(corners[2], Vector3(300, 300, 7));  // top-right
  ExpectVector(corners[3], Vector3(300, 260, 7));  // bottom-right
  ExpectRect(child->ScreenRect(), {200, 260, 100, 40});
}

TEST_F(RectTransformTest, TransformMovesAndReparentingAreAdopted) {
  RectTransform* child = Child(parent, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
  child->GetTransform()->SetLocalPosition(Vector3(-80, -30, 3));
  EXPECT_EQ(child->AnchoredPosition(), Vector2(20, 20));
  // The adopted position is kept relative to the anchor when the parent then changes.
  parent->SetSizeDelta(Vector2(300, 100));
  ExpectVector(child->GetTransform()->LocalPosition(), Vector3(-130, -30, 3));

  auto* other = world->CreateGameObject("Other")->AddComponent<RectTransform>();
  other->GetTransform()->SetLocalPosition(Vector3(1000, 0, 0));
  other->SetSizeDelta(Vector2(100, 100));
  const Vector3 before = child->GetTransform()->Position();
  child->GetTransform()->SetParent(other->GetTransform(), true);
  ExpectVector(child->GetTransform()->Position(), before);
  // Measured against the new parent's bottom-left anchor (-50, -50).
  const Vector2 expected = Vector2(before.x - 1000.0f, before.y) - Vector2(-50, -50);
  EXPECT_NEAR(child->AnchoredPosition().x, expected.x, 1e-3f);
  EXPECT_NEAR(child->AnchoredPosition().y, expected.y, 1e-3f);
}

TEST_F(RectTransformTest, OffsetsAndSizingHelpersKeepTheAnchorModelConsistent) {
  RectTransform* child = Child(parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  child->SetOffsetMin(Vector2(10, 5));
  child->SetOffsetMax(Vector2(-30, -15));
  ExpectRect(child->Rect(), {-80, -40, 160, 80});
  EXPECT_EQ(child->OffsetMin(), Vector2(10, 5));
  EXPECT_EQ(child->OffsetMax(), Vector2(-30, -15));
  ExpectVector(child->GetTransform()->LocalPosition(), Vector3(-10, -5, 0));

  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50.0f);
  EXPECT_FLOAT_EQ(child->Rect().width, 50.0f);
  EXPECT_FLOAT_EQ(child->SizeDelta().x, -150.0f);

  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10.0f, 30.0f);
  const std::array<Vector3, 4> corners = child->GetWorldCorners();
  EXPECT_FLOAT_EQ(corners[1].y, 40.0f);  // 10 below the parent's top edge at 50
  EXPECT_FLOAT_EQ(corners[0].y, 10.0f);
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 4.0f, 12.0f);
  EXPECT_FLOAT_EQ(child->GetWorldCorners()[0].x, -96.0f);
  EXPECT_FLOAT_EQ(child->GetWorldCorners()[2].x, -84.0f);
}

bool IsFinite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Sizes a hostile settings file or a degenerate scale can hand the layout. Sums of huge sizes
// overflow to infinity, and 0 × infinity is NaN, which never equals itself: a change check that
// compares such rectangles never settles and parent and children update each other for ever.
struct HostileSize {
  std::string name;
  Vector2 size;  // the parent's size, and the stretched child's growth beyond it
  bool reported;  // some rectangle would come out non-finite
};

class RectTransformHostileSizeTest : public RectTransformTest,
                                     public ::testing::WithParamInterface<HostileSize> {};

TEST_P(RectTransformHostileSizeTest, LayoutSettlesOnFiniteRectanglesAndReportsTheRest) {
  const HostileSize& c = GetParam();
  RectTransform* stretched = Child(parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  RectTransform* filling = Child(stretched, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  RectTransform* corner = Child(stretched, {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {10, 10});

  test::LogCapture log;
  parent->SetSizeDelta(c.size);
  stretched->SetSizeDelta(c.size);
  // A screen canvas sets its size again every frame.
  parent->SetSizeDelta(c.size);
  stretched->SetSizeDelta(c.size);

  for (const RectTransform* rt : {parent, stretched, filling, corner}) {
    EXPECT_TRUE(IsFinite(rt->Rect())) << rt->GetGameObject()->Name();
    for (const Vector3& corner3 : rt->GetWorldCorners()) EXPECT_TRUE(IsFinite(corner3));
  }
  if (c.reported) {
    EXPECT_GE(log.Count(engine::LogType::Error, "non-finite"), 1);
  } else {
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FLOAT_EQ(filling->Rect().width, 2.0f * c.size.x);
  }
  // At most one line per rectangle, however often the same values are set again.
  EXPECT_LE(log.Entries().size(), 4u);

  // Sane sizes lay out as if nothing had happened.
  parent->SetSizeDelta(Vector2(400.0f, 300.0f));
  stretched->SetSizeDelta(Vector2(-20.0f, -20.0f));
  ExpectRect(filling->Rect(), {-190, -140, 380, 280});
  ExpectVector(corner->GetTransform()->LocalPosition(), Vector3(185, 135, 0));
}

constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Sizes, RectTransformHostileSizeTest,
    ::testing::Values(HostileSize{"NotANumber", {NOT_A_NUMBER, NOT_A_NUMBER}, true},
                      HostileSize{"Infinite", {INFINITE, INFINITE}, true},
                      HostileSize{"NearlyTheLargestFloat", {3.4e38f, 3.4e38f}, true},
                      HostileSize{"TheLargestFloat", {FLOAT_MAX, 100.0f}, true},
                      HostileSize{"Tiny", {1e-38f, 1e-38f}, false}),
    [](const ::testing::TestParamInfo<HostileSize>& sizeInfo) { return sizeInfo.param.name; });

TEST_F(RectTransformTest, ANonFinitePositionOnTheTransformIsWrittenOver) {
  RectTransform* child = Child(parent, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
  const Vector3 before = child->GetTransform()->LocalPosition();
  child->GetTransform()->SetLocalPosition(Vector3(NOT_A_NUMBER, INFINITE, 3.0f));
  EXPECT_EQ(child->AnchoredPosition(), Vector2(10, 10));
  ExpectVector(child->GetTransform()->LocalPosition(), Vector3(before.x, before.y, 3.0f));
}

}  // namespace
