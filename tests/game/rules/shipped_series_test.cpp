// The shipped series and its stored lines agree with the solver: each level's stored solution
// is the solver's optimal line (the line the end-to-end suite plays in both modes), its
// LimitCount is the par, and its stored losing line loses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/template.h"
#include "game/game_test_support.h"
#include "game/level/level_file.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

using namespace Tessellon::Common;

TEST(ShippedSeries, StoredLinesAreTheSolversAndLimitCountIsThePar) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the test build does not know the staged assets";
  std::ifstream in(std::filesystem::path(TESSELLON_SOURCE_DIR) / "tests/game/level_solutions.json");
  const nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(stored.is_object() && stored.contains("losing"));
  const engine::TemplateRef enemy = engine::Template::Create("Enemy", {});
  const engine::TemplateRef boss = engine::Template::Create("Boss", {});
  const TemplateResolver resolver = [&](std::string_view name) -> engine::TemplateRef {
    return name == "Enemy" ? enemy : name == "Boss" ? boss : nullptr;
  };
  int levels = 0;
  for (int n = 1;; ++n) {
    const std::string name = fmt::format("Level{}", n);
    const auto file = assets / "LevelInfos" / (name + ".json");
    if (!std::filesystem::exists(file)) break;
    std::string error;
    const std::optional<LevelInfo> level = LevelFile::Read(file, resolver, &error);
    ASSERT_TRUE(level.has_value()) << error;
    const RuleBoard board(*level);
    const LevelSolver::Solution s = LevelSolver::Solve(board);
    ASSERT_EQ(s.result, LevelSolver::Result::Solved) << name;
    EXPECT_EQ(level->LimitCount, s.par) << name;
    ASSERT_TRUE(stored.contains(name)) << name << " has no stored solution";
    EXPECT_EQ(stored[name].get<std::string>(), LevelSolver::LineText(s.line)) << name;
    if (n >= 2) {
      ASSERT_TRUE(stored["losing"].contains(name)) << name << " has no losing line";
      std::vector<SwipeRule::Direction> losing;
      ASSERT_TRUE(LevelSolver::ParseLine(stored["losing"][name].get<std::string>(), losing));
      EXPECT_EQ(LevelSolver::Play(board, losing), SwipeRule::Outcome::Lost) << name;
    }
    ++levels;
  }
  EXPECT_GE(levels, 40);
}

}  // namespace
