// Reduced motion changes how the game looks, never how it plays: every shipped level's stored
// solution and losing line, in a mining and a money stage, ends in the same report, frame
// counts and death times included, with the player's choice on as with it off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_process.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

struct Line {
  std::string level;
  std::string swipes;
  int stage;
  bool wins;
};

std::vector<Line> Lines() {
  std::vector<Line> lines;
  const json solutions = apptest::ReadSolutions();
  if (!solutions.is_object()) return lines;
  for (int stage : {1, 6}) {
    for (auto it = solutions.begin(); it != solutions.end(); ++it) {
      if (it.value().is_string()) lines.push_back({it.key(), it.value().get<std::string>(), stage, true});
    }
    if (!solutions.contains("losing")) continue;
    for (auto it = solutions["losing"].begin(); it != solutions["losing"].end(); ++it) {
      lines.push_back({it.key(), it.value().get<std::string>(), stage, false});
    }
  }
  return lines;
}

class ReducedMotionPlay : public testing::TestWithParam<Line> {};

TEST_P(ReducedMotionPlay, EndsInTheSameReport) {
  const Line& line = GetParam();
  const std::string level = (apptest::GameAssets() / "LevelInfos" / (line.level + ".json")).string();
  json reports[2];
  for (int reduced = 0; reduced < 2; ++reduced) {
    test::TempDir dir;
    const apptest::RunResult run = apptest::RunTessellon(
        {"--headless", "--data-dir", (dir / "data").string(), "--stage", std::to_string(line.stage),
         "--level-file", level, "--swipes", line.swipes, "--reduced-motion", reduced ? "on" : "off",
         "--report", "-"},
        dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    reports[reduced] = json::parse(run.out, nullptr, false);
    ASSERT_TRUE(reports[reduced].is_object()) << run.out;
  }
  EXPECT_EQ(reports[0]["result"], line.wins ? "cleared" : "failed");
  EXPECT_EQ(reports[1], reports[0]);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ReducedMotionPlay, testing::ValuesIn(Lines()),
                         [](const testing::TestParamInfo<Line>& param) {
                           return param.param.level + (param.param.wins ? "_Solution" : "_Losing") +
                                  (param.param.stage == 1 ? "_Mining" : "_Money");
                         });

}  // namespace
