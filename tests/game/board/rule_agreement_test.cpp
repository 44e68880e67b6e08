// The board and the level tools' rule board agree swipe by swipe: random boards played with
// random lines, or the solver's line, end each swipe with the same outcome, cell, level and enemies left.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/random.h"
#include "game/board/board_fixture.h"
#include "game/rules/level_generator.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

namespace tc = Tessellon::Common;
using tc::SwipeRule::Direction;
using tc::SwipeRule::Outcome;

// Plays the same swipes on a running board scene and on the rule board and compares the two after
// each swipe. Both are built from one generated level. The scene keeps its own state, while the
// test carries the rule side's cell, hero level, enemy count and defeated bits from one swipe to
// the next and hands them to Play. EventOf turns a direction into the input event the scene takes,
// and the scene must leave Wait before anything is compared.
tc::InputEvent EventOf(Direction d) {
  switch (d) {
    case Direction::Left: return tc::InputEvent::Swipe_Left;
    case Direction::Right: return tc::InputEvent::Swipe_Right;
    case Direction::Up: return tc::InputEvent::Swipe_Up;
    case Direction::Down: return tc::InputEvent::Swipe_Down;
  }
  return tc::InputEvent::Swipe_Left;
}

TEST(RuleAgreement, TheBoardPlaysRandomLinesAsTheRuleBoardDoes) {
  // The fixed seed makes levels and random lines repeat from run to run, so a failing round can be
  // played again.
  engine::RandomGenerator random(2024);
  const tc::LevelGenerator::Difficulty kinds[] = {tc::LevelGenerator::Difficulty::Easy,
                                                  tc::LevelGenerator::Difficulty::Hard};
  int seen[4] = {};  // swipes of each outcome, so that every branch is compared
  for (int round = 0; round < 16; ++round) {
    test::BoardScene scene(tc::GameMode::Sabrel);
    tc::LevelGenerator::Request request;
    // Width cycles through 4, 5 and 6 while the difficulty alternates: round 7 has width 5 and
    // Hard.
    request.width = 4 + round % 3;
    request.height = 5;
    request.difficulty = kinds[round % 2];
    const tc::LevelInfo level =
        tc::LevelGenerator::Candidate(request, {scene.Key(), scene.Key()}, random);
    scene.Build(level);
    const tc::RuleBoard rules(level);
    // Every other board plays the solver's line, which clears it, when there is one.
    std::vector<Direction> line;
    const tc::LevelSolver::Solution solution = tc::LevelSolver::Solve(rules);
    if (round % 2 == 1 && solution.result == tc::LevelSolver::Result::Solved) {
      line = solution.line;
    } else {
      for (int i = 0; i < 10; ++i) line.push_back(tc::SwipeRule::DIRECTIONS[random.Range(0, 4)]);
    }
    // One bit per enemy in 64-bit words: enemy 70 is bit 6 of word 1.
    std::vector<std::uint64_t> defeated(static_cast<std::size_t>(rules.Words()), 0);
    std::vector<int> claimed;
    int cell = rules.Start();
    int heroLevel = 1;
    int remaining = static_cast<int>(rules.Enemies().size());
    for (std::size_t step = 0; step < line.size(); ++step) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", swipe " << step);
      const Direction d = line[step];
      // Play must leave only this swipe's enemies in claimed, because the test subtracts its size
      // from remaining and never clears it.
      const tc::RuleBoard::SwipeResult expected =
          rules.Play(cell, heroLevel, remaining, d, defeated, claimed);
      ++seen[static_cast<int>(expected.outcome)];
      const int movedBefore = scene.board->SwipesMoved();
      scene.Swipe(EventOf(d));
      ASSERT_TRUE(scene.tw.driver->RunUntil(
          [&] { return scene.State() != tc::GameState::Wait; }, 900));
      // An ignored swipe changes nothing on either side, so the carried state stays as it is for
      // the next step.
      if (expected.outcome == Outcome::Ignored) {
        EXPECT_EQ(scene.board->SwipesMoved(), movedBefore);
        EXPECT_EQ(scene.State(), tc::GameState::InGame);
        continue;
      }
      remaining -= static_cast<int>(claimed.size());
      EXPECT_EQ(scene.board->RemainEnemyCount(), remaining);
      EXPECT_EQ(scene.player->ExpectedLevel(), expected.level);
      if (expected.outcome == Outcome::Moved) {
        ASSERT_EQ(scene.State(), tc::GameState::InGame);
        // A cell number is row * width + column and the board reports (row, column): with width 5,
        // cell 13 is (2, 3).
        EXPECT_EQ(scene.board->CurCellIndex(),
                  (engine::Vector2{static_cast<float>(expected.cell / level.Width),
                                   static_cast<float>(expected.cell % level.Width)}));
      } else {
        ASSERT_EQ(scene.State(), tc::GameState::EndGame);
        EXPECT_EQ(scene.clearPanel->ActiveSelf(), expected.outcome == Outcome::Cleared);
        EXPECT_EQ(scene.failPanel->ActiveSelf(), expected.outcome == Outcome::Lost);
        break;
      }
      // Recorded only now, so that the next Play knows which enemies are gone.
      for (const int e : claimed) {
        defeated[static_cast<std::size_t>(e) / 64] |= std::uint64_t{1}
                                                       << (static_cast<unsigned>(e) % 64);
      }
      cell = expected.cell;
      heroLevel = expected.level;
    }
  }
  // Without this check the test could pass while an outcome was never compared.
  for (const Outcome o : {Outcome::Ignored, Outcome::Moved, Outcome::Cleared, Outcome::Lost}) {
    EXPECT_GT(seen[static_cast<int>(o)], 0) << "no swipe had outcome " << static_cast<int>(o);
  }
}

}  // namespace
