// The authoring palettes are the game's own templates: they clone as brush cursors in a bare
// authoring world, and shipped level files read through them name the same enemy templates.
#include "game/authoring/authoring_palettes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "game/authoring/map_prefab_loader.h"
#include "game/authoring/tile_brush.h"
#include "game/game_settings.h"

namespace {

namespace tc = Tessellon::Common;

TEST(AuthoringPalettes, TheGamesTemplatesCloneAsCursorsAndResolveLevelFiles) {
  test::TestWorld w;
  const tc::AuthoringPalettes palettes = tc::AuthoringPalettes::Create(tc::GameSettings{});
  auto* loader = w->CreateGameObject("loader")->AddComponent<tc::Map_PrefabLoader>();
  palettes.FillLoader(*loader);
  // The sizes are asserted, not just expected, because the lines below index into both lists and
  // would read past the end of a shorter one.
  ASSERT_EQ(loader->walls.size(), 1u);
  ASSERT_EQ(loader->enemys.size(), 2u);
  EXPECT_EQ(loader->walls[0]->Name(), "Wall");
  EXPECT_EQ(loader->enemys[0]->Name(), "Enemy");
  EXPECT_EQ(loader->enemys[1]->Name(), "Boss");
  ASSERT_TRUE(loader->Player);
  EXPECT_EQ(loader->Player->Name(), "Hero");

  const tc::TemplateResolver resolve = palettes.Resolver();
  // Compares with the loader's own references, not with names, so the resolver has to hand out the
  // templates the loader paints with.
  EXPECT_EQ(resolve("Enemy"), loader->enemys[0]);
  EXPECT_EQ(resolve("Boss"), loader->enemys[1]);
  EXPECT_EQ(resolve("Hero"), nullptr) << "level files name enemy templates only";
  EXPECT_EQ(resolve("Enemy_Money"), nullptr);

  {
    // Opened before the brush exists, so errors logged while a template is cloned are counted as
    // well as those from the frames that follow.
    test::LogCapture log;
    auto* brush = w->CreateGameObject("brush")->AddComponent<tc::TileBrush>();
    for (const engine::TemplateRef& key :
         {loader->walls[0], loader->enemys[0], loader->enemys[1], loader->Player}) {
      SCOPED_TRACE(key->Name());
      brush->UpdateBrush(key);
      ASSERT_NE(brush->CurrentClonedBrush(), nullptr);
      // Lets each cursor live for a few frames before the next template replaces it, so errors
      // that appear only once its components run are caught too.
      w.driver->RunFrames(3);
    }
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
    EXPECT_TRUE(w->Validate());
  }

#ifdef TESSELLON_GAME_ASSETS
  // Counts the enemy cells over all level files. Without the final check on it, an empty folder or
  // levels without enemies would pass unnoticed.
  int enemies = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TESSELLON_GAME_ASSETS) /
                                           "LevelInfos")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::string error;
    const auto level = tc::LevelFile::Read(entry.path(), resolve, &error);
    // Has to end the test on failure, since the loop below dereferences the level.
    ASSERT_TRUE(level) << error;
    for (const tc::CellInfo& cell : level->CellInfos) {
      if (cell.Type != tc::TileKeyType::Enemy) continue;
      ++enemies;
      EXPECT_TRUE(cell.KeyPrefab == loader->enemys[0] || cell.KeyPrefab == loader->enemys[1]);
    }
  }
  EXPECT_GT(enemies, 0);
#endif
}

}  // namespace
