// The rule of a swipe: where the hero ends up, what it claims, its level afterwards and when a
// stronger boss blocks it.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/board/board_fixture.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Vector2;
using engine::Vector3;
using tc::GameMode;
using tc::InputEvent;

// Checks how a swipe is resolved on small boards, without the tests running any frames themselves,
// so the results are those in place when the call returns. The table cases go through Walk to one
// of the board's CanPassPath methods, which rewrites the cell and level it is given and leaves the
// claimed enemies in EnemyOnPath. Later tests start the game and call MovePlayer, then read what
// it left in the board, the hero and the mover's MoveInfo. Cells are (row, column): a right swipe
// raises the column and an up swipe raises the row.
struct WalkCase {
  const char* name;
  GameMode mode;
  std::vector<std::string> rows;  // row 0 first
  InputEvent swipe;
  int startLevel;
  std::optional<Vector2> start;  // default: the hero's cell
  bool movable;
  Vector2 dest;
  int level;
  int claimed;
};

// Both references go in as the start and come back as the result. A value that is not a swipe
// records a failure, so a mistyped table row cannot pass as a blocked walk.
bool Walk(tc::Board& board, InputEvent swipe, Vector2& cell, int& level) {
  switch (swipe) {
    case InputEvent::Swipe_Left: return board.CanPassPath_Left(cell, level);
    case InputEvent::Swipe_Right: return board.CanPassPath_Right(cell, level);
    case InputEvent::Swipe_Up: return board.CanPassPath_Up(cell, level);
    case InputEvent::Swipe_Down: return board.CanPassPath_Down(cell, level);
    default: ADD_FAILURE() << "not a swipe"; return false;
  }
}

class PathWalk : public testing::TestWithParam<WalkCase> {};

// Traced for "P e1 e1 b3 . #": level 1 rises to 3 over the two ordinary enemies, the boss of level
// 3 is equal and so beaten, the level becomes 6, and the hero stops in column 4 before the wall
// with three claims. With b4 instead, 3 is too low: the walk is blocked with level 3 and two
// claims.
TEST_P(PathWalk, EndsWhereTheRuleSays) {
  const WalkCase& c = GetParam();
  test::BoardScene scene(c.mode);
  scene.Build(c.rows);
  scene.player->SetExpectedLevel(c.startLevel);

  // A case may start the walk away from the hero's own cell, which then lies in the path as a tile
  // to be crossed.
  Vector2 cell = c.start.value_or(scene.board->CurCellIndex());
  int level = c.startLevel;
  const bool movable = Walk(*scene.board, c.swipe, cell, level);

  EXPECT_EQ(movable, c.movable);
  // Blocked walks end between cells, so the comparison allows for rounding. A boss in column 3
  // stops the hero at 3 - 0.5 = 2.5, or at 3 - 0.9 = 2.1 in mining mode.
  EXPECT_NEAR(cell.x, c.dest.x, 1e-5f);
  EXPECT_NEAR(cell.y, c.dest.y, 1e-5f);
  EXPECT_EQ(level, c.level);
  const auto& claimed = scene.board->EnemyOnPath();
  ASSERT_EQ(static_cast<int>(claimed.size()), c.claimed);
  // The walk itself sets the flag, and a flagged enemy is passed over by later walks, so no enemy
  // is counted twice.
  for (const auto& enemy : claimed) EXPECT_TRUE(enemy->IsCount());
}

