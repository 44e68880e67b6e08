// Level data: tile records, the authoring conversions (no shared lists), run-time cells and
// the cell pool's advance fill.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/template.h"
#include "game/board/cell.h"
#include "game/board/cell_pool.h"
#include "game/level/level_info.h"
#include "game/level/map_settings.h"

namespace {

using namespace Tessellon::Common;

// A 3 × 2 level with the hero on tile 0 and a level 3 boss on tile 4, at row 1, column 1. Each
// call creates a new Boss template, so the conversion test works from one result and its copies.
LevelInfo SampleLevel() {
  LevelInfo info;
  info.Level = 4;
  info.Width = 3;
  info.Height = 2;
  info.CellCount = 6;
  info.LimitCount = 9;
  info.CamPos = {1.5f, 8.0f, -4.0f};
  info.CamRotation = {55.0f, 0.0f, 0.0f};
  info.CamPos_Orthogonal = {1.5f, 9.0f, 1.0f};
  info.CamRotation_Orthogonal = {90.0f, 0.0f, 0.0f};
  const auto boss = engine::Template::Create("Boss", [](engine::GameObject&) {});
  for (int i = 0; i < info.CellCount; ++i) {
    CellInfo cell;
    cell.Init({static_cast<float>(i / 3), static_cast<float>(i % 3)},
              i == 0 ? TileKeyType::Player : (i == 4 ? TileKeyType::Enemy : TileKeyType::None),
              i == 4 ? boss : nullptr);
    cell.SetUnitInfo(i == 4, i == 4 ? 3 : 0);
    info.CellInfos.push_back(cell);
  }
  info.Mesh_Vecties = {{0, 0, 0}, {3, 0, 0}, {0, 0, 2}};
  info.Mesh_UV = {{0, 0}, {1, 0}, {0, 1}};
  info.Mesh_Triangles = {0, 2, 1};
  return info;
}

TEST(CellInfo, InitLeavesTheUnitInfoAndSetUnitInfoLeavesTheRest) {
  const auto enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  CellInfo cell;
  // The unit info is set before Init on purpose: if Init reset it, the flag and the level 7 would
  // be gone by the checks at the end.
  cell.SetUnitInfo(true, 7);
  cell.Init({2.0f, 1.0f}, TileKeyType::Enemy, enemy);
  EXPECT_EQ(cell.CellIndex, engine::Vector2(2.0f, 1.0f));
  EXPECT_EQ(cell.Type, TileKeyType::Enemy);
  EXPECT_EQ(cell.KeyPrefab, enemy);
  EXPECT_TRUE(cell.IsBoss);
  EXPECT_EQ(cell.Level, 7);
}

TEST(MapSettings, ConvertsBothWaysWithoutSharingLists) {
  const LevelInfo original = SampleLevel();
  Map_Settings settings;
  EXPECT_TRUE(settings.CellInfos.empty());
  // Deconstruct copies a level into the settings, and the LevelInfo constructor taking settings
  // goes the other way. Running both must lose nothing.
  settings.Deconstruct(original);
  EXPECT_EQ(settings.CamRot_Orthogonal, original.CamRotation_Orthogonal);

  const LevelInfo back(settings);
  EXPECT_EQ(back, original) << "every field, tiles in order, mesh data";

  // A changed tile, a removed tile and an added index would each show up in `back` if a list were
  // shared.
  settings.CellInfos[0].Type = TileKeyType::Wall;
  settings.CellInfos.pop_back();
  settings.Mesh_Triangles.push_back(5);
  EXPECT_EQ(back, original) << "editing the settings leaves the asset";

  // Now the other direction: the settings are filled first and the level is edited afterwards.
  // Tile 1 had level 0, so a 99 there would reveal sharing.
  LevelInfo asset = back;
  Map_Settings again;
  again.Deconstruct(asset);
  asset.Mesh_UV.clear();
  asset.CellInfos[1].Level = 99;
  EXPECT_EQ(again.Mesh_UV.size(), 3u) << "and editing the asset leaves the settings";
  EXPECT_EQ(again.CellInfos[1].Level, 0);
}

TEST(Cell, StartsEmptyAndReleaseResetsIt) {
  Cell cell;
  EXPECT_EQ(cell.Index(), engine::Vector2(0.0f, 0.0f));
  EXPECT_EQ(cell.Unit(), nullptr);
  EXPECT_EQ(cell.Type(), CellType::None);
  // Index and type are given values unlike the defaults, so that Release has something to reset.
  cell.Init({3.0f, 2.0f}, nullptr, CellType::CantMove);
  EXPECT_EQ(cell.Index(), engine::Vector2(3.0f, 2.0f));
  EXPECT_EQ(cell.Type(), CellType::CantMove);
  cell.Release();
  EXPECT_EQ(cell.Index(), engine::Vector2(0.0f, 0.0f));
  EXPECT_EQ(cell.Type(), CellType::None);
}

TEST(CellPool, FiftyFirstCellIsMadeOnDemandAndJoinsThePoolOnReturn) {
  CellPool pool;
  pool.Init();
  pool.Init();  // the second call adds no batch
  EXPECT_EQ(pool.IdleCount(), 50u);

  std::vector<Cell*> taken;
  // One more than the fill holds, which forces a single cell to be made on demand.
  for (int i = 0; i < 51; ++i) taken.push_back(pool.GetCell());
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(pool.CreatedCount(), 51u) << "fifty from the fill, one on demand";
  // A set drops duplicates, so 51 entries mean that no cell was handed out twice.
  EXPECT_EQ(std::set<Cell*>(taken.begin(), taken.end()).size(), 51u);

  taken[7]->Init({1.0f, 1.0f}, nullptr, CellType::Movable);
  for (Cell* cell : taken) pool.ReturnCell(cell);
  // Returning null is ignored: the idle count stays at the 51 real cells.
  pool.ReturnCell(nullptr);
  EXPECT_EQ(pool.IdleCount(), 51u);
  EXPECT_EQ(taken[7]->Type(), CellType::None) << "returned cells are reset";

  // First in, first out: the oldest returned cell comes back first.
  EXPECT_EQ(pool.GetCell(), taken[0]);
  EXPECT_EQ(pool.GetCell(), taken[1]);
}

TEST(CellPool, KeepsFirstInFirstOutWhenTheQueueWrapsAndGrows) {
  CellPool pool;
  pool.Init();
  std::vector<Cell*> c;
  for (int i = 0; i < 51; ++i) c.push_back(pool.GetCell());  // c[50] made on demand
  // c[50] is held back so that the pool holds exactly its first fifty cells. Taking twenty and
  // returning them then moves the queue's start past the beginning of its storage.
  for (int i = 0; i < 50; ++i) pool.ReturnCell(c[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pool.GetCell(), c[static_cast<std::size_t>(i)]);
  // The queue is full again once these come back; the extra cell then makes it grow.
  for (int i = 0; i < 20; ++i) pool.ReturnCell(c[static_cast<std::size_t>(i)]);
  pool.ReturnCell(c[50]);
  EXPECT_EQ(pool.IdleCount(), 51u);

  // The order by time of return is c[20] to c[49], then c[0] to c[19], then c[50]: 30 + 20 + 1 =
  // 51 cells.
  std::vector<Cell*> expected(c.begin() + 20, c.begin() + 50);
  expected.insert(expected.end(), c.begin(), c.begin() + 20);
  expected.push_back(c[50]);
  std::vector<Cell*> order;
  for (int i = 0; i < 51; ++i) order.push_back(pool.GetCell());
  EXPECT_EQ(order, expected) << "oldest returned first, across the wrap and the growth";
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(pool.CreatedCount(), 51u) << "no cell was made while idle ones waited";
}

TEST(CellPool, TheProcessWideInstanceIsFilledOnFirstUse) {
  CellPool& pool = CellPool::Instance();
  EXPECT_EQ(&pool, &CellPool::Instance());
  // Other tests in the process may have used this instance already, so the count is compared with
  // itself and only a lower bound is fixed.
  const std::size_t created = pool.CreatedCount();
  EXPECT_GE(created, static_cast<std::size_t>(CellPool::POOL_COUNT));
  pool.Init();
  EXPECT_EQ(pool.CreatedCount(), created) << "Init runs at most once per process";
}

}  // namespace
