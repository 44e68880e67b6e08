// Board surroundings: the mode's wall sets, the carved inner grid, the idle purchase block.
#include "game/board/walls.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "common/log_capture.h"
#include "engine/template.h"
#include "engine/transform.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/level/level_info.h"
#include "game/modes/money/money_game_manager.h"
#include "game/game_test_support.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using namespace Tessellon::Common;

using WallList = std::vector<Ref<GameObject>>;
using RowCol = std::pair<int, int>;

// A width × height level; `walls` are wall tiles, `enemyLevels` fill the first open cells
// after the hero's cell 0 with enemies of those levels.
LevelInfo MakeLevel(int width, int height, std::set<RowCol> walls = {},
                    std::vector<int> enemyLevels = {}) {
  LevelInfo level;
  level.Level = 4;
  level.Width = width;
  level.Height = height;
  level.CellCount = width * height;
  std::size_t nextEnemy = 0;
  for (int i = 0; i < width * height; ++i) {
    CellInfo cell;
    const int row = i / width;
    const int col = i % width;
    cell.CellIndex = engine::Vector2(static_cast<float>(row), static_cast<float>(col));
    if (walls.count({row, col}) != 0) {
      cell.Type = TileKeyType::Wall;
    } else if (i == 0) {
      cell.Type = TileKeyType::Player;
    } else if (nextEnemy < enemyLevels.size()) {
      cell.Type = TileKeyType::Enemy;
      cell.Level = enemyLevels[nextEnemy++];
    }
    level.CellInfos.push_back(cell);
  }
  return level;
}

// Every wall of the scene starts shown, as laid out; the purchase block has a purchase
// parent and the money manager one purchasable template.
class WallsFixture : public ::testing::Test {
 protected:
  WallsFixture() {
    manager = test::MakeGameManager(*tw, GameMode::Money);
    auto* money = tw->CreateGameObject("MoneyGameManager")->AddComponent<MoneyGameManager>();
    money->SetPurchasedPrefabs({engine::Template::Create("Statue", [](GameObject&) {})});
    money->Init();

    engine::Transform* root = tw->CreateGameObject("Walls")->GetTransform();
    walls = root->GetGameObject()->AddComponent<Walls>();
    insideNormal = MakeWalls(root, Walls::WIDTH * Walls::HEIGHT);
    insideMining = MakeWalls(root, Walls::WIDTH * Walls::HEIGHT);
    outsideNormal = MakeWalls(root, 3);
    outsideMining = MakeWalls(root, 3);
    walls->SetInsideWall_Normal(insideNormal);
    walls->SetInsideWall_Mining(insideMining);
    walls->SetOutsideWall_Normal(outsideNormal);
    walls->SetOutsideWall_Mining(outsideMining);

    GameObject* blockGo = tw->CreateGameObject("AcadeIdle");
    block = blockGo->AddComponent<AcadeIdleBlock>();
    block->SetPurchasedGO(tw->CreateGameObject("Purchased", blockGo->GetTransform()));
    walls->SetAcadeIdleBlock(block);
  }

  WallList MakeWalls(engine::Transform* parent, int count) {
    WallList list;
    for (int i = 0; i < count; ++i) list.emplace_back(tw->CreateGameObject("Block", parent));
    return list;
  }

  static int CountShown(const WallList& list) {
    int shown = 0;
    for (const Ref<GameObject>& go : list) shown += go->ActiveSelf() ? 1 : 0;
    return shown;
  }

  // Exactly the inner blocks under the level's open cells are off.
  static void ExpectCarved(const WallList& grid, int width, int height,
                           const std::set<RowCol>& wallTiles) {
    for (int index = 0; index < Walls::WIDTH * Walls::HEIGHT; ++index) {
      const int row = index / Walls::WIDTH;
      const int col = index % Walls::WIDTH;
      const bool open = row < height && col < width && wallTiles.count({row, col}) == 0;
      EXPECT_EQ(grid[static_cast<std::size_t>(index)]->ActiveSelf(), !open)
          << "block " << index << " (row " << row << ", col " << col << ")";
    }
  }

  test::LogCapture log;  // AcadeIdleBlock reports its unset price plate
  test::TestWorld tw;
  GameManager* manager = nullptr;
  Walls* walls = nullptr;
  AcadeIdleBlock* block = nullptr;
  WallList insideNormal, insideMining, outsideNormal, outsideMining;
};