// Hero at (0, 0) unless the rows say otherwise; hero level 1 unless given.
const WalkCase WALK_CASES[] = {
    {"BossEqualToRunningLevelIsBeaten", GameMode::Money, {"P e1 e1 b3 . #"},
     InputEvent::Swipe_Right, 1, {}, true, {0, 4}, 6, 3},
    {"StrongerBossBlocksHalfACellShort", GameMode::Money, {"P e1 e1 b4 . #"},
     InputEvent::Swipe_Right, 1, {}, false, {0, 2.5f}, 3, 2},
    {"StrongerBossStoneBlocksNineTenthsShort", GameMode::Mining, {"P e1 e1 b4 . #"},
     InputEvent::Swipe_Right, 1, {}, false, {0, 2.1f}, 3, 2},
    {"OrdinaryEnemyAddsOneWhateverItsLevel", GameMode::Money, {"P e50 ."},
     InputEvent::Swipe_Right, 1, {}, true, {0, 2}, 2, 1},
    {"BeatenBossHelpsAgainstALaterOne", GameMode::Sabrel, {"P", "e1", "b2", "b4", "."},
     InputEvent::Swipe_Up, 1, {}, true, {4, 0}, 8, 3},
    {"BlockedWalkingDown", GameMode::Sabrel, {".", "b5", "P"}, InputEvent::Swipe_Down, 1, {},
     false, {1.5f, 0}, 1, 0},
    {"BlockedWalkingLeftAfterAClaim", GameMode::Money, {"b9 e1 P"}, InputEvent::Swipe_Left, 1,
     {}, false, {0, 0.5f}, 2, 1},
    {"AdjacentBossStoneLeft", GameMode::Mining, {"b5 P"}, InputEvent::Swipe_Left, 1, {}, false,
     {0, 0.9f}, 1, 0},
    {"WallStopsInFrontOfIt", GameMode::Money, {"P . # e1"}, InputEvent::Swipe_Right, 1, {},
     true, {0, 1}, 1, 0},
    {"AdjacentWallLeavesTheHero", GameMode::Money, {"P # ."}, InputEvent::Swipe_Right, 1, {},
     true, {0, 0}, 1, 0},
    {"EdgeLeavesTheHero", GameMode::Money, {". P"}, InputEvent::Swipe_Right, 1, {}, true,
     {0, 1}, 1, 0},
    {"UnknownTileIsCrossed", GameMode::Money, {"P ? ."}, InputEvent::Swipe_Right, 1, {}, true,
     {0, 2}, 1, 0},
    {"UnknownTileIsNeverStoppedOn", GameMode::Money, {"P . ? #"}, InputEvent::Swipe_Right, 1,
     {}, true, {0, 1}, 1, 0},
    {"OnlyUnknownTilesLeaveTheHero", GameMode::Money, {"P ? ?"}, InputEvent::Swipe_Right, 1, {},
     true, {0, 0}, 1, 0},
    {"HerosOwnStartCellIsPassed", GameMode::Money, {"P . ."}, InputEvent::Swipe_Left, 1,
     Vector2{0, 2}, true, {0, 0}, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Board, PathWalk, testing::ValuesIn(WALK_CASES),
                         [](const testing::TestParamInfo<WalkCase>& param) {
                           // The case name becomes part of the test name, so it must be unique and
                           // made of letters and digits only.
                           return std::string(param.param.name);
                         });

TEST(BoardPath, ClaimedEnemiesArePassedOverAndAddNothing) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P e1 b2 . #"});
  scene.EnemyAt(0, 1)->SetIsCount(true);

  // Without the claimed enemy's level the boss is too strong.
  Vector2 cell = scene.board->CurCellIndex();
  // Unclaimed, e1 would raise the level to 2, enough for the boss of level 2. Claimed, it leaves
  // the level at 1, and the walk ends half a cell before column 2.
  int level = 1;
  EXPECT_FALSE(scene.board->CanPassPath_Right(cell, level));
  EXPECT_EQ(level, 1);
  EXPECT_TRUE(scene.board->EnemyOnPath().empty());
  EXPECT_NEAR(cell.y, 1.5f, 1e-5f);
}

TEST(BoardPath, HeroMayStopOnAClaimedEnemysCell) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P e1 #"});
  scene.EnemyAt(0, 1)->SetIsCount(true);
  Vector2 cell = scene.board->CurCellIndex();
  int level = 1;
  // The wall in column 2 makes the claimed enemy's cell the last one reachable; the hero may rest
  // there without gaining a level.
  EXPECT_TRUE(scene.board->CanPassPath_Right(cell, level));
  EXPECT_EQ(cell, (Vector2{0, 1}));
  EXPECT_EQ(level, 1);
}

TEST(BoardPath, SwipeAgainstTheEdgeChangesNothing) {
  // From (0, 0), left and down meet the edge and right meets the wall, while DragStart is no swipe
  // at all. Up is left out because it would claim the enemy in row 1.
  for (const InputEvent swipe : {InputEvent::Swipe_Left, InputEvent::Swipe_Down,
                                 InputEvent::Swipe_Right, InputEvent::DragStart}) {
    SCOPED_TRACE(tc::InputEventName(swipe));
    // A fresh scene for each event keeps one event's effect from hiding in the next.
    test::BoardScene scene(GameMode::Money);
    scene.Build({"P # e1", "e1 . ."});
    scene.manager->StartGame();
    scene.board->MovePlayer(swipe);
    EXPECT_EQ(scene.State(), tc::GameState::InGame);
    EXPECT_EQ(scene.board->SwipesMoved(), 0);
    EXPECT_EQ(scene.board->RemainEnemyCount(), 2);
    EXPECT_FALSE(scene.EnemyAt(0, 2)->IsCount());
    EXPECT_EQ(scene.board->CurCellIndex(), (Vector2{0, 0}));
  }
}

TEST(BoardPath, AcceptedSwipeCountsOffClaimsAndStartsThePlay) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P e1 e1 b3 . #", "e1 . . . . ."});
  scene.manager->StartGame();
  scene.board->MovePlayer(InputEvent::Swipe_Right);

  // Three of the four enemies lie on the path and are counted off at once, before the hero has
  // visibly reached them.
  EXPECT_EQ(scene.board->RemainEnemyCount(), 1);
  EXPECT_EQ(scene.board->SwipesMoved(), 1);
  EXPECT_EQ(scene.State(), tc::GameState::Wait);
  // 1 + 1 + 1 + 3: each ordinary enemy adds one and the boss adds its level.
  EXPECT_EQ(scene.player->ExpectedLevel(), 6);
  EXPECT_TRUE(scene.EnemyAt(0, 3)->IsCount());
  EXPECT_FALSE(scene.EnemyAt(1, 0)->IsCount());
}

