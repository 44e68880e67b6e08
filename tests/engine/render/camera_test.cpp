// Camera math without drawing: projections, point conversions and rays agree with each other
// and with the drawing matrices; aspect, viewport rectangle, the settings refused as unusable
// and the main camera.
#include "common/expect_near.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "common/log_capture.h"
#include "common/test_world.h"

namespace {

using engine::Camera;
using engine::Vector3;
using engine::Vector4;

using test::ExpectNear;

// One row of the parameterised suite. SetUp hands every field to the camera whichever projection
// is chosen, so a perspective row still needs a valid orthographic size and an orthographic row a
// valid field of view.
struct CameraSetup {
  std::string name;
  Vector3 position;
  Vector3 euler;
  bool orthographic;
  float fieldOfView;
  float orthographicSize;
  // In fractions of the target: x, y, width, height. On the 540 × 960 screen, {0.25, 0.5, 0.5,
  // 0.25} is 270 × 240 pixels, so that row also gets an aspect of 1.125 instead of 0.5625.
  engine::Rect rect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// CameraSetup. Without it, a failing row would be printed as raw bytes.
void PrintTo(const CameraSetup& setup, std::ostream* out) { *out << setup.name; }

// Each TEST_P on this fixture runs once per CameraSetup, with a new world and camera each time, so
// no test sees another's changes.
class CameraPoints : public ::testing::TestWithParam<CameraSetup> {
 protected:
  void SetUp() override {
    // A portrait screen with unequal sides: a conversion that mixed up width and height, or
    // dropped the aspect, would show at once.
    w->GetScreen().width = 540;
    w->GetScreen().height = 960;
    const CameraSetup& s = GetParam();
    camera = w->CreateGameObject("Camera")->AddComponent<Camera>();
    camera->GetTransform()->SetPosition(s.position);
    camera->GetTransform()->SetRotation(engine::Euler(s.euler));
    camera->SetOrthographic(s.orthographic);
    camera->SetFieldOfView(s.fieldOfView);
    camera->SetOrthographicSize(s.orthographicSize);
    camera->SetRect(s.rect);
  }

  test::TestWorld w;
  // Belongs to the world that created it; the fixture only borrows the pointer and must not delete
  // it.
  Camera* camera = nullptr;
};

// Points spread over the view at several depths, given in viewport terms.
constexpr Vector3 kViewportPoints[] = {{0.5f, 0.5f, 5.0f},  {0.0f, 0.0f, 1.0f},
                                       {1.0f, 1.0f, 30.0f}, {0.1f, 0.9f, 12.5f},
                                       {0.75f, 0.2f, 0.5f}, {1.3f, -0.2f, 7.0f}};

// The z of viewport and screen points is a depth in world units, not a normalised value, so it has
// to survive each round trip with x and y. The sample at (1.3, −0.2) is outside the view on
// purpose: conversions must not clamp. World positions get a looser tolerance because rounding
// grows with distance, and samples reach 30 units out.
TEST_P(CameraPoints, ViewportAndWorldPointsConvertBothWays) {
  for (const Vector3 v : kViewportPoints) {
    const Vector3 world = camera->ViewportToWorldPoint(v);
    ExpectNear(camera->WorldToViewportPoint(world), v);
    const Vector3 screen = camera->WorldToScreenPoint(world);
    ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f);
    ExpectNear(camera->ScreenToViewportPoint(screen), v);
  }
}

// Ties the point conversions to the matrices used for drawing. If only one of the two changed,
// objects would be drawn somewhere other than where picking and screen conversions place them.
TEST_P(CameraPoints, ViewportMatchesTheDrawingMatrices) {
  const engine::Matrix4x4 viewProjection =
      camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
  for (const Vector3 v : kViewportPoints) {
    const Vector3 world = camera->ViewportToWorldPoint(v);
    const Vector4 clip = viewProjection * Vector4(world, 1.0f);
    // Dividing by w gives −1 to 1 across the view, and half of that plus a half gives 0 to 1. For
    // v.x = 0.75 the divided value must be 0.5, and 0.5 · 0.5 + 0.5 = 0.75.
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, v.x, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, v.y, 1e-4f);
    // Every sample lies between the clip planes, so its depth is inside (−1, 1).
    EXPECT_GT(clip.z / clip.w, -1.0f);
    EXPECT_LT(clip.z / clip.w, 1.0f);
    // The view-space z is the distance along the camera's forward.
    const Vector3 eye = camera->GetTransform()->Position();
    EXPECT_NEAR(engine::Dot(world - eye, camera->GetTransform()->Forward()), v.z, 1e-3f);
  }
  // The clip planes map to the ends of the depth range.
  for (const auto& [distance, ndcZ] :
       {std::pair{camera->NearClipPlane(), -1.0f}, std::pair{camera->FarClipPlane(), 1.0f}}) {
    // An off-centre point is used because depth must depend only on the distance along forward,
    // not on where in the view the point lies.
    const Vector4 clip =
        viewProjection * Vector4(camera->ViewportToWorldPoint({0.3f, 0.6f, distance}), 1.0f);
    EXPECT_NEAR(clip.z / clip.w, ndcZ, 1e-3f);
  }
}

