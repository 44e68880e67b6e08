// Image geometry: filled images cover exactly the share they should, where they should, with
// texture coordinates that follow the sprite; sliced images keep their corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::FillMethod;
using engine::Image;
using engine::ImageType;
using engine::Rect;
using engine::UiMesh;
using engine::Vector2;

/// The sum of the triangles' areas, and whether every one winds counter-clockwise.
struct Coverage {
  float area = 0.0f;
  bool counterClockwise = true;
  // Meaningful only for a mesh with at least one triangle; an empty mesh leaves it inverted.
  Rect bounds{};
};

// Walks the index list three at a time and sums absolute areas, so overlapping triangles count
// twice and push the total above the true share instead of hiding.
Coverage Measure(const UiMesh& mesh) {
  Coverage coverage;
  // The corners start at the opposite extremes so that the first point replaces both. The upper
  // one needs lowest(), because min() is the smallest positive float.
  Vector2 lo(std::numeric_limits<float>::max());
  Vector2 hi(std::numeric_limits<float>::lowest());
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vector2 a(mesh.vertices[mesh.indices[i]].position);
    const Vector2 b(mesh.vertices[mesh.indices[i + 1]].position);
    const Vector2 c(mesh.vertices[mesh.indices[i + 2]].position);
    // The cross product of two edges is twice the signed area, positive when a, b, c run
    // counter-clockwise with y up.
    const float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    coverage.area += std::abs(twice) * 0.5f;
    // Zero passes, so a degenerate triangle does not fail the winding check.
    coverage.counterClockwise = coverage.counterClockwise && twice >= 0.0f;
    for (const Vector2& p : {a, b, c}) {
      lo = engine::Min(lo, p);
      hi = engine::Max(hi, p);
    }
  }
  coverage.bounds = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
  return coverage;
}

/// An image filling the rectangle (0, 0)–(200, 100).
class ImageTest : public ::testing::Test {
 protected:
  // The object has no parent rectangle, so the size delta is the whole size. The zero pivot puts
  // the origin at the bottom-left corner, which lets the cases state their bounds directly in mesh
  // coordinates.
  ImageTest() {
    engine::GameObject* object = world->CreateGameObject("Image");
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->SetPivot(engine::VECTOR2_ZERO);
    rect->SetSizeDelta(Vector2(200, 100));
    image = object->AddComponent<Image>();
  }

  // Builds the mesh directly, without a canvas or a frame. Set every property first, since the
  // geometry reflects the image as it is at this call.
  const UiMesh& Built() {
    image->UpdateGeometry(1.0f);
    return image->LocalMesh();
  }

  test::TestWorld world;
  Image* image = nullptr;
};

struct FillCase {
  std::string name;
  FillMethod method;
  // An int because its meaning depends on the method: each fill method has its own origin enum.
  int origin;
  bool clockwise;
  float amount;
  float share;  // of the rectangle's area
  Rect bounds;
};

class ImageFillTest : public ImageTest, public ::testing::WithParamInterface<FillCase> {};

// Area and bounds are checked together because neither is enough alone: the right share could lie
// on the wrong side, and the right bounds could enclose a partly missing shape.
TEST_P(ImageFillTest, CoversExactlyTheFilledPart) {
  const FillCase& c = GetParam();
  image->SetType(ImageType::Filled);
  image->SetFillMethod(c.method);
  image->SetFillOrigin(c.origin);
  image->SetFillClockwise(c.clockwise);
  image->SetFillAmount(c.amount);
  const Coverage coverage = Measure(Built());
  EXPECT_NEAR(coverage.area, c.share * 200.0f * 100.0f, 1e-1f);
  EXPECT_TRUE(coverage.counterClockwise);
  EXPECT_NEAR(coverage.bounds.x, c.bounds.x, 1e-3f);
  EXPECT_NEAR(coverage.bounds.y, c.bounds.y, 1e-3f);
  EXPECT_NEAR(coverage.bounds.XMax(), c.bounds.XMax(), 1e-3f);
  EXPECT_NEAR(coverage.bounds.YMax(), c.bounds.YMax(), 1e-3f);
}

using engine::Origin360;
using engine::OriginHorizontal;
using engine::OriginVertical;
// Scoped enums do not convert to int implicitly; these overloads keep the case table short.
constexpr int O(OriginHorizontal o) { return static_cast<int>(o); }
constexpr int O(OriginVertical o) { return static_cast<int>(o); }
constexpr int O(Origin360 o) { return static_cast<int>(o); }

