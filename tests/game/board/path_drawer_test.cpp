// The path line: lifted points, the record, the growing last segment, cutting and moving the
// start.
#include "game/board/path_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/render/line_renderer.h"

namespace {

using engine::Vector3;
using Tessellon::Common::PathDrawer;

// A 1/64 s step keeps the animation's timer exact in binary.
constexpr double STEP = 1.0 / 64.0;
const Vector3 UP(0.0f, PathDrawer::LINE_OFFSET_Y, 0.0f);

class PathDrawerFixture : public ::testing::Test {
 protected:
  PathDrawerFixture() {
    engine::GameObject* go = tw->CreateGameObject("Path");
    line = go->AddComponent<engine::LineRenderer>();
    drawer = go->AddComponent<PathDrawer>();
    drawer->SetLineRenderer(line);
    drawer->Init();
  }

  test::TestWorld tw{STEP};
  engine::LineRenderer* line = nullptr;
  PathDrawer* drawer = nullptr;
  const std::vector<Vector3> path{Vector3(0.5f, 0.0f, 0.5f), Vector3(0.5f, 0.0f, 4.5f),
                                  Vector3(3.5f, 0.0f, 4.5f)};
};

TEST_F(PathDrawerFixture, DrawsLiftedPointsAndGrowsTheLastSegmentOverItsTime) {
  EXPECT_EQ(line->PositionCount(), 0);
  drawer->DrawPath(path);  // before any frame: the first step adds nothing

  ASSERT_EQ(line->PositionCount(), 3);
  EXPECT_EQ(line->GetPosition(0), path[0] + UP);
  EXPECT_EQ(line->GetPosition(1), path[1] + UP);
  EXPECT_EQ(drawer->Positions(), (std::vector<Vector3>{path[0] + UP, path[1] + UP}));
  test::ExpectNear(line->GetPosition(2), path[1] + UP);

  const Vector3 from = path[1] + UP;
  const Vector3 to = path[2] + UP;
  for (int frame = 1; frame <= 23; ++frame) {  // 0.35 s is 22.4 frames
    tw.driver->RunFrame();
    const float t =
        std::min(1.0f, static_cast<float>(frame * STEP) / PathDrawer::TIME_DRAW_LASTLINE);
    SCOPED_TRACE(frame);
    test::ExpectNear(line->GetPosition(2), from + (to - from) * t);
    EXPECT_TRUE(drawer->IsAnimating());
  }
  tw.driver->RunFrame();
  EXPECT_FALSE(drawer->IsAnimating());
  EXPECT_EQ(line->GetPosition(2), to);
  EXPECT_EQ(drawer->Positions().size(), 2u);  // the animated point is not recorded
}

TEST_F(PathDrawerFixture, EdgeCasesOfDrawing) {
  // An empty path changes nothing, not even a running animation.
  drawer->DrawPath(path);
  tw.driver->RunFrames(5);
  const Vector3 midway = line->GetPosition(2);
  drawer->DrawPath({});
  EXPECT_TRUE(drawer->IsAnimating());
  EXPECT_EQ(line->PositionCount(), 3);
  EXPECT_EQ(line->GetPosition(2), midway);

  // One point: drawn alone, recorded, no animation.
  drawer->DrawPath({Vector3(2.0f, 0.0f, 2.0f)});
  EXPECT_FALSE(drawer->IsAnimating());
  ASSERT_EQ(line->PositionCount(), 1);
  EXPECT_EQ(line->GetPosition(0), Vector3(2.0f, 0.0f, 2.0f) + UP);
  EXPECT_EQ(drawer->Positions().size(), 1u);

  // Two points: the first recorded, the second growing from it.
  drawer->DrawPath({path[0], path[1]});
  EXPECT_TRUE(drawer->IsAnimating());
  EXPECT_EQ(drawer->Positions(), std::vector<Vector3>{path[0] + UP});
  tw.driver->RunSeconds(0.5);
  EXPECT_EQ(line->GetPosition(1), path[1] + UP);
}

TEST_F(PathDrawerFixture, CuttingRebuildsTheLineFromTheRecord) {
  drawer->DrawPath(path);
  tw.driver->RunFrames(3);
  drawer->CutPathStart();
  EXPECT_FALSE(drawer->IsAnimating());
  ASSERT_EQ(line->PositionCount(), 1);  // ends at the path's second-last point
  EXPECT_EQ(line->GetPosition(0), path[1] + UP);
  EXPECT_EQ(drawer->Positions(), std::vector<Vector3>{path[1] + UP});

  drawer->CutPathStart();
  EXPECT_EQ(line->PositionCount(), 0);
  EXPECT_TRUE(drawer->Positions().empty());

  // Nothing recorded: the line stays as it is.
  drawer->DrawPath({path[0]});
  drawer->CutPathStart();
  drawer->CutPathStart();
  EXPECT_EQ(line->PositionCount(), 0);
  tw.driver->RunFrames(30);
  EXPECT_EQ(line->PositionCount(), 0);
}

TEST_F(PathDrawerFixture, MovingTheStartStopsTheAnimationWhereItIs) {
  drawer->DrawPath(path);
  tw.driver->RunFrames(10);
  const Vector3 partial = line->GetPosition(2);
  drawer->RefreshPathStartPosition(Vector3(0.5f, 0.0f, 2.0f));
  EXPECT_EQ(line->GetPosition(0), Vector3(0.5f, 0.0f, 2.0f) + UP);
  EXPECT_EQ(drawer->Positions().front(), path[0] + UP);  // the record keeps the corner
  tw.driver->RunFrames(30);
  EXPECT_EQ(line->GetPosition(2), partial);
  EXPECT_FALSE(drawer->IsAnimating());
}

TEST(PathDrawer, WithoutALineRendererItReportsAndDrawsNothing) {
  test::LogCapture log;
  test::TestWorld tw;
  auto* drawer = tw->CreateGameObject("Path")->AddComponent<PathDrawer>();
  drawer->Init();
  drawer->DrawPath({Vector3(0.0f), Vector3(1.0f)});
  drawer->CutPathStart();
  drawer->RefreshPathStartPosition(Vector3(0.0f));
  EXPECT_TRUE(log.Contains("[PathDrawer - DrawPath] LineRenderer is null"));
  EXPECT_TRUE(drawer->Positions().empty());
}

}  // namespace
