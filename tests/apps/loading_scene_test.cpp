// The executable starts in the loading scene: headless it plays the loader's waits at its step
// and reports the game scene as before, in a release or a development build; in the window the
// logo shows first and the gauge after it, and without its image nothing shows in its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/temp_dir.h"
#include "screenshot_check.h"

namespace {

using nlohmann::json;

TEST(LoadingScene, HeadlessRunsThroughItToTheSameReportInEitherBuild) {
  const json solutions = apptest::ReadSolutions();
  ASSERT_TRUE(solutions.contains("Level6"));
  std::vector<json> reports;
  for (const bool dev : {false, true}) {
    SCOPED_TRACE(dev ? "development" : "release");
    test::TempDir dir;
    const std::filesystem::path data = dir / "data";
    std::vector<std::string> args = {
        "--headless", "--data-dir", data.string(), "--stage", "6", "--level-file",
        (apptest::GameAssets() / "LevelInfos" / "Level6.json").string(), "--swipes",
        solutions["Level6"].get<std::string>(), "--report", "-"};
    if (dev) args.emplace_back("--dev");
    const apptest::RunResult run = apptest::RunTessellon(args, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(apptest::Complaints(run.err).empty()) << run.err;
    json report = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_EQ(report["result"], "cleared");
    // The logo's second and the fade's second at 60 frames a second, App being ready by then.
    ASSERT_TRUE(report["loadingFrames"].is_number_unsigned());
    EXPECT_GE(report["loadingFrames"].get<int>(), 120);
    EXPECT_LE(report["loadingFrames"].get<int>(), 124);
    reports.push_back(report);

    // App made the profile and recorded what the SDKs would have been sent.
    const std::string profile = test::ReadFileText(data / "VQBzAGUAcgBEAGEAdABhAA==");
    EXPECT_FALSE(profile.empty());
    EXPECT_EQ(profile.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    std::istringstream calls(test::ReadFileText(data / "sdk-calls.jsonl"));
    std::vector<std::string> names;
    for (std::string line; std::getline(calls, line);) {
      const json call = json::parse(line, nullptr, false);
      ASSERT_TRUE(call.is_object()) << line;
      names.push_back(call["sdk"].get<std::string>() + "." + call["call"].get<std::string>());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"social.Init", "social.ActivateApp",
                                               "social.SetAdvertiserTrackingEnabled",
                                               "backend.CheckAndFixDependenciesAsync"}));
  }
  EXPECT_EQ(reports[0], reports[1]);
}

TEST(LoadingScene, HeadlessStopsAtTheFirstPlayableFrameOfTheGameScene) {
  test::TempDir dir;
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--exit-when-playable", "--data-dir", (dir / "data").string(), "--report",
       "-"},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  json report = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  EXPECT_EQ(report["state"], "InGame");
  EXPECT_LE(report["frames"].get<int>(), 3) << "counted from the game scene's load";
}

// Frame 30: the logo on the dark ground, no gauge. Frame 150: the logo gone, the gauge about
// half way (the game scene loaded at frame 122; the gauge fills in 60 frames from there).
TEST(LoadingScene, TheWindowShowsTheLogoThenTheGauge) {
  test::TempDir dir;
  const engine::Color logoGreen{0x2E / 255.0f, 0xC4 / 255.0f, 0x8F / 255.0f, 1.0f};
  const engine::Color gaugeBlue{0.24f, 0.55f, 1.0f, 1.0f};
  struct Shot {
    int frame;
    bool logo;
    bool gauge;
  };
  for (const Shot& expected : {Shot{30, true, false}, Shot{150, false, true}}) {
    SCOPED_TRACE(testing::Message() << "frame " << expected.frame);
    const std::filesystem::path file = dir / ("shot" + std::to_string(expected.frame) + ".png");
    const apptest::RunResult run = apptest::RunTessellon(
        {"--data-dir", (dir / "data").string(), "--fixed-dt", "0.0166667", "--frames",
         std::to_string(expected.frame), "--screenshot", file.string()},
        dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto shot = apptest::LoadPng(file);
    ASSERT_NE(shot, nullptr);
    // Positions on the 1080 x 1920 canvas, scaled to the window; y from the bottom.
    const auto at = [&shot](float x, float y) {
      return std::pair{static_cast<int>(x / 1080.0f * static_cast<float>(shot->Width())),
                       static_cast<int>(y / 1920.0f * static_cast<float>(shot->Height()))};
    };
    const auto [tileX, tileY] = at(478.0f, 1170.0f);       // the green tile's upper half
    const auto [fillX, fillY] = at(400.0f, 620.0f);        // the gauge's first part
    const auto [emptyX, emptyY] = at(690.0f, 620.0f);      // the bar's far end, not yet filled
    EXPECT_EQ(apptest::ShowsNear(*shot, tileX, tileY, 2, {logoGreen}), expected.logo);
    EXPECT_EQ(apptest::ShowsNear(*shot, fillX, fillY, 1, {gaugeBlue}), expected.gauge);
    EXPECT_FALSE(apptest::ShowsNear(*shot, emptyX, emptyY, 1, {gaugeBlue}));
  }
}

// Without its logo image the loading screen stays dark where the logo would be, through the
// logo's second and its fade, and the game scene still comes.
TEST(LoadingScene, AMissingLogoLeavesTheScreenDarkAndTheGameComes) {
  test::TempDir dir;
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::copy(apptest::GameAssets(), assets, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(std::filesystem::remove(assets / "Textures" / "Logo.png"));
  for (const int frame : {30, 100}) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const std::filesystem::path file = dir / ("shot" + std::to_string(frame) + ".png");
    const apptest::RunResult run = apptest::RunTessellon(
        {"--assets-dir", assets.string(), "--data-dir", (dir / "data").string(), "--fixed-dt",
         "0.0166667", "--frames", std::to_string(frame), "--screenshot", file.string()},
        dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Textures/Logo"), std::string::npos) << run.err;
    const auto shot = apptest::LoadPng(file);
    ASSERT_NE(shot, nullptr);
    // The logo's centre on the 1080 x 1920 canvas, y from the bottom: the dark ground.
    const engine::Color32 pixel = shot->GetPixel32(shot->Width() / 2, shot->Height() * 1040 / 1920);
    const engine::Color32 ground{18, 23, 38, 255};  // (0.07, 0.09, 0.15)
    const int apart =
        std::abs(pixel.r - ground.r) + std::abs(pixel.g - ground.g) + std::abs(pixel.b - ground.b);
    EXPECT_LE(apart, 6) << int{pixel.r} << "," << int{pixel.g} << "," << int{pixel.b};
  }
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--exit-when-playable", "--assets-dir", assets.string(), "--data-dir",
       (dir / "data").string(), "--report", "-"},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  json report = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  EXPECT_EQ(report["state"], "InGame");
  EXPECT_GE(report["loadingFrames"].get<int>(), 120) << "the logo's time is still waited";
}

}  // namespace