TEST(BoardPath, MiningSwipeListsStonesAndStopPointsNearestFirst) {
  test::BoardScene scene(GameMode::Mining);
  scene.Build({"# e1 e1 e1 P"});
  scene.manager->StartGame();
  scene.board->MovePlayer(InputEvent::Swipe_Left);

  const tc::MiningMoveInfo& info = scene.mover->MoveInfo;
  ASSERT_EQ(info.Enemys.size(), 3u);
  ASSERT_EQ(info.StopPos.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The hero starts in column 4 and moves left, so entry 0 is the stone in column 3, entry 1 the
    // one in column 2, and so on.
    const int col = 3 - i;
    EXPECT_EQ(info.Enemys[static_cast<std::size_t>(i)].Get(), scene.EnemyAt(0, col));
    const Vector3 stop = info.StopPos[static_cast<std::size_t>(i)];
    // The stop lies 0.9 of a cell towards the hero, and 0.5 shifts from the cell's index to its
    // centre: column 3 gives x = 4.4.
    EXPECT_NEAR(stop.x, static_cast<float>(col) + 0.9f + 0.5f, 1e-5f);
    EXPECT_EQ(stop.y, 0.0f);
    EXPECT_EQ(stop.z, 0.5f);
  }
  EXPECT_EQ(tc::BoardTestAccess::BlockedBlock(*scene.board), nullptr);
}

TEST(BoardPath, OutsideMiningNoStopsAreListed) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"# e1 e1 e1 P"});
  scene.manager->StartGame();
  scene.board->MovePlayer(InputEvent::Swipe_Left);
  // The same three claims as in mining mode must leave both lists empty here.
  EXPECT_TRUE(scene.mover->MoveInfo.Enemys.empty());
  EXPECT_TRUE(scene.mover->MoveInfo.StopPos.empty());
}

TEST(BoardPath, BlockedMiningSwipeKeepsTheFirstBlockingBoss) {
  test::BoardScene scene(GameMode::Mining);
  scene.Build({"b5 P b7"});
  scene.manager->StartGame();
  scene.board->MovePlayer(InputEvent::Swipe_Left);
  EXPECT_EQ(tc::BoardTestAccess::BlockedBlock(*scene.board), scene.EnemyAt(0, 0));
  // A blocked swipe is still accepted and played out, so the state leaves InGame although the hero
  // cannot win.
  EXPECT_EQ(scene.State(), tc::GameState::Wait);
  EXPECT_EQ(scene.player->ExpectedLevel(), 1);
  // The blocking boss is kept apart from the list of stones to break.
  EXPECT_TRUE(scene.mover->MoveInfo.Enemys.empty());

  // A later blocking walk leaves the first boss in place.
  Vector2 cell{0, 1};
  int level = 1;
  // Walks straight into the other boss, also too strong at 7 against 1, which must not replace the
  // one already kept.
  EXPECT_FALSE(scene.board->CanPassPath_Right(cell, level));
  EXPECT_EQ(tc::BoardTestAccess::BlockedBlock(*scene.board), scene.EnemyAt(0, 0));
}

TEST(BoardPath, MiningStopPointSitsBeforeTheStoneOnTheHerosSide) {
  struct Case {
    InputEvent swipe;
    Vector2 cell;  // the stop point as a cell coordinate; the stone is at (1, 1)
  };
  // A swipe towards higher indices comes from the lower side, so up gives row 1 - 0.9 = 0.1 and
  // down gives 1.9. Without a swipe there is no side to choose and the point is the stone's own
  // cell.
  const Case cases[] = {
      {InputEvent::Swipe_Left, {1.0f, 1.9f}}, {InputEvent::Swipe_Right, {1.0f, 0.1f}},
      {InputEvent::Swipe_Up, {0.1f, 1.0f}},   {InputEvent::Swipe_Down, {1.9f, 1.0f}},
      {InputEvent::None, {1.0f, 1.0f}},
  };
  test::BoardScene scene(GameMode::Mining);
  scene.Build({"P . .", ". e1 .", ". . ."});
  const tc::EnemyUnit* stone = scene.EnemyAt(1, 1);
  ASSERT_NE(stone, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(tc::InputEventName(c.swipe));
    // The stop depends on this stored event and not on an argument, so it has to be set before
    // each calculation.
    tc::BoardTestAccess::SetLastEvent(*scene.board, c.swipe);
    const Vector3 pos = scene.board->CalculateMiningPos(stone);
    // Expected cells go through the board's own conversion, which takes fractional coordinates and
    // maps the column to x and the row to z.
    const Vector3 want = tc::Board::BoardToWorldPos(c.cell);
    EXPECT_NEAR(pos.x, want.x, 1e-5f);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_NEAR(pos.z, want.z, 1e-5f);
  }
}

}  // namespace
