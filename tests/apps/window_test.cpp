// The game in a real X window (Xvfb): at a mining and a money stage the screenshot shows the
// floor, the hero and an enemy where the camera puts them; scripted swipes play in the window
// and its probe reports them as the headless run does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/temp_dir.h"
#include "screenshot_check.h"

namespace {

using nlohmann::json;

bool HaveXvfb() {
  return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

// Runs the game under Xvfb with the window's own options.
apptest::RunResult RunInXvfb(const test::TempDir& dir, std::vector<std::string> args) {
  std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 540x960x24",
                                   apptest::Executable().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return apptest::Run(argv, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"},
                      dir.Path());
}

std::vector<engine::Color> Colours(const json& part) {
  std::vector<engine::Color> colours;
  const json list = part.contains("colors") ? part.at("colors") : json::array();
  for (const json& hex : list) {
    if (auto colour = engine::ColorFromHex(hex.get<std::string>())) colours.push_back(*colour);
  }
  return colours;
}

class WindowShot : public testing::TestWithParam<int> {};

TEST_P(WindowShot, TheBoardIsOnScreen) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  test::TempDir dir;
  const apptest::RunResult run = RunInXvfb(
      dir, {"--data-dir", (dir / "data").string(), "--stage", std::to_string(GetParam()),
            // The loading screen covers the board until about frame 185.
            "--fixed-dt", "0.0166667", "--frames", "220", "--screenshot", (dir / "shot.png").string(),
            "--probe", (dir / "probe.json").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Not const: a missing member then reads as null instead of reaching past the end.
  json probe = json::parse(test::ReadFileText(dir / "probe.json"), nullptr, false);
  ASSERT_TRUE(probe.is_object());
  const auto shot = apptest::LoadPng(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(probe["screen"], json::array({shot->Width(), shot->Height()}));
  EXPECT_EQ(probe["mode"], GetParam() == 1 ? "Mining" : "Money");

  for (const char* part : {"floor", "hero", "enemy"}) {
    ASSERT_TRUE(probe.contains(part)) << part;
    const int x = probe[part]["point"][0].get<int>();
    const int y = probe[part]["point"][1].get<int>();
    ASSERT_TRUE(x >= 0 && y >= 0 && x < shot->Width() && y < shot->Height()) << part;
    EXPECT_TRUE(apptest::ShowsNear(*shot, x, y, 3, Colours(probe[part])))
        << part << " at " << x << "," << y << " shows "
        << engine::ColorToHex(engine::ToColor(shot->GetPixel32(x, y)), false);
  }
}

INSTANTIATE_TEST_SUITE_P(MiningAndMoney, WindowShot, testing::Values(1, 6));

TEST(WindowRun, ScriptedSwipesPlayInTheWindow) {
  test::TempDir dir;
  // The offscreen driver runs the same window code without a display server.
  const apptest::RunResult run = apptest::RunTessellon(
      {"--data-dir", (dir / "data").string(), "--stage", "6", "--swipes", "U R", "--fixed-dt",
       "0.0166667", "--frames", "400", "--screenshot", (dir / "shot.png").string(), "--probe",
       (dir / "probe.json").string()},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Not const: a missing member then reads as null instead of reaching past the end.
  json probe = json::parse(test::ReadFileText(dir / "probe.json"), nullptr, false);
  ASSERT_TRUE(probe.is_object());
  EXPECT_EQ(probe["report"]["result"], "cleared");
  EXPECT_EQ(probe["report"]["swipesMoved"], 2);

  // The probe's report counts as the headless one does at the same step: the loading scene's
  // frames apart, the game scene's frames and death times from its load, the swipes given.
  const apptest::RunResult headless = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "headless").string(), "--stage", "6", "--swipes", "U R",
       "--dt", "0.0166667", "--report", "-"},
      dir.Path());
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  json report = json::parse(headless.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << headless.out;
  json windowed = probe["report"];
  ASSERT_TRUE(windowed["frames"].is_number_unsigned() &&
              windowed["loadingFrames"].is_number_unsigned())
      << windowed.dump();
  EXPECT_EQ(windowed["frames"].get<int>() + windowed["loadingFrames"].get<int>(), 400);
  EXPECT_EQ(windowed["deathTimes"].size(), 3u);
  // The headless run goes on past frame 400 until its tail is over; the rest is the same.
  report.erase("frames");
  windowed.erase("frames");
  EXPECT_EQ(windowed, report);
}

}  // namespace