TEST_P(CameraPoints, RaysThroughViewportPointsHitTheProjectedPoints) {
  for (const Vector3 v : kViewportPoints) {
    if (v.z <= camera->NearClipPlane()) continue;  // rays start on the near plane
    const Vector3 world = camera->ViewportToWorldPoint(v);
    const engine::Ray ray = camera->ViewportPointToRay(v);
    EXPECT_NEAR(engine::Magnitude(ray.direction), 1.0f, 1e-5f);
    // The direction has unit length, so this dot product is the distance along the ray to the spot
    // nearest to the world point. GetPoint then lands on the point itself only if the ray really
    // passes through it. Off the centre of a perspective view this distance is not the depth v.z.
    const float along = engine::Dot(world - ray.origin, ray.direction);
    EXPECT_GT(along, 0.0f);
    ExpectNear(ray.GetPoint(along), world, 1e-3f);
    // The same point given in pixels must produce the same ray, so both entry points have to agree
    // on rectangle and target size.
    const engine::Ray screenRay = camera->ScreenPointToRay(camera->ViewportToScreenPoint(v));
    ExpectNear(screenRay.origin, ray.origin, 1e-3f);
    ExpectNear(screenRay.direction, ray.direction);
  }
}

// The rows cover no rotation, tilt, roll, a partial rectangle and both projections. The lambda
// turns each name into part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Setups, CameraPoints,
    ::testing::Values(
        CameraSetup{"Default", {0, 0, 0}, {0, 0, 0}, false, 60.0f, 5.0f, {0, 0, 1, 1}},
        CameraSetup{"TiltedBoard", {2, 12, -6}, {55, 10, 0}, false, 40.0f, 5.0f, {0, 0, 1, 1}},
        CameraSetup{"RolledWide", {-3, 1, 4}, {-20, 200, 35}, false, 100.0f, 5.0f, {0, 0, 1, 1}},
        CameraSetup{
            "SubRect", {0, 5, -10}, {20, 0, 0}, false, 60.0f, 5.0f, {0.25f, 0.5f, 0.5f, 0.25f}},
        CameraSetup{"TopDownOrtho", {4, 20, 4}, {90, 0, 0}, true, 60.0f, 7.5f, {0, 0, 1, 1}},
        CameraSetup{
            "OrthoSubRect", {1, 2, 3}, {10, 30, 5}, true, 60.0f, 2.0f, {0.1f, 0.0f, 0.8f, 0.5f}}),
    [](const ::testing::TestParamInfo<CameraSetup>& setup) { return setup.param.name; });

