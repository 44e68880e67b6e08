// The frame-rate meter on a headless world with chosen frame times: the rates, the moving
// average and its first report once the window is full, time steps that are skipped, the one
// meter object, and the read-out drawn without allocating.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/allocation_counter.h"
#include "engine/math.h"
#include "engine/render/ui_mesh.h"
#include "engine/ui/ui_system.h"
#include "util/frame_helper.h"

namespace {

using Corvantis::Util::FrameHelper;

class FrameHelperTest : public ::testing::Test {
 protected:
  ~FrameHelperTest() override { FrameHelper::Release(); }

  void RunFrameOf(double seconds) { world->RunFrame(seconds, seconds); }

  void Listen() {
    FrameHelper::AddOnChangeFrameListener(
        FrameHelper::OnChangeFrameAction::Handler::FromCallable(
            [this](float average) { reports.push_back(average); }));
  }

  test::TestWorld world;
  std::vector<float> reports;
};

TEST_F(FrameHelperTest, WithoutAveragingOnlyTheRatesMove) {
  FrameHelper::Init();
  Listen();
  for (const double step : {0.02, 0.04, 0.01, 0.025}) RunFrameOf(step);
  EXPECT_FLOAT_EQ(FrameHelper::FPS(), 40.0f);
  EXPECT_FLOAT_EQ(FrameHelper::MinFPS(), 25.0f);
  EXPECT_FLOAT_EQ(FrameHelper::MaxFPS(), 100.0f);
  EXPECT_EQ(FrameHelper::AvgFPS(), 0.0f);
  EXPECT_FALSE(FrameHelper::ValidAvgFPS());
  EXPECT_TRUE(reports.empty());
}

TEST_F(FrameHelperTest, FirstReportComesAfterTheWindowFills) {
  FrameHelper::Init(true, 10);
  Listen();
  // Nine frames at 50 per second and a tenth at 100 fill the window; its average is 55.
  for (int frame = 1; frame <= 9; ++frame) RunFrameOf(0.02);
  EXPECT_FALSE(FrameHelper::ValidAvgFPS());
  EXPECT_FLOAT_EQ(FrameHelper::AvgFPS(), 45.0f);  // the ring still holds a zero
  RunFrameOf(0.01);
  EXPECT_TRUE(FrameHelper::ValidAvgFPS());
  EXPECT_FLOAT_EQ(FrameHelper::AvgFPS(), 55.0f);
  EXPECT_FLOAT_EQ(FrameHelper::OldAvgFPS(), 55.0f);
  // The extremes of the warm-up are dropped: the meter starts over from 300.
  EXPECT_EQ(FrameHelper::FPS(), 0.0f);
  EXPECT_EQ(FrameHelper::MaxFPS(), 0.0f);
  EXPECT_EQ(FrameHelper::MinFPS(), 300.0f);
  EXPECT_TRUE(reports.empty());

  // Each frame at 56 per second replaces a 50 and lifts the average by 0.6: the report comes
  // once it is a whole frame per second away from the last report, not from the last frame.
  const float expected[] = {55.6f, 56.2f, 56.8f, 57.4f};
  const std::size_t reportsAfter[] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    RunFrameOf(1.0 / 56.0);
    EXPECT_NEAR(FrameHelper::AvgFPS(), expected[i], 1e-3f);
    EXPECT_EQ(reports.size(), reportsAfter[i]) << "frame " << 11 + i;
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NEAR(reports[0], 56.2f, 1e-3f);
  EXPECT_NEAR(reports[1], 57.4f, 1e-3f);
  EXPECT_EQ(FrameHelper::OldAvgFPS(), reports[1]);
  EXPECT_NEAR(FrameHelper::MinFPS(), 56.0f, 1e-3f);
}

TEST_F(FrameHelperTest, FramesWithoutTimeAreNotMeasured) {
  FrameHelper::Init(true, 2);
  RunFrameOf(0.02);
  RunFrameOf(0.0);
  EXPECT_FLOAT_EQ(FrameHelper::FPS(), 50.0f);
  EXPECT_FALSE(FrameHelper::ValidAvgFPS());
  RunFrameOf(0.04);
  EXPECT_TRUE(FrameHelper::ValidAvgFPS());
  EXPECT_FLOAT_EQ(FrameHelper::AvgFPS(), 37.5f);
  EXPECT_TRUE(std::isfinite(FrameHelper::MinFPS()));
}

TEST_F(FrameHelperTest, SecondInitKeepsTheOneMeter) {
  FrameHelper::Init(true, 4);
  RunFrameOf(0.02);             // the meter starts, averaging over 4 frames
  FrameHelper::Init(false, 2);  // and keeps that
  for (int frame = 0; frame < 3; ++frame) RunFrameOf(0.02);
  int meters = 0;
  for (engine::GameObject* root : world->RootObjects()) {
    if (root->Name() == "[FrameHelper]") {
      ++meters;
      EXPECT_TRUE(world->IsPersistent(root));
    }
  }
  EXPECT_EQ(meters, 1);
  EXPECT_TRUE(FrameHelper::ValidAvgFPS());
}

TEST(FrameHelperWithoutWorld, InitWithoutAWorldSaysSo) {
  test::LogCapture log;
  FrameHelper::Init();
  EXPECT_TRUE(log.Contains("[FrameHelper.Init] 프레임 헬퍼 오브젝트를 생성하지 못했습니다."));
  FrameHelper::Release();
}

// The colours the labels of the last drawn frame use, as bytes.
std::vector<engine::Color32> LabelColours(engine::World& world) {
  std::vector<engine::Color32> colours;
  for (const engine::UiVertex& vertex : engine::UiSystem::Of(world).GuiMesh().vertices) {
    if (std::find(colours.begin(), colours.end(), vertex.color) == colours.end()) {
      colours.push_back(vertex.color);
    }
  }
  return colours;
}

TEST_F(FrameHelperTest, ReadOutDrawsItsLinesWithoutAllocating) {
  const auto has = [](const std::vector<engine::Color32>& colours, engine::Color colour) {
    return std::find(colours.begin(), colours.end(), engine::ToColor32(colour)) != colours.end();
  };
  FrameHelper::Init(true, 3);
  RunFrameOf(0.02);
  EXPECT_TRUE(engine::UiSystem::Of(*world).GuiMesh().vertices.empty());  // hidden
  FrameHelper::SetVisible(true);
  for (int frame = 0; frame < 5; ++frame) RunFrameOf(0.02);
  const std::vector<engine::Color32> averaged = LabelColours(*world);
  EXPECT_TRUE(has(averaged, engine::Color::YELLOW));
  EXPECT_TRUE(has(averaged, engine::Color::RED));
  EXPECT_TRUE(has(averaged, engine::Color::GREEN));
  EXPECT_FALSE(has(averaged, engine::Color::BLACK));

  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (int frame = 0; frame < 10; ++frame) RunFrameOf(0.02);
  EXPECT_EQ(engine::AllocationCounter::Count() - before, 0u);
}

TEST_F(FrameHelperTest, ReadOutSitsBelowTheTopInset) {
  world->GetScreen() = engine::ScreenInfo{1080, 1920, 320.0f, engine::Rect{0, 0, 1080, 1800}};
  FrameHelper::Init();
  FrameHelper::SetVisible(true);
  RunFrameOf(0.02);
  const std::vector<engine::Color32> plain = LabelColours(*world);
  const auto has = [&plain](engine::Color colour) {
    return std::find(plain.begin(), plain.end(), engine::ToColor32(colour)) != plain.end();
  };
  EXPECT_TRUE(has(engine::Color::BLACK));
  EXPECT_FALSE(has(engine::Color::YELLOW));
  // Mesh y grows upwards from the bottom: the first line starts 120 + 15 px below the top.
  float highest = 0.0f;
  for (const engine::UiVertex& vertex : engine::UiSystem::Of(*world).GuiMesh().vertices) {
    highest = std::max(highest, vertex.position.y);
  }
  EXPECT_LE(highest, 1920.0f - 135.0f + 0.5f);
  EXPECT_GT(highest, 1920.0f - 135.0f - 40.0f);
}

}  // namespace
