// Clearing the painted board: every tile under the three parents goes at once, in parent order,
// and nothing else does; a tile inside another goes with it.
#include "game/authoring/map_prefab_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/recording_behaviour.h"
#include "common/test_world.h"
#include "game/authoring/map_tile.h"

namespace {

namespace tc = Tessellon::Common;

struct MapPrefabLoaderTest : ::testing::Test {
  void SetUp() override {
    engine::GameObject* root = w->CreateGameObject("Map_PrefabLoader");
    loader = root->AddComponent<tc::Map_PrefabLoader>();
    loader->WallParent = w->CreateGameObject("Walls", root->GetTransform())->GetTransform();
    loader->EnemyParent = w->CreateGameObject("Enemies", root->GetTransform())->GetTransform();
    loader->OthersParent = w->CreateGameObject("Others", root->GetTransform())->GetTransform();
  }

  /// An object under `parent`; a painted tile (with its Map_Tile) unless `tile` is false. Its
  /// destruction is written to the journal.
  engine::GameObject* Add(const char* name, engine::Transform* parent, bool tile = true) {
    engine::GameObject* object = w->CreateGameObject(name, parent);
    object->AddComponent<test::RecordingBehaviour>(journal, name);
    if (tile) object->AddComponent<tc::Map_Tile>();
    return object;
  }
  std::vector<std::string> Destroyed() const {
    std::vector<std::string> names;
    for (const std::string& entry : journal) {
      if (entry.ends_with(".OnDestroy")) names.push_back(entry.substr(0, entry.find('.')));
    }
    return names;
  }

  test::Journal journal;  // outlives the world, whose teardown still writes to it
  test::TestWorld w;
  tc::Map_PrefabLoader* loader = nullptr;
};

TEST_F(MapPrefabLoaderTest, ClearsTheTilesOfWallsThenEnemiesThenOthersAndLeavesTheRest) {
  // Made out of the clearing order, so the order cannot come from creation.
  Add("hero", loader->OthersParent.Get());
  Add("boss", loader->EnemyParent.Get());
  Add("wall a", loader->WallParent.Get());
  Add("fence", loader->WallParent.Get(), false);
  Add("wall b", loader->WallParent.Get());
  Add("marker", loader->EnemyParent.Get(), false);
  Add("hidden wall", loader->WallParent.Get())->SetActive(false);
  const engine::Ref<engine::GameObject> loose = Add("loose tile", nullptr);
  const engine::Ref<engine::GameObject> fence = loader->WallParent->Find("fence")->GetGameObject();

  loader->ClearTiles();
  EXPECT_EQ(Destroyed(), (std::vector<std::string>{"wall a", "wall b", "boss", "hero"}));
  EXPECT_TRUE(fence);
  EXPECT_NE(loader->EnemyParent->Find("marker"), nullptr);
  EXPECT_NE(loader->WallParent->Find("hidden wall"), nullptr) << "only active tiles are found";
  EXPECT_TRUE(loose) << "a tile outside the three parents stays";
  EXPECT_TRUE(w->Validate());
}

TEST_F(MapPrefabLoaderTest, ATileInsideAnotherGoesWithItAndIsNotDestroyedTwice) {
  engine::GameObject* outer = Add("outer", loader->WallParent.Get());
  engine::GameObject* inner = Add("inner", outer->GetTransform());
  Add("innermost", inner->GetTransform());
  Add("enemy", loader->EnemyParent.Get());
  // The enemy parent inside a wall tile: its tiles are found twice, under both parents.
  loader->EnemyParent->SetParent(outer->GetTransform());

  loader->ClearTiles();
  std::vector<std::string> destroyed = Destroyed();
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (std::vector<std::string>{"enemy", "inner", "innermost", "outer"}));
  EXPECT_FALSE(loader->EnemyParent) << "it was inside a tile";
  EXPECT_TRUE(loader->WallParent);
  EXPECT_EQ(loader->WallParent->ChildCount(), 0u);
  EXPECT_TRUE(w->Validate());

  loader->ClearTiles();  // a parent that is gone is passed over
  EXPECT_EQ(Destroyed().size(), 4u);
}

TEST(MapTile, InitCopiesTheWholeRecord) {
  test::TestWorld w;
  auto* tile = w->CreateGameObject("tile")->AddComponent<tc::Map_Tile>();
  const engine::TemplateRef boss = engine::Template::Create("Boss", [](engine::GameObject&) {});
  tc::CellInfo info;
  info.Init({2, 3}, tc::TileKeyType::Enemy, boss);
  info.SetUnitInfo(true, 7);
  tile->Init(info);
  EXPECT_EQ(tile->CellInfo, info);
  EXPECT_EQ(tile->CellInfo.KeyPrefab, boss);
  EXPECT_TRUE(tile->CellInfo.IsBoss);
  EXPECT_EQ(tile->CellInfo.Level, 7);
  EXPECT_EQ(tile->CellInfo.CellIndex, engine::Vector2(2, 3));
}

}  // namespace