struct CameraTest : ::testing::Test {
  void SetUp() override {
    w->GetScreen().width = 540;
    w->GetScreen().height = 960;
  }
  // Returns a camera with its default settings, on an object of its own. Calls may be repeated in
  // one test, and the order of the calls is the creation order that Main depends on.
  Camera* Make(const char* name = "Camera") {
    return w->CreateGameObject(name)->AddComponent<Camera>();
  }
  test::TestWorld w;
};

TEST_F(CameraTest, LooksAlongItsForwardWithTheVerticalFieldOfView) {
  Camera* camera = Make();
  camera->GetTransform()->SetPosition({0, 0, -10});
  camera->SetFieldOfView(90.0f);
  ExpectNear(camera->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10.0f});
  // At 90° the top edge at distance 10 is 10 above the axis.
  ExpectNear(camera->WorldToViewportPoint({0, 10, 0}), {0.5f, 1.0f, 10.0f});
  // The bottom edge is pixel row 0, so screen y grows upwards. x is the middle, 540 / 2 = 270, and
  // z stays the plain distance of 10.
  ExpectNear(camera->WorldToScreenPoint({0, -10, 0}), {270.0f, 0.0f, 10.0f});
  // The right edge is aspect times farther out; right is +x.
  ExpectNear(camera->WorldToViewportPoint({10.0f * 540.0f / 960.0f, 0, 0}), {1.0f, 0.5f, 10.0f});
  // Behind the camera, z is negative.
  EXPECT_LT(camera->WorldToViewportPoint({0, 0, -20}).z, 0.0f);

  // Turned to face +x, the same point is off to the left.
  camera->GetTransform()->SetRotation(engine::Euler(0, 90, 0));
  EXPECT_LT(camera->WorldToViewportPoint({0, 0, 0}).x, 0.5f);
}

TEST_F(CameraTest, MovingAlongTheViewDirectionBringsOuterPointsTowardsTheCentre) {
  Camera* camera = Make();
  camera->GetTransform()->SetPosition({0, 10, -5});
  camera->GetTransform()->SetRotation(engine::Euler(60, 0, 0));
  const Vector3 corner{-4.5f, 0.0f, 8.5f};
  Vector3 v = camera->WorldToViewportPoint(corner);
  for (int step = 0; step < 8; ++step) {
    // Steps backwards, against forward, so the depth grows by 2 each time. The corner starts about
    // 15.4 deep; after one step it is 17.4 deep, and its offset from the centre shrinks by 15.4 /
    // 17.4, to roughly 0.89 of what it was.
    camera->GetTransform()->SetPosition(camera->GetTransform()->Position() -
                                        camera->GetTransform()->Forward() * 2.0f);
    const Vector3 next = camera->WorldToViewportPoint(corner);
    EXPECT_LT(std::abs(next.x - 0.5f), std::abs(v.x - 0.5f));
    EXPECT_LT(std::abs(next.y - 0.5f), std::abs(v.y - 0.5f));
    EXPECT_NEAR(next.z, v.z + 2.0f, 1e-4f);
    v = next;
  }
}

TEST_F(CameraTest, AspectFollowsTheScreenTheTargetTextureAndTheRect) {
  Camera* camera = Make();
  EXPECT_FLOAT_EQ(camera->Aspect(), 540.0f / 960.0f);
  camera->SetRect({0.0f, 0.0f, 1.0f, 0.5f});
  EXPECT_FLOAT_EQ(camera->Aspect(), 540.0f / 480.0f);
  // The texture takes the place of the screen, while the half-height rectangle set above still
  // applies: 256 / (128 · 0.5) = 4.
  camera->SetTargetTexture(std::make_shared<engine::RenderTexture>(256, 128));
  EXPECT_EQ(camera->TargetSize(), engine::Vector2Int(256, 128));
  EXPECT_FLOAT_EQ(camera->Aspect(), 256.0f / 64.0f);
  // An explicit aspect wins over target and rectangle until ResetAspect, which goes back to the
  // computed 4 rather than to the screen's value.
  camera->SetAspect(1.5f);
  EXPECT_FLOAT_EQ(camera->Aspect(), 1.5f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->Aspect(), 4.0f);
  // Screen points are pixels of the target.
  camera->SetRect({0.0f, 0.0f, 1.0f, 1.0f});
  camera->GetTransform()->SetPosition({0, 0, -1});
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {128.0f, 64.0f, 1.0f});
}

