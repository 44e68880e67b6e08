// Line renderers: the point list, local or world placement, and the camera-facing strip.
#include "common/expect_near.h"
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "recording_device.h"

namespace {

using engine::Vector3;

using test::ExpectNear;

// Drives one LineRenderer, made afresh for each test on an object called "path". The first tests
// go through its point list and placement directly, without running a frame. The drawing test
// attaches a recording device and a camera to the same world, runs a frame and examines the
// vertices, colours and normals that reached the device.
struct LineTest : ::testing::Test {
  void SetUp() override {
    line = w->CreateGameObject("path")->AddComponent<engine::LineRenderer>();
  }
  test::TestWorld w;
  engine::LineRenderer* line = nullptr;
};

TEST_F(LineTest, PositionsAreSetReadAndResized) {
  EXPECT_EQ(line->PositionCount(), 0);
  line->SetPositionCount(3);
  EXPECT_EQ(line->PositionCount(), 3);
  ExpectNear(line->GetPosition(2), {0, 0, 0});
  line->SetPosition(1, {1, 0.15f, 2});
  ExpectNear(line->GetPosition(1), {1, 0.15f, 2});
  line->SetPositionCount(2);  // shrinking keeps the leading points
  ExpectNear(line->GetPosition(1), {1, 0.15f, 2});
  // A negative count is taken as 0 and empties the list.
  line->SetPositionCount(-4);
  EXPECT_EQ(line->PositionCount(), 0);

  const std::vector<Vector3> path{{0.5f, 0.15f, 0.5f}, {3.5f, 0.15f, 0.5f}, {3.5f, 0.15f, 4.5f}};
  line->SetPositions(path);
  ASSERT_EQ(line->PositionCount(), 3);
  ExpectNear(line->GetPosition(2), path[2]);
}

// With two points the valid indices are 0 and 1, so 2 is the first one past the end. A bad read
// gives the zero vector and a bad write changes nothing, each with one error in the log.
TEST_F(LineTest, OutOfRangeIndicesAreReportedAndIgnored) {
  line->SetPositionCount(2);
  for (const int index : {-1, 2, 100}) {
    SCOPED_TRACE(index);
    // Made anew for each index, so the counts of 1 below cover a single write and a single read.
    test::LogCapture log;
    line->SetPosition(index, {9, 9, 9});
    ExpectNear(line->GetPosition(index), {0, 0, 0});
    EXPECT_EQ(log.Count(engine::LogType::Error, "[LineRenderer] SetPosition"), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, "[LineRenderer] GetPosition"), 1);
  }
  ExpectNear(line->GetPosition(0), {0, 0, 0});
  ExpectNear(line->GetPosition(1), {0, 0, 0});
}

TEST_F(LineTest, LocalPointsFollowTheObject) {
  const std::vector<Vector3> path{{0, 0, 0}, {0, 0, 2}};
  line->SetPositions(path);
  engine::Transform* t = line->GetTransform();
  t->SetPosition({5, 0, 0});
  t->SetRotation(engine::Euler(0, 90, 0));
  ExpectNear(line->WorldPosition(1), {0, 0, 2});  // world space by default
  line->SetUseWorldSpace(false);
  // The quarter turn about y takes (0, 0, 2) to (2, 0, 0), and the object's position adds 5 along
  // x.
  ExpectNear(line->WorldPosition(1), {7, 0, 0});
  line->SetWidth(0.5f);
  // The points span x from 5 to 7, and half the width, 0.25, is added on every side. That gives
  // 4.75 to 7.25 in x and ±0.25 in y and z.
  const engine::Bounds b = line->Bounds();
  ExpectNear(b.Min(), {4.75f, -0.25f, -0.25f});
  ExpectNear(b.Max(), {7.25f, 0.25f, 0.25f});
}

TEST_F(LineTest, DrawsAStripFacingTheCameraWithWidthAndColourAlongIt) {
  test::RecordingDevice device;
  engine::RenderSystem::Of(*w).SetDevice(&device);
  engine::GameObject* eye = w->CreateGameObject("eye");
  eye->GetTransform()->SetPosition({2, 10, 0});
  eye->GetTransform()->SetRotation(engine::Euler(90, 0, 0));  // looking straight down
  eye->AddComponent<engine::Camera>()->SetOrthographic(true);
  // An L across the floor: 3 along x, then 1 along z.
  const std::vector<Vector3> path{{0, 0, 0}, {3, 0, 0}, {3, 0, 1}};
  line->SetPositions(path);
  line->SetStartWidth(0.4f);
  line->SetEndWidth(0.0f);
  line->SetStartColor(engine::Color::WHITE);
  line->SetEndColor(engine::Color::BLUE);
  w.driver->RunFrame();
  ASSERT_EQ(device.draws.size(), 1u);
  const auto& strip = device.draws.front();
  // Two vertices for each of the three points, one on either side of the line.
  ASSERT_EQ(strip.vertices.size(), 6u);
  // Seen from above the strip lies flat on the floor, spread across its direction.
  EXPECT_NEAR(strip.vertices[0].x, 0.0f, 1e-4f);
  // Half the start width of 0.4. The sign is left open, so either side may come first, and the sum
  // checked next shows that the pair is centred on the point.
  EXPECT_NEAR(std::abs(strip.vertices[0].z), 0.2f, 1e-4f);
  ExpectNear(strip.vertices[1] + strip.vertices[0], {0, 0, 0});
  for (const Vector3 v : strip.vertices) EXPECT_NEAR(v.y, 0.0f, 1e-5f);
  // Width and colour follow the length: the corner is 3/4 of the way along.
  EXPECT_NEAR(engine::Distance(strip.vertices[2], strip.vertices[3]), 0.1f, 1e-4f);
  EXPECT_EQ(strip.colors[2], engine::ToColor32(engine::Color::Lerp(engine::Color::WHITE,
                                                                   engine::Color::BLUE, 0.75f)));
  // An end width of 0 still gives two vertices, at the same place.
  EXPECT_NEAR(engine::Distance(strip.vertices[4], strip.vertices[5]), 0.0f, 1e-5f);
  EXPECT_EQ(strip.colors[5], engine::ToColor32(engine::Color::BLUE));
  for (const Vector3 n : strip.normals) ExpectNear(n, {0, 1, 0});

  // Fewer than two points draw nothing.
  line->SetPositionCount(1);
  // Clears the first frame's draw, which would otherwise make the check for an empty list fail.
  device.Reset();
  w.driver->RunFrame();
  EXPECT_TRUE(device.draws.empty());
}

}  // namespace
