// The hint in the game scene: followed swipe after swipe it clears a shipped level from its
// start in par swipes and from a detour in the fewest swipes left; the arrow shows the hinted
// slide and goes at the next swipe; a lost position gets "no way to clear from here"; the
// clear panel then shows the swipes against par and the best.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/preferences.h"
#include "game/board/board.h"
#include "game/par_record.h"
#include "game/presentation/hint_arrow.h"
#include "game/presentation/main_ui.h"
#include "game/presentation/par_view.h"
#include "game/presentation/swipe_hint.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"
#include "game/presentation/scene_play.h"

namespace {

namespace tc = Tessellon::Common;
using tc::SwipeRule::Direction;

class SwipeHintPlay : public test::ScenePlay {
 protected:
  tc::SwipeHint* Hint() const { return game.world->FindObjectOfType<tc::SwipeHint>(true); }
  tc::HintArrow* Arrow() const { return game.world->FindObjectOfType<tc::HintArrow>(true); }
  tc::ParView* Par() const { return game.world->FindObjectOfType<tc::ParView>(true); }
  tc::Board* GameBoard() const { return tc::GameManager::Instance()->GameBoard(); }

  // Asks for a hint with the H key and plays it, until the level ends. Each hint must be a
  // swipe of an optimal line from where play stands: the fewest swipes left drops by one.
  // Returns the swipes played.
  int FollowHints(const tc::RuleBoard& rules) {
    int played = 0;
    while (State() == tc::GameState::InGame && played < 100) {
      const tc::LevelSolver::Solution before = tc::LevelSolver::Solve(rules, GameBoard()->LivePosition(),
                                                                      {.countLines = false});
      EXPECT_EQ(before.result, tc::LevelSolver::Result::Solved);
      PressKey(engine::KeyCode::H);
      const std::optional<Direction> hinted = Hint()->ShownSwipe();
      if (!hinted) {
        ADD_FAILURE() << "no hint after " << played << " swipes";
        return played;
      }
      EXPECT_TRUE(Arrow()->IsShown());
      // The arrow runs from the hero's cell along the hinted swipe.
      EXPECT_EQ(Arrow()->From(), GameBoard()->CurCellIndex());
      const engine::Vector2 along = Arrow()->To() - Arrow()->From();
      const bool horizontal = *hinted == Direction::Left || *hinted == Direction::Right;
      EXPECT_EQ(horizontal ? along.x : along.y, 0.0f);
      const float sign = *hinted == Direction::Right || *hinted == Direction::Up ? 1.0f : -1.0f;
      EXPECT_GT((horizontal ? along.y : along.x) * sign, 0.0f);

      PressKey(engine::KeyCode::H);  // the same hint again is not counted again
      EXPECT_EQ(Hint()->HintsUsed(), played + 1);

      Swipe(*hinted);
      ++played;
      EXPECT_FALSE(Arrow()->IsShown()) << "the arrow goes at the next swipe";
      if (State() == tc::GameState::InGame) {
        const tc::LevelSolver::Solution after = tc::LevelSolver::Solve(
            rules, GameBoard()->LivePosition(), {.countLines = false});
        EXPECT_EQ(after.result, tc::LevelSolver::Result::Solved);
        EXPECT_EQ(after.par, before.par - 1) << "swipe " << played;
      }
    }
    game.driver->RunUntil([] { return State() == tc::GameState::EndGame; }, 60 * 10);
    return played;
  }
};

TEST_F(SwipeHintPlay, FromTheStartOfTheLargestLevelHintsClearItAtPar) {
  constexpr int LEVEL = 40;
  const tc::LevelInfo level = SeriesLevel(LEVEL);
  const tc::RuleBoard rules(level);
  StartSeries(tc::GameMode::Mining, LEVEL);
  const int played = FollowHints(rules);

  auto* hud = game.world->FindObjectOfType<tc::MainUI>();
  ASSERT_EQ(State(), tc::GameState::EndGame);
  EXPECT_TRUE(hud->IsClearShown());
  EXPECT_EQ(played, level.LimitCount);
  EXPECT_EQ(Hint()->HintsUsed(), level.LimitCount);
  EXPECT_EQ(Par()->SwipesText(), "Swipes 18 / Par 18");
  EXPECT_TRUE(Par()->StarsShown());
  EXPECT_EQ(Par()->BestText(), "Best 18  -  18 hints used");
  EXPECT_EQ(tc::ParRecord::Load(LEVEL), (tc::ParRecord::Best{18, 18}));
}

TEST_F(SwipeHintPlay, FromADetourInTheMiddleHintsClearInTheFewestSwipesLeft) {
  constexpr int LEVEL = 20;
  const tc::LevelInfo level = SeriesLevel(LEVEL);
  const tc::RuleBoard rules(level);
  StartSeries(tc::GameMode::Money, LEVEL);

  // Up to three swipes off the optimal line that still leave the level winnable (where there
  // is none, the optimal swipe).
  int detour = 0;
  for (int step = 0; step < 3; ++step) {
    const tc::LevelSolver::Position here = GameBoard()->LivePosition();
    const tc::LevelSolver::Solution best = tc::LevelSolver::Solve(rules, here, {.countLines = false});
    ASSERT_EQ(best.result, tc::LevelSolver::Result::Solved);
    std::optional<Direction> off;
    for (const Direction d : tc::SwipeRule::DIRECTIONS) {
      if (d == best.line.front()) continue;
      tc::LevelSolver::Position next = here;
      if (tc::LevelSolver::Play(rules, next, {d}) != tc::SwipeRule::Outcome::Moved) continue;
      if (tc::LevelSolver::Solve(rules, next, {.countLines = false}).result ==
          tc::LevelSolver::Result::Solved) {
        off = d;
        break;
      }
    }
    Swipe(off.value_or(best.line.front()));
    ASSERT_EQ(State(), tc::GameState::InGame);
    if (off) ++detour;
  }
  ASSERT_GE(detour, 1) << "the level leaves no way off its optimal line";
  const int left = tc::LevelSolver::Solve(rules, GameBoard()->LivePosition(), {.countLines = false}).par;
  const int played = FollowHints(rules);

  ASSERT_EQ(State(), tc::GameState::EndGame);
  EXPECT_TRUE(game.world->FindObjectOfType<tc::MainUI>()->IsClearShown());
  EXPECT_EQ(played, left);
  const int total = 3 + played;
  EXPECT_EQ(GameBoard()->SwipesMoved(), total);
  EXPECT_EQ(Par()->SwipesText(),
            "Swipes " + std::to_string(total) + " / Par " + std::to_string(level.LimitCount));
  EXPECT_EQ(Par()->StarsShown(), total <= level.LimitCount);
}

TEST_F(SwipeHintPlay, ALostPositionSaysSoAndCountsNoHint) {
  // The only swipe that moves meets a boss of level 9 with the hero at level 2.
  StartRows({"P e1 b9"});
  PressKey(engine::KeyCode::H);
  ASSERT_NE(Hint()->ShownMessage(), nullptr);
  EXPECT_STREQ(Hint()->ShownMessage(), "no way to clear from here");
  EXPECT_FALSE(Hint()->ShownSwipe().has_value());
  EXPECT_FALSE(Arrow()->IsShown());
  EXPECT_EQ(Hint()->HintsUsed(), 0);
  const engine::GameObject* message = game.world->Find("MainUI")->GetTransform()->FindDeep("HintMessage")->GetGameObject();
  EXPECT_TRUE(message->ActiveSelf());

  Swipe(Direction::Right);
  EXPECT_EQ(State(), tc::GameState::EndGame);
  EXPECT_EQ(Hint()->ShownMessage(), nullptr);
  EXPECT_FALSE(message->ActiveSelf());
  // Not while the game waits for no swipe.
  EXPECT_EQ(Hint()->RequestHint(), tc::SwipeHint::Answer::None);
}

TEST_F(SwipeHintPlay, TheHintButtonAsksForAHintAndALevelFileKeepsNoBest) {
  // Right claims the enemy, Left then beats the boss from level 2.
  StartRows({"b2 . P e1"});
  engine::GameObject* button = game.world->Find("MainUI")->GetTransform()->FindDeep("HintButton")->GetGameObject();
  ASSERT_TRUE(button->ActiveInHierarchy());
  game.driver->Input().Tap(button->GetComponent<engine::RectTransform>()->ScreenRect().Center());
  game.driver->RunFrames(3);
  ASSERT_EQ(Hint()->ShownSwipe(), Direction::Right);
  Swipe(Direction::Right);
  PressKey(engine::KeyCode::H);
  ASSERT_EQ(Hint()->ShownSwipe(), Direction::Left);
  Swipe(Direction::Left);
  game.driver->RunUntil([] { return State() == tc::GameState::EndGame; }, 60 * 10);

  ASSERT_TRUE(game.world->FindObjectOfType<tc::MainUI>()->IsClearShown());
  EXPECT_EQ(Par()->SwipesText(), "Swipes 2 / Par 3");
  EXPECT_TRUE(Par()->StarsShown());
  EXPECT_EQ(Par()->BestText(), "2 hints used");
  EXPECT_FALSE(game.world->GetPreferences().HasKey(tc::ParRecord::SwipesKey(0)));
  game.driver->RunFrames(1);
  EXPECT_FALSE(button->ActiveInHierarchy()) << "no hint button once the level is over";
}

}  // namespace