TEST_F(CameraTest, MainIsTheFirstCreatedEnabledCameraMarkedMain) {
  EXPECT_EQ(Camera::Main(*w), nullptr);
  Camera* unmarked = Make("unmarked");
  EXPECT_EQ(Camera::Main(*w), nullptr);
  Camera* first = Make("first");
  Camera* second = Make("second");
  // Marked in the reverse of creation order, so the expectation below shows that creation decides,
  // not the order of marking.
  second->SetIsMain(true);
  first->SetIsMain(true);
  EXPECT_EQ(Camera::Main(*w), first);
  // Main without an argument looks in the current world, so one has to be made current first.
  w->MakeCurrent();
  EXPECT_EQ(Camera::Main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(*w), second);
  // Deactivating the object rules its camera out just as disabling the component does. With first
  // still disabled, no candidate is left.
  second->GetGameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(*w), nullptr);
  first->SetEnabled(true);
  EXPECT_EQ(Camera::Main(*w), first);
  // The second camera is still inactive here, so the answer must be null and not a pointer to the
  // destroyed one.
  w->DestroyImmediate(first->GetGameObject());
  EXPECT_EQ(Camera::Main(*w), nullptr);
  (void)unmarked;
}

TEST_F(CameraTest, RefusesClipPlanesAndSizesThatBreakTheProjection) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(Camera&)> set;
  };
  // The limits are the defaults, near 0.3 and far 1000. Equal planes are refused as well as
  // swapped ones, since a range of zero depth cannot be projected.
  const Case refused[] = {
      {"near zero", [](Camera& c) { c.SetNearClipPlane(0.0f); }},
      {"near negative", [](Camera& c) { c.SetNearClipPlane(-1.0f); }},
      {"near NaN", [=](Camera& c) { c.SetNearClipPlane(kNaN); }},
      {"near infinite", [=](Camera& c) { c.SetNearClipPlane(kInf); }},
      {"near at far", [](Camera& c) { c.SetNearClipPlane(1000.0f); }},
      {"near beyond far", [](Camera& c) { c.SetNearClipPlane(2000.0f); }},
      {"far at near", [](Camera& c) { c.SetFarClipPlane(0.3f); }},
      {"far before near", [](Camera& c) { c.SetFarClipPlane(0.1f); }},
      {"far infinite", [=](Camera& c) { c.SetFarClipPlane(kInf); }},
      {"far NaN", [=](Camera& c) { c.SetFarClipPlane(kNaN); }},
      {"planes swapped", [](Camera& c) { c.SetClipPlanes(50.0f, 10.0f); }},
      {"planes with zero near", [](Camera& c) { c.SetClipPlanes(0.0f, 10.0f); }},
      {"orthographic size zero", [](Camera& c) { c.SetOrthographicSize(0.0f); }},
      {"orthographic size negative", [](Camera& c) { c.SetOrthographicSize(-2.0f); }},
      {"orthographic size NaN", [=](Camera& c) { c.SetOrthographicSize(kNaN); }},
      {"orthographic size infinite", [=](Camera& c) { c.SetOrthographicSize(kInf); }},
      {"field of view NaN", [=](Camera& c) { c.SetFieldOfView(kNaN); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // A new camera for each row, so each setter is tried against the defaults. The log capture
    // starts after it and sees only what the setter reports.
    Camera* camera = Make();
    test::LogCapture log;
    c.set(*camera);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "[Camera]"), 1);
    EXPECT_EQ(log.Entries().size(), 1u);
    // A refused call must leave every setting exactly as it was. For the swapped pair this means
    // that neither of the two planes is stored.
    EXPECT_EQ(camera->NearClipPlane(), 0.3f);
    EXPECT_EQ(camera->FarClipPlane(), 1000.0f);
    EXPECT_EQ(camera->OrthographicSize(), 5.0f);
    EXPECT_EQ(camera->FieldOfView(), 60.0f);
    w->DestroyImmediate(camera->GetGameObject());
  }

  // Valid settings are taken as they are, in any order that keeps near below far.
  Camera* camera = Make();
  test::LogCapture log;
  // Far has to go first: near 2000 against the default far of 1000 is one of the refused rows
  // above.
  camera->SetFarClipPlane(5000.0f);
  camera->SetNearClipPlane(2000.0f);
  EXPECT_EQ(camera->NearClipPlane(), 2000.0f);
  EXPECT_EQ(camera->FarClipPlane(), 5000.0f);
  // Both at once, to a range the one-at-a-time setters could not reach from there.
  camera->SetClipPlanes(0.01f, 0.02f);
  EXPECT_EQ(camera->NearClipPlane(), 0.01f);
  EXPECT_EQ(camera->FarClipPlane(), 0.02f);
  camera->SetOrthographicSize(0.25f);
  EXPECT_EQ(camera->OrthographicSize(), 0.25f);
  EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(CameraTest, ViewportRectIsClampedToTheTarget) {
  struct Case {
    const char* name;
    engine::Rect set;
    engine::Rect kept;
  };
  // Clamping cuts the edges instead of sliding the rectangle. From x −0.5 and width 1 the right
  // edge is 0.5, so x becomes 0 and the width 0.5. A rectangle wholly outside collapses to zero
  // size on the nearest border, and a negative size becomes zero.
  const Case cases[] = {
      {"inside", {0.25f, 0.5f, 0.5f, 0.25f}, {0.25f, 0.5f, 0.5f, 0.25f}},
      {"past the left", {-0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}},
      {"past the top right", {0.5f, 0.75f, 1.0f, 1.0f}, {0.5f, 0.75f, 0.5f, 0.25f}},
      {"larger than the target", {-1.0f, -1.0f, 3.0f, 3.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
      {"wholly outside", {2.0f, -3.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
      {"negative size", {0.5f, 0.5f, -0.25f, -0.25f}, {0.5f, 0.5f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera* camera = Make();
    camera->SetRect(c.set);
    EXPECT_EQ(camera->Rect(), c.kept);
    const engine::Rect pixels = camera->PixelRect();
    EXPECT_FLOAT_EQ(pixels.x, c.kept.x * 540.0f);
    EXPECT_FLOAT_EQ(pixels.width, c.kept.width * 540.0f);
    EXPECT_FLOAT_EQ(pixels.height, c.kept.height * 960.0f);
    // The last two rows have zero width and height, where a plain width / height would give NaN.
    // The matrix must stay finite even so.
    const engine::Matrix4x4 projection = camera->ProjectionMatrix();
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 4; ++row) EXPECT_TRUE(std::isfinite(projection[col][row]));
    }
    w->DestroyImmediate(camera->GetGameObject());
  }

  // A rectangle with a component that is not a number is refused with a warning.
  Camera* camera = Make();
  // A rectangle different from the default, so the check below can tell "kept the old one" from
  // "went back to the default".
  camera->SetRect({0.0f, 0.0f, 0.5f, 0.5f});
  test::LogCapture log;
  camera->SetRect({std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 1.0f});
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[Camera]"), 1);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(camera->Rect(), (engine::Rect{0.0f, 0.0f, 0.5f, 0.5f}));
}

TEST_F(CameraTest, RenderWithoutADeviceDrawsNothing) {
  Camera* camera = Make();
  // Render reports through its result whether it drew, so a missing device gives false.
  EXPECT_FALSE(camera->Render());
  w.driver->RunFrames(2);  // the render pass without a device is a no-op, not a crash
}

}  // namespace
