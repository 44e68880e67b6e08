// The headless game: every shipped level played with its stored solution is cleared in a
// mining and a money stage, every losing line fails, and the report tells where the game stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app_process.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

struct Play {
  std::string level;
  std::string swipes;
  int stage;
  bool wins;
};

std::vector<Play> Plays() {
  std::vector<Play> plays;
  const json solutions = apptest::ReadSolutions();
  if (!solutions.is_object()) return plays;
  for (int stage : {1, 6}) {
    for (auto it = solutions.begin(); it != solutions.end(); ++it) {
      if (it.value().is_string()) plays.push_back({it.key(), it.value().get<std::string>(), stage, true});
    }
    if (!solutions.contains("losing")) continue;
    const json& losing = solutions["losing"];
    for (auto it = losing.begin(); it != losing.end(); ++it) {
      plays.push_back({it.key(), it.value().get<std::string>(), stage, false});
    }
  }
  return plays;
}

int SwipeCount(const std::string& swipes) {
  int count = 0;
  for (char c : swipes) count += c != ' ' ? 1 : 0;
  return count;
}

class HeadlessPlay : public testing::TestWithParam<Play> {};

TEST_P(HeadlessPlay, EndsTheLevelAsTheLineSays) {
  const Play& play = GetParam();
  test::TempDir dir;
  const std::string level = (apptest::GameAssets() / "LevelInfos" / (play.level + ".json")).string();
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "data").string(), "--stage", std::to_string(play.stage),
       "--level-file", level, "--swipes", play.swipes, "--report", "-"},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Not const: a missing member then reads as null instead of reaching past the end.
  json report = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;

  EXPECT_EQ(report["state"], "EndGame");
  EXPECT_EQ(report["result"], play.wins ? "cleared" : "failed");
  EXPECT_EQ(report["mode"], play.stage == 1 ? "Mining" : "Money");
  EXPECT_EQ(report["stage"], play.stage);
  if (play.wins) {
    EXPECT_EQ(report["remainEnemies"], 0);
    EXPECT_EQ(report["swipesGiven"], SwipeCount(play.swipes));
  } else {
    EXPECT_GT(report["remainEnemies"].get<int>(), 0);
  }
  EXPECT_TRUE(apptest::Complaints(run.err).empty()) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Shipped, HeadlessPlay, testing::ValuesIn(Plays()),
                         [](const testing::TestParamInfo<Play>& param) {
                           return param.param.level + (param.param.wins ? "_Solution" : "_Losing") +
                                  (param.param.stage == 1 ? "_Mining" : "_Money");
                         });

TEST(HeadlessRun, TheStageIsStoredAndASwipeThatMovesNothingCountsAsGiven) {
  test::TempDir dir;
  const std::string data = (dir / "data").string();
  // Level 1's hero starts in the bottom-left corner: down and left move nowhere.
  const apptest::RunResult first = apptest::RunTessellon(
      {"--headless", "--data-dir", data, "--stage", "7", "--swipes", "D L", "--report",
       (dir / "report.json").string()},
      dir.Path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Not const: a missing member then reads as null instead of reaching past the end.
  json report = json::parse(test::ReadFileText(dir / "report.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  // Every member the report promises, of its kind.
  for (const char* text : {"state", "result", "mode"}) EXPECT_TRUE(report[text].is_string()) << text;
  for (const char* number : {"stage", "level", "expectedLevel", "remainEnemies", "swipesMoved", "frames"}) {
    EXPECT_TRUE(report[number].is_number_integer()) << number;
  }
  EXPECT_EQ(report["cell"].size(), 2u);
  EXPECT_EQ(report["heroPosition"].size(), 3u);
  EXPECT_EQ(report["state"], "InGame");
  EXPECT_EQ(report["result"], "none");
  EXPECT_EQ(report["mode"], "Money");
  EXPECT_EQ(report["swipesGiven"], 2);
  EXPECT_EQ(report["swipesMoved"], 0);
  EXPECT_EQ(report["cell"], json::array({0, 0}));
  EXPECT_EQ(report["level"], 1);
  EXPECT_TRUE(report["deathTimes"].empty());
  EXPECT_GT(report["frames"].get<int>(), 5 * 60);

  // Without --stage the stored stage is played again.
  const apptest::RunResult second =
      apptest::RunTessellon({"--headless", "--data-dir", data, "--report", "-"}, dir.Path());
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(json::parse(second.out, nullptr, false)["stage"], 7);
}

// --stats prints one line of medians per frame at exit; beside a report on standard output it
// goes to standard error, so the report stays valid JSON.
TEST(HeadlessRun, StatsPrintTheMediansPerFrameBesideTheReport) {
  test::TempDir dir;
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "data").string(), "--stage", "1", "--stats",
       "--report", "-"},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  json report = json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  const std::size_t at = run.err.find("stats: ");
  ASSERT_NE(at, std::string::npos) << run.err;
  int frames = 0;
  double simulationUs = 0.0;
  unsigned long long drawCalls = 0;
  unsigned long long heapCalls = 0;
  int behaviours = 0;
  int bodies = 0;
  int canvases = 0;
  ASSERT_EQ(std::sscanf(run.err.c_str() + at,
                        "stats: %d frames; medians per frame: simulation %lf us, draw calls %llu, "
                        "heap calls %llu, active behaviours %d, physics bodies %d, live canvases %d",
                        &frames, &simulationUs, &drawCalls, &heapCalls, &behaviours, &bodies,
                        &canvases),
            7)
      << run.err;
  EXPECT_EQ(frames, report["frames"].get<int>());
  EXPECT_GT(simulationUs, 0.0);
  EXPECT_EQ(drawCalls, 0u) << "no device headless";
  // A mining level: the hero, the stones and the walls have behaviours, bodies and panels.
  EXPECT_GT(behaviours, 10);
  EXPECT_GT(bodies, 0);
  EXPECT_GT(canvases, 0);
}

}  // namespace
