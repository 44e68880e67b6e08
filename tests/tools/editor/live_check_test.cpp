// The checks beside the board: the solver's answer for the level as it is now, never an
// older one, and no search for a level the rule board cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_document.h"
#include "editor/live_check.h"
#include "engine/template.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

using tessellon::editor::Brush;
using tessellon::editor::EditorDocument;
using tessellon::editor::LiveCheck;
using Tessellon::Common::LevelSolver;
using Tessellon::Common::RuleBoard;

// `par` is compared only when `state` is Solved, so the 0 in the Invalid and Unsolvable rows is
// never read. `paint` is a plain function pointer, so the lambdas in the table must not capture
// anything.
struct Case {
  const char* name;
  void (*paint)(EditorDocument&);
  LiveCheck::State state;
  int par;
};

class LiveCheckCases : public testing::TestWithParam<Case> {};

// Paints the case into a fresh document, submits it with its revision and compares the settled
// report with the expected state; every state other than Solved must explain itself in `problem`.
TEST_P(LiveCheckCases, ReportsTheLevelAsPainted) {
  EditorDocument document(engine::Template::Create("Enemy", {}), engine::Template::Create("Boss", {}));
  GetParam().paint(document);
  LiveCheck checks;
  checks.Submit(document.ToLevel(), document.Revision());
  ASSERT_TRUE(checks.WaitSettled(30.0));
  const LiveCheck::Report& report = checks.Current();
  EXPECT_EQ(report.revision, document.Revision());
  EXPECT_EQ(report.state, GetParam().state) << report.problem;
  if (report.state == LiveCheck::State::Solved) {
    EXPECT_EQ(report.par, GetParam().par);
    // The line shown clears the level by the game's own rule.
    std::vector<Tessellon::Common::SwipeRule::Direction> line;
    ASSERT_TRUE(LevelSolver::ParseLine(report.line, line)) << report.line;
    // Replays the solver's line on a new board built from the same document, so a line that merely
    // has the right length does not pass.
    EXPECT_EQ(LevelSolver::Play(RuleBoard(document.ToLevel()), line),
              Tessellon::Common::SwipeRule::Outcome::Cleared);
    // Being solvable is not enough for an empty `problem`: the limit must also equal the par.
    // AlongTwoSidesAtPar sets a limit of 2 against a par of 2 and must report nothing.
    const bool atPar = document.Settings().LimitCount == report.par;
    EXPECT_EQ(report.problem.empty(), atPar) << report.problem;
  } else {
    EXPECT_FALSE(report.problem.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LiveCheckCases,
    testing::Values(
        Case{"NoHero", [](EditorDocument& d) { d.Paint(0, 3, Brush::Enemy, 1); },
             LiveCheck::State::Invalid, 0},
        Case{"OneSwipe",
             [](EditorDocument& d) {
               d.Paint(0, 0, Brush::Hero, 0);
               d.Paint(0, 3, Brush::Enemy, 1);
             },
             LiveCheck::State::Solved, 1},
        Case{"AlongTwoSidesAtPar",
             [](EditorDocument& d) {
               // Row 0 leads to the enemy at (0,5) and column 5 on to the one at (5,5), hence two
               // swipes.
               d.Paint(0, 0, Brush::Hero, 0);
               d.Paint(0, 5, Brush::Enemy, 1);
               d.Paint(5, 5, Brush::Enemy, 1);
               d.SetLimitCount(2);
             },
             LiveCheck::State::Solved, 2},
        Case{"BossTooStrong",
             [](EditorDocument& d) {
               // With no enemy to grow on, the hero cannot beat a level 5 boss. The level is well
               // formed, so the answer is Unsolvable and not Invalid.
               d.Paint(0, 0, Brush::Hero, 0);
               d.Paint(0, 5, Brush::Boss, 5);
             },
             LiveCheck::State::Unsolvable, 0}),
    [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

TEST(LiveCheck, OnlyTheLatestRevisionIsReported) {
  EditorDocument document(engine::Template::Create("Enemy", {}), engine::Template::Create("Boss", {}));
  LiveCheck checks;
  document.Paint(0, 0, Brush::Hero, 0);
  document.Paint(0, 5, Brush::Enemy, 1);
  checks.Submit(document.ToLevel(), document.Revision());
  // Painted again before the answer was taken: the first answer must not show.
  document.Paint(5, 0, Brush::Enemy, 1);
  checks.Submit(document.ToLevel(), document.Revision());
  // The second submission must count as pending at once; otherwise the wait below could return
  // with the first answer.
  EXPECT_FALSE(checks.Settled());
  ASSERT_TRUE(checks.WaitSettled(30.0));
  EXPECT_EQ(checks.Current().revision, document.Revision());
  EXPECT_EQ(checks.Current().state, LiveCheck::State::Solved);
  // The first level needs one swipe along row 0; the added enemy at (5,0) lies in another
  // direction and needs more, so a stale answer would show a wrong par.
  EXPECT_EQ(checks.Current().par, LevelSolver::Solve(RuleBoard(document.ToLevel())).par);
}

}  // namespace
