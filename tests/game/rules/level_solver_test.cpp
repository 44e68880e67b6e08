// The solver on tiny boards whose optimum is known by hand, and on the swipe rule's corners:
// bosses equal to the running level, claimed enemies passed over, tiles of unknown type crossed
// but never stopped on, the node cap.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/template.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

using namespace Tessellon::Common;

// A board drawn as rows of tokens, the top row first: "." floor, "#" wall, "P" the hero,
// "e" an ordinary enemy, "B<n>" a boss of level n, "?" a tile of unknown type.
LevelInfo Grid(const std::vector<std::string>& rows) {
  static const engine::TemplateRef enemy = engine::Template::Create("Enemy", {});
  static const engine::TemplateRef boss = engine::Template::Create("Boss", {});
  LevelInfo level;
  level.Height = static_cast<int>(rows.size());
  std::vector<std::vector<std::string>> tokens;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    tokens.emplace_back();
    for (std::string t; in >> t;) tokens.back().push_back(t);
  }
  level.Width = static_cast<int>(tokens.front().size());
  level.CellCount = level.Width * level.Height;
  for (int r = 0; r < level.Height; ++r) {
    for (const std::string& t : tokens[static_cast<std::size_t>(level.Height - 1 - r)]) {
      CellInfo cell;
      cell.CellIndex = engine::Vector2(static_cast<float>(r),
                                       static_cast<float>(level.CellInfos.size() % static_cast<std::size_t>(level.Width)));
      if (t == "#") cell.Type = TileKeyType::Wall;
      if (t == "P") cell.Type = TileKeyType::Player;
      if (t == "?") cell.Type = static_cast<TileKeyType>(7);
      if (t == "e") {
        cell.Type = TileKeyType::Enemy;
        cell.KeyPrefab = enemy;
        cell.SetUnitInfo(false, 50);  // an ordinary enemy grants 1 whatever its level
      }
      if (t[0] == 'B') {
        cell.Type = TileKeyType::Enemy;
        cell.KeyPrefab = boss;
        cell.SetUnitInfo(true, std::stoi(t.substr(1)));
      }
      level.CellInfos.push_back(cell);
    }
  }
  return level;
}

struct SolverCase {
  const char* name;
  std::vector<std::string> rows;
  LevelSolver::Result result;
  int par;
  std::uint64_t lines;
};

class SolverCases : public testing::TestWithParam<SolverCase> {};

TEST_P(SolverCases, FindTheKnownOptimum) {
  const SolverCase& c = GetParam();
  const RuleBoard board(Grid(c.rows));
  const LevelSolver::Solution s = LevelSolver::Solve(board);
  ASSERT_EQ(s.result, c.result);
  if (c.result != LevelSolver::Result::Solved) return;
  EXPECT_EQ(s.par, c.par);
  EXPECT_EQ(s.optimalLines, c.lines);
  ASSERT_EQ(static_cast<int>(s.line.size()), s.par);
  int played = 0;
  EXPECT_EQ(LevelSolver::Play(board, s.line, &played), SwipeRule::Outcome::Cleared)
      << LevelSolver::LineText(s.line);
  EXPECT_EQ(played, s.par);
}

INSTANTIATE_TEST_SUITE_P(
    TinyBoards, SolverCases,
    testing::Values(
        // Two enemies lift the level to 3 on the way: the boss of 3 falls in the same slide.
        SolverCase{"BossBeatenMidSlide", {"P e e B3 ."}, LevelSolver::Result::Solved, 1, 1},
        // Four enemies give at most level 5; the boss asks 6 wherever the hero meets it.
        SolverCase{"BossTooStrongOnEveryRoute", {"e . e", ". B6 .", "e P e"},
                   LevelSolver::Result::Unsolvable, 0, 0},
        // The boss of 3 asks for both enemies of the left column first.
        SolverCase{"BossAfterGathering", {"e # .", "e # .", "P B3 e"},
                   LevelSolver::Result::Solved, 3, 1},
        // Up or down shuts the hero into the right column for good, the middle enemy out of
        // reach: only left first clears.
        SolverCase{"OneWayTrapAvoided", {". # .", ". e P", ". # e"},
                   LevelSolver::Result::Solved, 3, 1},
        SolverCase{"ClearedByTheFirstSwipe", {"P e e"}, LevelSolver::Result::Solved, 1, 1},
        // No enemy at all: the first swipe that moves clears the level; none moves here.
        SolverCase{"NoEnemyClearsOnTheFirstMove", {"P ."}, LevelSolver::Result::Solved, 1, 1},
        SolverCase{"NoEnemyAndNoMove", {"P"}, LevelSolver::Result::Unsolvable, 0, 0},
        // The enemy behind the boss is reached only once the boss of 2 falls.
        SolverCase{"EnemyOnlyAfterABoss", {"e # . .", "P B2 e #"},
                   LevelSolver::Result::Solved, 3, 1},
        // Right then up, or up then right.
        SolverCase{"TwoOptimalLines", {". e", "P ."}, LevelSolver::Result::Solved, 2, 2},
        // The unknown tiles are crossed: the slide ends on the enemy's cell, not past it.
        SolverCase{"UnknownTilesCrossed", {"P ? e ?", "# # . #"},
                   LevelSolver::Result::Solved, 1, 1}),
    [](const testing::TestParamInfo<SolverCase>& param) { return std::string(param.param.name); });

