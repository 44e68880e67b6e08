// The shipped series and its stored lines agree with the solver: each level's stored solution
// is the solver's optimal line (the line the end-to-end suite plays in both modes), its
// LimitCount is the par, and its stored losing line loses.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
  // With exceptions switched off, a file that cannot be opened or parsed gives a discarded value.
  // That value is not an object, so the next line fails the test instead of an exception ending
  // it.
  const nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(stored.is_object() && stored.contains("losing"));
  const engine::TemplateRef enemy = engine::Template::Create("Enemy", {});
  const engine::TemplateRef boss = engine::Template::Create("Boss", {});
  // Only the two unit kinds resolve; another name in a level file gets a null template.
  const TemplateResolver resolver = [&](std::string_view name) -> engine::TemplateRef {
    return name == "Enemy" ? enemy : name == "Boss" ? boss : nullptr;
  };
  int levels = 0;
  // The loop has no upper bound and ends at the first number without a file, so the levels must be
  // numbered from 1 without a gap.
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
    // The text is compared swipe by swipe, not just by length: where a level has several optimal
    // lines, the stored one must be the one the solver picks. A change in the solver's search
    // order can therefore require new stored lines although the par stays the same.
    EXPECT_EQ(stored[name].get<std::string>(), LevelSolver::LineText(s.line)) << name;
    // Level1 needs no losing line; from Level2 on, one must be stored.
    if (n >= 2) {
      ASSERT_TRUE(stored["losing"].contains(name)) << name << " has no losing line";
      std::vector<SwipeRule::Direction> losing;
      ASSERT_TRUE(LevelSolver::ParseLine(stored["losing"][name].get<std::string>(), losing));
      EXPECT_EQ(LevelSolver::Play(board, losing), SwipeRule::Outcome::Lost) << name;
    }
    ++levels;
  }
  // A floor for the loop above, which would otherwise pass without checking anything if the first
  // file were not found.
  EXPECT_GE(levels, 40);
}

// Along each level's optimal line, the solver from the position reached (cell, level, enemies
// defeated) needs exactly the swipes the line has left: what a hint relies on.
TEST(ShippedSeries, FromEveryPositionOnTheLineTheRestOfTheLineIsOptimal) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the test build does not know the staged assets";
  // Whatever name a level file uses resolves to this one template, since the test looks only at
  // how positions play out.
  const engine::TemplateRef any = engine::Template::Create("Any", {});
  int positions = 0;
  for (int n = 1;; ++n) {
    const auto file = assets / "LevelInfos" / fmt::format("Level{}.json", n);
    if (!std::filesystem::exists(file)) break;
    const std::optional<LevelInfo> level =
        LevelFile::Read(file, [&](std::string_view) { return any; });
    ASSERT_TRUE(level.has_value());
    const RuleBoard board(*level);
    // The number of optimal lines is not used here, so the solver is told not to count them.
    const LevelSolver::Options options{.countLines = false};
    const std::vector<SwipeRule::Direction> line = LevelSolver::Solve(board, options).line;
    LevelSolver::Position here = LevelSolver::StartOf(board);
    for (std::size_t played = 0; played < line.size(); ++played) {
      // The position is solved from scratch with the level and the defeated enemies it carries.
      // For a line of 5 swipes with 2 already played, the par must be 3.
      const LevelSolver::Solution rest = LevelSolver::Solve(board, here, options);
      ASSERT_EQ(rest.result, LevelSolver::Result::Solved) << "Level" << n << " after " << played;
      EXPECT_EQ(rest.par, static_cast<int>(line.size() - played)) << "Level" << n << " after " << played;
      // Play moves the position it is given, so the rest is tried on a copy; here must stay where
      // it is until the single step below.
      LevelSolver::Position along = here;
      EXPECT_EQ(LevelSolver::Play(board, along, rest.line), SwipeRule::Outcome::Cleared)
          << "Level" << n << " after " << played;
      // This advances here by one swipe of the original line, not of the rest just found, which
      // may be a different line of equal length. Only the last swipe may clear the level; each
      // earlier one must merely move.
      const SwipeRule::Outcome step = LevelSolver::Play(board, here, {line[played]});
      EXPECT_EQ(step, played + 1 == line.size() ? SwipeRule::Outcome::Cleared : SwipeRule::Outcome::Moved);
      ++positions;
    }
  }
  EXPECT_GT(positions, 200);
}

}  // namespace
