// Trails: points dropped as the object moves, aged by game time, cleared when the trail is
// turned off and on, and drawn as a strip that narrows towards its old end.
#include "engine/render/trail_renderer.h"

#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "recording_device.h"

namespace {

using engine::Vector3;

struct TrailTest : ::testing::Test {
  void SetUp() override {
    mover = w->CreateGameObject("mover");
    trail = mover->AddComponent<engine::TrailRenderer>();
    trail->SetTime(0.5f);
    trail->SetMinVertexDistance(0.25f);
  }
  // One frame with the object moved by `step` first.
  void Move(Vector3 step, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      mover->GetTransform()->SetPosition(mover->GetTransform()->Position() + step);
      w.driver->RunFrame();
    }
  }
  test::TestWorld w{1.0 / 50.0};
  engine::GameObject* mover = nullptr;
  engine::TrailRenderer* trail = nullptr;
};

TEST_F(TrailTest, DropsAPointEachTimeTheObjectHasMovedFarEnough) {
  Move({0.1f, 0, 0}, 10);
  // Points at x = 0.1 (the first), then whenever 0.25 away from the previous: 0.4, 0.7, 1.0.
  ASSERT_EQ(trail->PositionCount(), 4);
  EXPECT_NEAR(trail->GetPosition(0).x, 0.1f, 1e-5f);
  EXPECT_NEAR(trail->GetPosition(1).x, 0.4f, 1e-5f);
  EXPECT_NEAR(trail->GetPosition(3).x, 1.0f, 1e-5f);
  EXPECT_GT(trail->GetAge(0), trail->GetAge(3));
}

TEST_F(TrailTest, PointsExpireAfterTheTrailTime) {
  Move({1, 0, 0}, 50);  // one point per frame, each lives 0.5 s = 25 frames
  EXPECT_GE(trail->PositionCount(), 25);
  EXPECT_LE(trail->PositionCount(), 26);
  EXPECT_LE(trail->GetAge(0), 0.5f + 1e-4f);
  EXPECT_NEAR(trail->GetPosition(trail->PositionCount() - 1).x, 50.0f, 1e-4f);

  // Standing still, the old points fade away; only the point where the object stands stays.
  Move({0, 0, 0}, 30);
  EXPECT_EQ(trail->PositionCount(), 1);
  EXPECT_NEAR(trail->GetPosition(0).x, 50.0f, 1e-4f);

  // Not emitting: nothing new, and the rest runs out.
  trail->SetEmitting(false);
  Move({1, 0, 0}, 30);
  EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(TrailTest, TurningItOffAndOnStartsAfresh) {
  Move({1, 0, 0}, 5);
  ASSERT_EQ(trail->PositionCount(), 5);
  trail->SetEnabled(false);
  EXPECT_EQ(trail->PositionCount(), 0);
  Move({1, 0, 0}, 3);  // disabled: no points dropped
  trail->SetEnabled(true);
  EXPECT_EQ(trail->PositionCount(), 0);
  Move({0, 0, 0});
  ASSERT_EQ(trail->PositionCount(), 1);
  EXPECT_NEAR(trail->GetPosition(0).x, 8.0f, 1e-5f);

  Move({1, 0, 0}, 3);
  mover->SetActive(false);
  mover->SetActive(true);
  EXPECT_EQ(trail->PositionCount(), 0);

  Move({1, 0, 0}, 3);
  trail->Clear();
  EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(TrailTest, DrawsAStripFromTheObjectNarrowingAndFading) {
  test::RecordingDevice device;
  engine::RenderSystem::Of(*w).SetDevice(&device);
  engine::GameObject* eye = w->CreateGameObject("eye");
  eye->GetTransform()->SetPosition({0, 0, -10});
  eye->AddComponent<engine::Camera>();
  trail->SetStartWidth(1.0f);
  trail->SetEndWidth(0.0f);
  trail->SetStartColor(engine::Color::RED);
  trail->SetEndColor({1, 0, 0, 0});
  Move({0.5f, 0, 0}, 4);  // points at x = 0.5 .. 2.0; the newest is at the object
  ASSERT_FALSE(device.draws.empty());
  const test::RecordingDevice::Draw& strip = device.draws.back();
  EXPECT_EQ(strip.material->RenderMode(), engine::RenderMode::Transparent);
  ASSERT_EQ(strip.vertices.size(), 8u);  // two per point
  // The newest end is full width and opaque, spread across the view (y), not along it.
  const Vector3 headA = strip.vertices[6];
  const Vector3 headB = strip.vertices[7];
  EXPECT_NEAR(engine::Distance(headA, headB), 1.0f, 1e-4f);
  EXPECT_NEAR(headA.x, 2.0f, 1e-4f);
  EXPECT_NEAR(std::abs(headA.y - headB.y), 1.0f, 1e-4f);
  EXPECT_EQ(strip.colors[6].a, 255);
  // Older points are narrower and more transparent.
  EXPECT_LT(engine::Distance(strip.vertices[0], strip.vertices[1]), 1.0f);
  EXPECT_LT(strip.colors[0].a, strip.colors[6].a);
  // Every face turns to the camera.
  for (const Vector3 n : strip.normals) EXPECT_LT(n.z, 0.0f);
}

}  // namespace