TEST_F(WallsFixture, CarvesTheBoardOutOfTheModesInnerGrid) {
  struct Case {
    GameMode mode;
    int width, height;
    std::set<RowCol> wallTiles;
  };
  const Case cases[] = {
      {GameMode::Money, 5, 7, {}},
      {GameMode::Sabrel, 5, 7, {{2, 3}}},  // block 43 = 3 + 2 × 20 stays
      {GameMode::Weapon, 20, 20, {{19, 19}, {0, 5}}},
      {GameMode::Mining, 6, 8, {{0, 0}, {7, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GameModeName(c.mode));
    manager->Mode = c.mode;
    const bool mining = c.mode == GameMode::Mining;
    walls->Init(MakeLevel(c.width, c.height, c.wallTiles), nullptr);

    ExpectCarved(mining ? insideMining : insideNormal, c.width, c.height, c.wallTiles);
    EXPECT_EQ(CountShown(mining ? insideNormal : insideMining), 400);  // untouched
    EXPECT_EQ(CountShown(outsideNormal), mining ? 0 : 3);
    EXPECT_EQ(CountShown(outsideMining), mining ? 3 : 0);

    // Release hides all of this mode's walls; the next level starts from a clean grid.
    walls->Release();
    EXPECT_EQ(CountShown(mining ? insideMining : insideNormal), 0);
    EXPECT_EQ(CountShown(mining ? outsideMining : outsideNormal), 0);
    EXPECT_EQ(CountShown(mining ? insideNormal : insideMining), 400);
    walls->Init(MakeLevel(3, 2), nullptr);
    ExpectCarved(mining ? insideMining : insideNormal, 3, 2, {});
    walls->Release();
    // Back to the scene's layout for the next case.
    for (WallList* list : {&insideNormal, &insideMining, &outsideNormal, &outsideMining}) {
      for (const Ref<GameObject>& go : *list) go->SetActive(true);
    }
  }
  EXPECT_TRUE(insideNormal[43]->ActiveSelf());
}

TEST_F(WallsFixture, MoneyModePricesAndPlacesThePurchaseBlockBeyondTheTopRow) {
  struct Case {
    int width, height;
    std::vector<int> enemyLevels;
    Vector3 expectedPos;
    int expectedPrice;
  };
  const Case cases[] = {
      {6, 8, {3, 0, 5}, Vector3(3.0f, 0.0f, 9.5f), 10},  // a level of 0 counts as 1
      {5, 7, {}, Vector3(2.5f, 0.0f, 8.5f), 1},
      {1, 1, {}, Vector3(0.5f, 0.0f, 2.5f), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    block->GetGameObject()->SetActive(false);
    walls->Init(MakeLevel(c.width, c.height, {}, c.enemyLevels), nullptr);
    EXPECT_EQ(walls->AcadeIdleBlock(), block);
    EXPECT_TRUE(block->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(engine::VectorsEqual(block->GetTransform()->Position(), c.expectedPos));
    EXPECT_EQ(block->MaxCoin(), c.expectedPrice);
    EXPECT_NE(block->CurPurchase(), nullptr);
    walls->Release();
  }
}

TEST_F(WallsFixture, OutsideTheMoneyModeTheBlockIsHiddenAndItsPurchaseHidden) {
  // A purchase left from a money level.
  block->Init(1, 5);
  const Ref<GameObject> purchase = block->CurPurchase();
  ASSERT_TRUE(purchase);
  for (GameMode mode : {GameMode::Mining, GameMode::Sabrel}) {
    manager->Mode = mode;
    block->GetGameObject()->SetActive(true);
    walls->Init(MakeLevel(4, 4, {}, {2, 2}), nullptr);
    EXPECT_FALSE(block->GetGameObject()->ActiveSelf());
    EXPECT_EQ(block->MaxCoin(), 5);  // not priced again
  }
  walls->Release();
  tw.driver->RunFrame();
  // The block keeps its purchased object for the next money level, hidden.
  ASSERT_TRUE(purchase);
  EXPECT_FALSE(purchase->ActiveSelf());
  EXPECT_EQ(block->CurPurchase(), nullptr);
}

TEST(Walls, PriceCountsOnlyEnemyCells) {
  LevelInfo level = MakeLevel(3, 3, {{1, 1}}, {4, 0});
  level.CellInfos[0].Level = 50;  // the hero's own cell is no enemy
  EXPECT_EQ(Walls::AcadeIdlePrice(level), 1 + 4 + 1);
}

TEST(Walls, ALevelLargerThanTheGridIsReportedAndCarvesNothing) {
  test::LogCapture log;
  test::TestWorld tw;
  test::MakeGameManager(*tw, GameMode::Sabrel);
  auto* walls = tw->CreateGameObject("Walls")->AddComponent<Walls>();
  WallList grid;
  for (int i = 0; i < Walls::WIDTH * Walls::HEIGHT; ++i) grid.emplace_back(tw->CreateGameObject());
  walls->SetInsideWall_Normal(grid);
  walls->Init(MakeLevel(21, 2), nullptr);
  EXPECT_TRUE(log.Contains("[Walls - CreateBackGroundWall] Level 4 is 21 x 2"));
  for (const Ref<GameObject>& go : grid) EXPECT_TRUE(go->ActiveSelf());
  walls->Release();  // no block set: nothing to release, no crash
}

TEST(Walls, AnInnerGridIsMadeWhenALevelOfItsModeIsFirstSetUp) {
  test::TestWorld tw;
  test::MakeGameManager(*tw, GameMode::Mining);
  auto* walls = tw->CreateGameObject("Walls")->AddComponent<Walls>();
  int normalBuilds = 0;
  int miningBuilds = 0;
  WallList mining;
  walls->SetInsideWallBuilder_Normal([&] {
    ++normalBuilds;
    return WallList{};
  });
  walls->SetInsideWallBuilder_Mining([&] {
    ++miningBuilds;
    for (int i = 0; i < Walls::WIDTH * Walls::HEIGHT; ++i) {
      GameObject* block = tw->CreateGameObject("Block");
      block->SetActive(false);  // as the scene makes them
      mining.emplace_back(block);
    }
    return mining;
  });
  EXPECT_EQ(miningBuilds, 0);
  for (int round = 0; round < 2; ++round) {
    walls->Init(MakeLevel(2, 2, {{1, 1}}), nullptr);
    EXPECT_EQ(miningBuilds, 1) << "round " << round;
    // Carved as a grid given up front: open cells hidden, the wall cell and the rest shown.
    EXPECT_FALSE(mining[0]->ActiveSelf());
    EXPECT_FALSE(mining[Walls::WIDTH]->ActiveSelf());
    EXPECT_TRUE(mining[Walls::WIDTH + 1]->ActiveSelf());
    EXPECT_TRUE(mining[2]->ActiveSelf());
    walls->Release();
    EXPECT_FALSE(mining[2]->ActiveSelf());
  }
  EXPECT_EQ(normalBuilds, 0);
}

}  // namespace
