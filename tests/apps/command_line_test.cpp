// The executable's refusals: every bad argument ends with one line and status 2 (an output that
// cannot be written where it is named too, before any run and creating nothing), a game without
// level 1 exits 2 headless and shows the reason in the window, and so does a window that
// cannot open. And --exit-when-playable, which ends either run at its first playable frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app_process.h"
#include "screenshot_check.h"
#include "common/temp_dir.h"

namespace {

struct BadArguments {
  const char* name;  // the case's name in the test list
  std::vector<std::string> args;
  const char* mentions;
};

void PrintTo(const BadArguments& bad, std::ostream* out) {
  *out << "tessellon";
  for (const std::string& arg : bad.args) *out << " '" << arg << "'";
}

class TessellonArguments : public testing::TestWithParam<BadArguments> {};

// Every entry under `root`, relative to it, in order.
std::vector<std::string> Tree(const std::filesystem::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(entry.path().lexically_relative(root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The run's folder holds a file "plain" and a folder "folder"; a refused run adds nothing.
TEST_P(TessellonArguments, ExitWithTwoAndOneLine) {
  test::TempDir dir;
  test::WriteFileText(dir / "plain", "a file");
  std::filesystem::create_directory(dir / "folder");
  const std::vector<std::string> before = Tree(dir.Path());
  const apptest::RunResult run = apptest::RunTessellon(GetParam().args, dir.Path());
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find(GetParam().mentions), std::string::npos) << run.err;
  EXPECT_EQ(Tree(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TessellonArguments,
    testing::Values(
        BadArguments{"StageNotANumber", {"--headless", "--stage", "two"}, "--stage"},
        BadArguments{"StageZero", {"--headless", "--stage", "0"}, "--stage"},
        BadArguments{"StageMissingItsValue", {"--headless", "--stage"}, "--stage"},
        BadArguments{"UnknownSwipe", {"--headless", "--swipes", "R X"}, "'X'"},
        BadArguments{"DtZero", {"--headless", "--dt", "0"}, "--dt"},
        BadArguments{"DtNotANumber", {"--headless", "--dt", "fast"}, "--dt"},
        BadArguments{"MissingLevelFile", {"--headless", "--level-file", "no/such/level.json"}, "--level-file"},
        BadArguments{"MissingAssetsFolder", {"--headless", "--assets-dir", "no/such/folder"}, "--assets-dir"},
        BadArguments{"EmptyReport", {"--headless", "--report", ""}, "--report"},
        BadArguments{"ReportIntoAFolder", {"--headless", "--report", "."}, "--report"},
        BadArguments{"ReportIntoAMissingFolder", {"--headless", "--report", "a/b/c/r.json"},
                     "--report: cannot write 'a/b/c/r.json': the folder 'a/b/c' does not exist"},
        BadArguments{"ReportUnderAFile", {"--headless", "--report", "plain/r.json"}, "--report"},
        BadArguments{"ScreenshotIntoAMissingFolder", {"--screenshot", "no/such/shot.png"}, "--screenshot"},
        BadArguments{"ScreenshotIntoAFolder", {"--screenshot", "folder"}, "--screenshot"},
        BadArguments{"ProbeIntoAMissingFolder", {"--screenshot", "shot.png", "--probe", "no/probe.json"}, "--probe"},
        BadArguments{"AudioCaptureIntoAFolder", {"--headless", "--audio-capture", "folder"}, "--audio-capture"},
        BadArguments{"AudioCaptureIntoAMissingFolder", {"--headless", "--exit-when-playable", "--audio-capture", "no/such/mix.wav"}, "--audio-capture"},
        BadArguments{"DataDirIsAFile", {"--headless", "--data-dir", "plain"}, "--data-dir: 'plain' is not a folder"},
        BadArguments{"DataDirUnderAFile", {"--headless", "--data-dir", "plain/data"}, "--data-dir"},
        BadArguments{"ScreenshotHeadless", {"--headless", "--screenshot", "shot.png"}, "--headless"},
        BadArguments{"ReportInTheWindow", {"--report", "-"}, "--headless"},
        BadArguments{"ProbeWithoutScreenshot", {"--probe", "probe.json"}, "--screenshot"},
        BadArguments{"FramesNotANumber", {"--frames", "soon"}, "--frames"},
        BadArguments{"EmptyAudioCapture", {"--headless", "--audio-capture", ""}, "audio-capture"},
        BadArguments{"SeedNotANumber", {"--headless", "--seed", "-3"}, "--seed"},
        BadArguments{"ReducedMotionNeitherOnNorOff", {"--headless", "--reduced-motion", "yes"}, "--reduced-motion"},
        BadArguments{"RecordIntoAMissingFolder", {"--headless", "--record", "no/such/run.json"}, "--record"},
        BadArguments{"RecordIntoAFolder", {"--headless", "--record", "folder"}, "--record"},
        BadArguments{"ReplayOfNoFile", {"--headless", "--replay", "no/such/run.json"}, "--replay"},
        BadArguments{"ReplayOfAFolder", {"--headless", "--replay", "folder"}, "--replay"},
        BadArguments{"ReplayNotJson", {"--headless", "--replay", "plain"}, "is not JSON"},
        BadArguments{"ReplayWithSwipes", {"--headless", "--replay", "plain", "--swipes", "U"}, "--swipes"},
        BadArguments{"ReplayWithAHint", {"--headless", "--replay", "plain", "--hint"}, "--hint"},
        BadArguments{"ReplayWithItsOwnStep", {"--replay", "plain", "--fixed-dt", "0.02"}, "--fixed-dt"},
        BadArguments{"UnknownOption", {"--fly"}, "--fly"},
        BadArguments{"StrayWord", {"--headless", "play"}, "play"}),
    [](const testing::TestParamInfo<BadArguments>& param) { return std::string(param.param.name); });

// An assets folder with the settings but no levels.
std::filesystem::path AssetsWithoutLevels(const test::TempDir& dir) {
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::create_directories(assets);
  std::filesystem::copy_file(apptest::GameAssets() / "GameSettings.json", assets / "GameSettings.json");
  return assets;
}

TEST(TessellonLevels, HeadlessWithoutLevelOneExitsWithTwo) {
  test::TempDir dir;
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "data").string(), "--assets-dir",
       AssetsWithoutLevels(dir).string(), "--report", "-"},
      dir.Path());
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("LevelInfos/Level1"), std::string::npos) << run.err;

  test::WriteFileText(dir / "broken.json", "{\"Width\": 3");
  const apptest::RunResult broken = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "data").string(), "--level-file",
       (dir / "broken.json").string()},
      dir.Path());
  EXPECT_EQ(broken.exitCode, 2) << broken.err;
  EXPECT_NE(broken.err.find("broken.json"), std::string::npos) << broken.err;
}