// HorizontalQuarterFromRight, for example, keeps 0.25 × 200 = 50 units, so its bounds start at x =
// 150. In RadialEighthOfWideRectByAngle the 45° ray from the centre (100, 50) meets the bottom at
// x = 50, leaving a triangle of 50 × 50 / 2 = 1250, which is 0.0625 of 20000. The names become
// test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFillTest,
    ::testing::Values(
        FillCase{"HorizontalHalfFromLeft", FillMethod::Horizontal, O(OriginHorizontal::Left),
                 true, 0.5f, 0.5f, {0, 0, 100, 100}},
        FillCase{"HorizontalQuarterFromRight", FillMethod::Horizontal,
                 O(OriginHorizontal::Right), true, 0.25f, 0.25f, {150, 0, 50, 100}},
        FillCase{"VerticalFromBottom", FillMethod::Vertical, O(OriginVertical::Bottom), true,
                 0.3f, 0.3f, {0, 0, 200, 30}},
        FillCase{"VerticalHalfFromTop", FillMethod::Vertical, O(OriginVertical::Top), true, 0.5f,
                 0.5f, {0, 50, 200, 50}},
        // A quarter turn is one quadrant: bottom-centre clockwise sweeps to the left edge.
        FillCase{"RadialQuarterBottomClockwise", FillMethod::Radial360, O(Origin360::Bottom),
                 true, 0.25f, 0.25f, {0, 0, 100, 50}},
        FillCase{"RadialQuarterBottomCounterClockwise", FillMethod::Radial360,
                 O(Origin360::Bottom), false, 0.25f, 0.25f, {100, 0, 100, 50}},
        FillCase{"RadialQuarterTopClockwise", FillMethod::Radial360, O(Origin360::Top), true,
                 0.25f, 0.25f, {100, 50, 100, 50}},
        FillCase{"RadialHalfRightCounterClockwise", FillMethod::Radial360, O(Origin360::Right),
                 false, 0.5f, 0.5f, {0, 50, 200, 50}},
        FillCase{"RadialThreeQuartersLeftClockwise", FillMethod::Radial360, O(Origin360::Left),
                 true, 0.75f, 0.75f, {0, 0, 200, 100}},
        // The fill follows the angle, not the area: 45° from the bottom of a wide rectangle
        // reaches the bottom edge halfway to the corner.
        FillCase{"RadialEighthOfWideRectByAngle", FillMethod::Radial360, O(Origin360::Bottom),
                 true, 0.125f, 0.0625f, {50, 0, 50, 50}},
        FillCase{"RadialFull", FillMethod::Radial360, O(Origin360::Bottom), true, 1.0f, 1.0f,
                 {0, 0, 200, 100}}),
    [](const ::testing::TestParamInfo<FillCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(ImageTest, FillAmountIsClampedAndEmptyFillDrawsNothing) {
  image->SetType(ImageType::Filled);
  image->SetFillAmount(2.0f);
  EXPECT_EQ(image->FillAmount(), 1.0f);
  image->SetFillAmount(-1.0f);
  EXPECT_EQ(image->FillAmount(), 0.0f);
  // A zero amount must give no geometry at all, not zero-area triangles.
  EXPECT_TRUE(Built().Empty());
}

TEST_F(ImageTest, TextureCoordinatesFollowTheSpriteRegion) {
  engine::Sprite sprite;
  sprite.texture = std::make_shared<engine::Texture2D>(64, 32);
  sprite.rect = Rect{16, 8, 32, 16};  // uv (0.25, 0.25)–(0.75, 0.75)
  image->SetSprite(sprite);
  image->SetType(ImageType::Filled);
  image->SetFillMethod(FillMethod::Horizontal);
  // Half the width takes half the sprite's u range: 0.25 + 0.5 × (0.75 − 0.25) = 0.5. The origin
  // stays at its default, and the expected minimum of 0.25 holds only if that is the left.
  image->SetFillAmount(0.5f);
  const UiMesh& mesh = Built();
  ASSERT_EQ(mesh.commands.size(), 1u);
  EXPECT_EQ(mesh.commands[0].texture, sprite.texture.get());
  // Started at the opposite ends of the texture range so that the first vertex replaces both.
  float uMin = 1.0f;
  float uMax = 0.0f;
  for (const auto& v : mesh.vertices) {
    uMin = std::min(uMin, v.uv.x);
    uMax = std::max(uMax, v.uv.x);
    EXPECT_GE(v.uv.y, 0.25f - 1e-6f);
    EXPECT_LE(v.uv.y, 0.75f + 1e-6f);
  }
  EXPECT_FLOAT_EQ(uMin, 0.25f);
  EXPECT_FLOAT_EQ(uMax, 0.5f);
  // The preferred size is that of the sprite's region, not of the 64 × 32 texture or the
  // half-filled rectangle.
  EXPECT_EQ(image->PreferredSize(), Vector2(32, 16));
}

TEST_F(ImageTest, SlicedImagesKeepTheirCornersAtPixelSize) {
  engine::Sprite sprite;
  sprite.texture = std::make_shared<engine::Texture2D>(32, 32);
  sprite.border = engine::Vector4(8, 4, 8, 4);
  image->SetSprite(sprite);
  image->SetType(ImageType::Sliced);
  const UiMesh& mesh = Built();
  // Nine pieces, each a quad of two triangles.
  EXPECT_EQ(mesh.indices.size(), 9u * 6u);
  // The columns are 8 + 184 + 8 wide and the rows 4 + 92 + 4 high, so the pieces add up to the
  // whole rectangle only without gaps or overlaps.
  EXPECT_NEAR(Measure(mesh).area, 200.0f * 100.0f, 1e-2f);
  // The bottom-left corner piece spans 8 × 4 units and a quarter by an eighth of the texture.
  const auto& v = mesh.vertices;
  // Vertex 2 is the inner corner of the first piece, so this also fixes the order in which pieces
  // and their vertices are emitted.
  EXPECT_EQ(Vector2(v[2].position), Vector2(8, 4));
  // The border over the texture size: 8 / 32 and 4 / 32.
  EXPECT_EQ(v[2].uv, Vector2(0.25f, 0.125f));
}

}  // namespace