TEST(RuleBoard, PlaysTheCornersOfTheRule) {
  // Unknown tiles are crossed but never stopped on; a boss equal to the level wins.
  const RuleBoard board(Grid({"P ? B2 ? e ?"}));
  std::vector<std::uint64_t> none(1, 0);
  std::vector<int> claimed;
  RuleBoard::SwipeResult r =
      board.Play(board.Start(), 2, 2, SwipeRule::Direction::Right, none, claimed);
  EXPECT_EQ(r.outcome, SwipeRule::Outcome::Cleared);
  EXPECT_EQ(r.cell, 4);
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(claimed, (std::vector<int>{0, 1}));

  // One level short of the boss: lost, and the enemy before the boss is still claimed.
  const RuleBoard short_(Grid({"P e B3 e"}));
  r = short_.Play(short_.Start(), 1, 3, SwipeRule::Direction::Right, none, claimed);
  EXPECT_EQ(r.outcome, SwipeRule::Outcome::Lost);
  EXPECT_EQ(claimed, (std::vector<int>{0}));

  // Claimed enemies are passed over and add nothing; the slide may stop on them.
  std::vector<std::uint64_t> first(1, 0b01);
  const RuleBoard row(Grid({"P e e"}));
  r = row.Play(row.Start(), 2, 1, SwipeRule::Direction::Right, first, claimed);
  EXPECT_EQ(r.outcome, SwipeRule::Outcome::Cleared);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(claimed, (std::vector<int>{1}));
  std::vector<std::uint64_t> both(1, 0b11);
  r = row.Play(2, 3, 0, SwipeRule::Direction::Left, both, claimed);
  EXPECT_EQ(r.outcome, SwipeRule::Outcome::Cleared);
  EXPECT_EQ(r.cell, 0);
  EXPECT_TRUE(claimed.empty());

  // Against the edge or an adjacent wall nothing happens.
  const RuleBoard walled(Grid({"P # e"}));
  EXPECT_EQ(walled.Play(0, 1, 1, SwipeRule::Direction::Right, none, claimed).outcome,
            SwipeRule::Outcome::Ignored);
  EXPECT_EQ(walled.Play(0, 1, 1, SwipeRule::Direction::Left, none, claimed).outcome,
            SwipeRule::Outcome::Ignored);
}

TEST(LevelSolver, StopsAtTheNodeCapWithUnknown) {
  const RuleBoard board(Grid({"e . . . e", ". # . # .", ". . P . .", ". # . # .", "e . B9 . e"}));
  LevelSolver::Options options;
  options.maxNodes = 3;
  const LevelSolver::Solution s = LevelSolver::Solve(board, options);
  EXPECT_EQ(s.result, LevelSolver::Result::Unknown);
  EXPECT_GT(s.nodes, 3u);
}

TEST(LevelSolver, LinesReadAndWriteAsLetters) {
  std::vector<SwipeRule::Direction> line;
  ASSERT_TRUE(LevelSolver::ParseLine("R U L D", line));
  EXPECT_EQ(LevelSolver::LineText(line), "R U L D");
  EXPECT_FALSE(LevelSolver::ParseLine("R X", line));
}

}  // namespace