TEST(TessellonLevels, TheWindowShowsWhyNoLevelLoadsAndKeepsRunning) {
  test::TempDir dir;
  const apptest::RunResult run = apptest::RunTessellon(
      // Past the loading screen, which covers the game scene until about frame 185.
      {"--data-dir", (dir / "data").string(), "--assets-dir", AssetsWithoutLevels(dir).string(),
       "--fixed-dt", "0.0166667", "--frames", "200", "--screenshot", (dir / "shot.png").string()},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
  EXPECT_NE(run.err.find("LevelInfos/Level1"), std::string::npos) << run.err;
  // The banner with the reason covers the middle of the screen.
  const auto shot = apptest::LoadPng(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(apptest::ShowsNear(*shot, shot->Width() / 2, shot->Height() / 2 + shot->Height() / 10, 2,
                                 {engine::Color{0.7f, 0.1f, 0.12f, 1.0f}}));
}

// Headless, the report is still written, of the frame where the game first waits for a swipe
// (no tail after it); the window, given no frame count, ends there too.
TEST(TessellonExitWhenPlayable, BothRunsEndAtTheFirstPlayableFrame) {
  test::TempDir dir;
  const apptest::RunResult headless = apptest::RunTessellon(
      {"--headless", "--exit-when-playable", "--data-dir", (dir / "data").string(), "--report", "-"},
      dir.Path());
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  nlohmann::json report = nlohmann::json::parse(headless.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << headless.out;
  EXPECT_EQ(report["state"], "InGame");
  EXPECT_EQ(report["swipesGiven"], 0);
  EXPECT_LT(report["frames"].get<int>(), 60) << "the run went on past the first playable frame";

  const apptest::RunResult windowed = apptest::RunTessellon(
      {"--exit-when-playable", "--data-dir", (dir / "data").string()}, dir.Path());
  EXPECT_FALSE(windowed.timedOut);
  EXPECT_EQ(windowed.exitCode, 0) << windowed.err;
}

TEST(TessellonWindow, AWindowThatCannotOpenExitsWithTwo) {
  test::TempDir dir;
  const apptest::RunResult run = apptest::RunTessellon(
      {"--data-dir", (dir / "data").string(), "--frames", "2"}, dir.Path(),
      {"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("no window could be opened"), std::string::npos) << run.err;
}

}  // namespace
