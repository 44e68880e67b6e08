// A settings file with UI sizes at the ends of the float range: the game warns once, keeps the
// default and plays level 1 to the end, headless and in its window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_process.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

// A copy of the staged assets whose settings give the HUD `referenceResolution`.
std::filesystem::path AssetsWithReferenceResolution(const test::TempDir& dir, const json& resolution) {
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::copy(apptest::GameAssets(), assets, std::filesystem::copy_options::recursive);
  json settings = json::parse(test::ReadFileText(assets / "GameSettings.json"));
  settings["hud"]["referenceResolution"] = resolution;
  test::WriteFileText(assets / "GameSettings.json", settings.dump(2));
  return assets;
}

class HostileSettings : public testing::TestWithParam<const char*> {};

TEST_P(HostileSettings, TheGameWarnsOnceAndPlaysWithTheDefault) {
  const json solutions = apptest::ReadSolutions();
  ASSERT_TRUE(solutions.contains("Level1"));
  const std::string swipes = solutions["Level1"].get<std::string>();
  test::TempDir dir;
  const std::string assets = AssetsWithReferenceResolution(dir, json::parse(GetParam())).string();

  const apptest::RunResult run = apptest::RunTessellon(
      // A development build: a release build's log keeps errors only.
      {"--headless", "--dev", "--assets-dir", assets, "--data-dir", (dir / "data").string(), "--stage", "1",
       "--level-file", assets + "/LevelInfos/Level1.json", "--swipes", swipes, "--report", "-"},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  json report = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  EXPECT_EQ(report["state"], "EndGame");
  EXPECT_EQ(report["result"], "cleared");
  const std::vector<std::string> complaints = apptest::Complaints(run.err);
  ASSERT_EQ(complaints.size(), 1u) << run.err;
  EXPECT_NE(complaints[0].find("hud.referenceResolution"), std::string::npos) << complaints[0];

  // The window draws the same HUD: a few frames past the loading screen and a clean exit.
  const apptest::RunResult windowed = apptest::RunTessellon(
      {"--dev", "--assets-dir", assets, "--data-dir", (dir / "data").string(), "--fixed-dt",
       "0.0166667", "--frames", "200"},
      dir.Path());
  EXPECT_EQ(windowed.exitCode, 0) << windowed.err;
  EXPECT_EQ(apptest::Complaints(windowed.err).size(), 1u) << windowed.err;
}

INSTANTIATE_TEST_SUITE_P(ReferenceResolutions, HostileSettings,
                         testing::Values("[3.4e38, 3.4e38]", "[1e-38, 1e-38]", "[1e-45, 3.4e38]"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.index == 0   ? "Huge"
                                              : param.index == 1 ? "Tiny"
                                                                 : "TinyByHuge");
                         });

}  // namespace
