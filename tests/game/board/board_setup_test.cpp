// Building a level on the board and tearing it down: cells, hero, enemies from the mode's
// pool, camera pose, floor, swipe handlers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/template.h"
#include "game/board/board_fixture.h"
#include "game/board/cell_pool.h"
#include "game/modes/money/money_game_level_setting.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Vector2;
using engine::Vector3;
using tc::GameMode;

// List positions run row by row from the bottom, index = row × width + column, so the enemy in row
// 1, column 3 of four columns is entry 1 × 4 + 3 = 7.
TEST(BoardSetup, PlacesTilesByListPosition) {
  test::BoardScene scene(GameMode::Sabrel);
  // A 4 × 3 level (4 columns): entry 7 is row 1, column 3.
  scene.Build({"P . # .", ". ? . e2", ". . . ."});
  const tc::Board& board = *scene.board;

  const auto& cells = tc::BoardTestAccess::Cells(board);
  ASSERT_EQ(cells.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    // Entry 5 is the unknown tile. Its index stays (0, 0) instead of becoming (1, 1), so it is
    // checked separately below.
    if (i == 5) continue;
    EXPECT_EQ(cells[static_cast<std::size_t>(i)]->Index(), tc::Board::CellIndex(i, 4)) << i;
  }
  EXPECT_EQ(cells[2]->Type(), tc::CellType::CantMove);
  // The unknown tile keeps the pool's fresh cell.
  EXPECT_EQ(cells[5]->Type(), tc::CellType::None);
  EXPECT_EQ(cells[5]->Index(), (Vector2{0, 0}));
  // An empty floor tile turns into a Movable cell without a unit, unlike the unknown tile, whose
  // cell type remains None.
  EXPECT_EQ(cells[3]->Type(), tc::CellType::Movable);
  EXPECT_EQ(cells[3]->Unit(), nullptr);

  tc::EnemyUnit* enemy = scene.EnemyAt(1, 3);
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(cells[7]->Unit(), enemy);
  EXPECT_EQ(enemy->CellIndex(), (Vector2{1, 3}));
  // Columns run along x and rows along z, and units stand in the middle of their cell: column 3
  // gives 3.5, row 1 gives 1.5.
  EXPECT_EQ(enemy->GetTransform()->Position(), (Vector3{3.5f, 0.0f, 1.5f}));
  EXPECT_EQ(enemy->GetTransform()->Parent(), scene.enemyParent);
  EXPECT_EQ(enemy->Level(), 2);
  EXPECT_EQ(board.EnemyPawns().size(), 1u);
  EXPECT_EQ(board.RemainEnemyCount(), 1);

  EXPECT_EQ(cells[0]->Unit(), scene.player);
  EXPECT_EQ(board.CurCellIndex(), (Vector2{0, 0}));
  EXPECT_EQ(scene.player->GetTransform()->Position(), (Vector3{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(scene.player->ExpectedLevel(), 1);

  // These overloads take no width and use the built board's own: 2 × 4 + 1 = 9.
  EXPECT_EQ(board.ListIndex(Vector2{2, 1}), 9);
  EXPECT_EQ(board.CellIndex(9), (Vector2{2, 1}));
}

TEST(BoardSetup, SwipeHandlersAreRegisteredOnceAcrossLevels) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P . ."});
  scene.board->Release();
  scene.tw.driver->RunFrame();
  scene.Build({"P . ."});

  // A second registration would resolve the same free path again and count it twice.
  scene.Swipe(tc::InputEvent::Swipe_Right);
  // Read straight after the swipe with no frame in between, so the handler has already counted the
  // move and left InGame by the time DoEvent returns.
  EXPECT_EQ(scene.board->SwipesMoved(), 1);
  EXPECT_EQ(scene.State(), tc::GameState::Wait);
}

TEST(BoardSetup, ReleaseReturnsEveryEnemyToTheModesPool) {
  // Pool and key are functions of the scene because neither exists until the loop has built the
  // scene for that mode.
  struct Case {
    GameMode mode;
    ::ObjectPoolBase* (*pool)(test::BoardScene&);
    engine::TemplateRef (*key)(test::BoardScene&);
  };
  const Case cases[] = {
      {GameMode::Money, [](test::BoardScene& s) -> ::ObjectPoolBase* { return s.moneyPool; },
       [](test::BoardScene& s) { return s.moneyEnemy; }},
      {GameMode::Mining, [](test::BoardScene& s) -> ::ObjectPoolBase* { return s.miningPool; },
       [](test::BoardScene& s) { return s.miningEnemy; }},
      {GameMode::Sabrel, [](test::BoardScene& s) -> ::ObjectPoolBase* { return s.enemyPool; },
       [](test::BoardScene& s) { return s.sabrelEnemy; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tc::GameModeName(c.mode));
    test::BoardScene scene(c.mode);
    // The cell pool is shared by all scenes in the process, so its idle count depends on what ran
    // earlier. Only the difference across Build and Release means anything, hence the snapshot
    // before the build.
    const std::size_t idleCells = tc::CellPool::Instance().IdleCount();
    // Three enemies from a pool of two: one is made on the spot.
    scene.Build({"P e1 e1", "b2 . #"});
    ::ObjectPoolBase* pool = c.pool(scene);
    const engine::TemplateRef key = c.key(scene);
    EXPECT_EQ(pool->IdleCount(key), 0u);
    // Release empties the list of pawns, so the objects are remembered here. They can still be
    // inspected afterwards because the pool takes them back instead of destroying them.
    std::vector<engine::GameObject*> objects;
    for (const auto& enemy : scene.board->EnemyPawns()) objects.push_back(enemy->GetGameObject());
    ASSERT_EQ(objects.size(), 3u);
    // The level names the Sabrel template in every mode, yet the pawn carries the key of the
    // mode's own pool, so the swapper has translated it. Entry 2 is the boss, which goes the same
    // way as the ordinary enemies.
    EXPECT_EQ(scene.board->EnemyPawns()[2]->KeyPrefab(), key);

    scene.board->Release();

    // One more than the pool began with: the enemy made on the spot is kept for reuse as well.
    EXPECT_EQ(pool->IdleCount(key), 3u);
    for (engine::GameObject* object : objects) {
      EXPECT_FALSE(object->ActiveSelf());
      EXPECT_EQ(object->GetTransform()->Parent(), pool->GetTransform());
    }
    EXPECT_TRUE(scene.board->EnemyPawns().empty());
    EXPECT_TRUE(tc::BoardTestAccess::Cells(*scene.board).empty());
    EXPECT_EQ(tc::CellPool::Instance().IdleCount(), idleCells);
    const engine::Transform* floor = c.mode == GameMode::Mining ? scene.floorMining : scene.floor;
    EXPECT_FALSE(floor->GetGameObject()->ActiveSelf());
  }
}

// The count of remaining enemies has to follow the enemies really placed, not the enemy tiles in
// the level. Otherwise a tile without an enemy would leave a level that can never be cleared.
TEST(BoardSetup, AnEnemyThePoolCannotServeIsLeftOut) {
  test::BoardScene scene(GameMode::Money);
  tc::LevelInfo level = test::MakeLevel({"P e1 e1 ."}, scene.Key());
  // A template the swapper does not know: the swapper logs and hands out nothing.
  level.CellInfos[1].KeyPrefab = engine::Template::Create("Unknown", [](engine::GameObject&) {});
  scene.Build(level);

  EXPECT_EQ(scene.board->RemainEnemyCount(), 1);
  EXPECT_EQ(scene.board->EnemyPawns().size(), 1u);
  const auto& cells = tc::BoardTestAccess::Cells(*scene.board);
  EXPECT_EQ(cells[1]->Type(), tc::CellType::Movable);
  EXPECT_EQ(cells[1]->Unit(), nullptr);
  EXPECT_NE(scene.EnemyAt(0, 2), nullptr);

  // The walk crosses the empty cell and claims the one enemy there is.
  scene.Swipe(tc::InputEvent::Swipe_Right);
  // The claim is counted while the swipe is handled, before any frame moves the hero.
  EXPECT_EQ(scene.board->RemainEnemyCount(), 0);
  scene.board->Release();
  EXPECT_EQ(scene.moneyPool->IdleCount(scene.moneyEnemy), 2u);
}

// The floor's x is half the column count rounded down to a whole number: 5 columns give 2, not
// 2.5, and 6 give 3.
TEST(BoardSetup, FloorIsCentredOneFrameAfterTheBuild) {
  struct Case {
    GameMode mode;
    std::vector<std::string> rows;
    float x;
  };
  const Case cases[] = {
      {GameMode::Money, {"P . . . ."}, 2.0f},
      {GameMode::Money, {"P . . . . ."}, 3.0f},
      {GameMode::Mining, {"P . . . . ."}, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    test::BoardScene scene(c.mode);
    engine::Transform* floor = c.mode == GameMode::Mining ? scene.floorMining : scene.floor;
    engine::Transform* other = c.mode == GameMode::Mining ? scene.floor : scene.floorMining;
    // Switched off beforehand so that the later check proves the board turns it on.
    floor->GetGameObject()->SetActive(false);
    scene.level = test::MakeLevel(c.rows, scene.Key());
    // Calls the board directly because the scene's Build would also run the frame, and the state
    // before that frame is what the next checks look at.
    scene.board->Init(scene.level, 1);
    EXPECT_FALSE(floor->GetGameObject()->ActiveSelf());
    EXPECT_EQ(floor->Position().x, 0.0f);
    EXPECT_NE(scene.board->Player(), nullptr);

    scene.tw.driver->RunFrame();
    EXPECT_TRUE(floor->GetGameObject()->ActiveSelf());
    EXPECT_EQ(floor->Position(), (Vector3{c.x, 0.0f, 0.0f}));
    // The floor of the other mode must stay where it was created.
    EXPECT_EQ(other->Position(), (Vector3{0.0f, 0.0f, 0.0f}));
    if (c.mode == GameMode::Mining) {
      EXPECT_FALSE(scene.floorWater->GetGameObject()->ActiveSelf());
    } else {
      EXPECT_FALSE(scene.confetti->ActiveSelf());
    }
  }
}

TEST(BoardSetup, CameraPoseByMode) {
  {
    test::BoardScene scene(GameMode::Mining);
    scene.Build({"P . e1"});
    const tc::LevelInfo& level = scene.level;
    // Mining plays top-down and keeps the asset's normal pose, unfitted, for the finale.
    EXPECT_EQ(scene.camera->GetTransform()->Position(), level.CamPos_Orthogonal);
    EXPECT_EQ(scene.board->CamPos_Normal(), level.CamPos);
    EXPECT_EQ(scene.board->CamRot_Normal(), level.CamRotation);
  }
  {
    test::BoardScene scene(GameMode::Money);
    scene.Build({"P . e1"});
    EXPECT_EQ(scene.camera->GetTransform()->Position(), scene.level.CamPos);
    // Outside Mining the normal pose is not stored and keeps its zero value; the camera itself
    // takes the level's pose directly.
    EXPECT_EQ(scene.board->CamPos_Normal(), (Vector3{0.0f, 0.0f, 0.0f}));
  }
}

TEST(BoardSetup, FittingPullsTheCameraBackUntilTheCornersShow) {
  test::BoardScene scene(GameMode::Mining, /*fitToScreen=*/true);
  // A wide board seen from close by: its corners start out of view.
  std::vector<std::string> rows(12, std::string(". . . . . . . . . . . ."));
  // Overwrites the first token only. The row still splits into 12 tokens, so all rows keep the
  // same width.
  rows[0][0] = 'P';
  tc::LevelInfo level = test::MakeLevel(rows, scene.Key());
  level.CamPos = {6.0f, 4.0f, -2.0f};
  level.CamPos_Orthogonal = {6.0f, 3.0f, 6.0f};
  scene.Build(level);

  const engine::Transform* cam = scene.camera->GetTransform();
  // Backing off along the view direction: straight up for the top-down pose.
  EXPECT_GT(cam->Position().y, level.CamPos_Orthogonal.y);
  EXPECT_NEAR(cam->Position().x, level.CamPos_Orthogonal.x, 1e-3f);
  // Works out the expected normal pose with the same director, from the centres of the four corner
  // cells of the 12 × 12 board and the level's unfitted pose.
  const auto fitted = scene.director->Init_Resolution(
      tc::CornorInfo{tc::Board::BoardToWorldPos(0, 0), tc::Board::BoardToWorldPos(11, 0),
                     tc::Board::BoardToWorldPos(0, 11), tc::Board::BoardToWorldPos(11, 11)},
      level.CamPos, level.CamRotation);
  EXPECT_EQ(scene.board->CamPos_Normal(), fitted.first);
  // Needed beside the comparison above, which would also hold if fitting returned its input
  // unchanged.
  EXPECT_NE(scene.board->CamPos_Normal(), level.CamPos);
}

TEST(BoardSetup, MoneyLevelSetsTheCoinScaleToTheLargestLevel) {
  test::BoardScene scene(GameMode::Money);
  // The maximum is static and survives from one test to the next, so it is cleared to keep an
  // earlier level from supplying the answer. Of the levels 3, 40 and 7 the boss's is the largest,
  // so bosses count too.
  MoneyGameLevelSetting::MaxUnitLevel = 0;
  scene.Build({"P e3 b40", "e7 . ."});
  EXPECT_EQ(MoneyGameLevelSetting::MaxUnitLevel, 40);
}

}  // namespace
