// The whole game scene, built from the staged assets and played headless with real input: a
// level of the series or a level file of the test's own, swipes as pointer drags, keys.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/input.h"
#include "engine/template.h"
#include "engine/world.h"
#include "game/board/board_fixture.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/game_test_support.h"
#include "game/level/level_file.h"
#include "game/rules/swipe_rule.h"

namespace test {

class ScenePlay : public testing::Test {
 protected:
  void SetUp() override {
    if (GameAssetsDir().empty()) GTEST_SKIP() << "the staged game assets are not known";
  }

  /// Starts level `level` of the series in `mode` (Mining or Money) and runs until the game
  /// waits for the first swipe.
  void StartSeries(tc::GameMode mode, int level) {
    engine::PreferenceStore& prefs = game.world->GetPreferences();
    const bool money = mode == tc::GameMode::Money;
    prefs.SetInt(tc::GameManager::STAGE_KEY, money ? 6 : 1);
    prefs.SetInt(money ? tc::GameManager::MONEY_MODE_STAGE_KEY : tc::GameManager::MINING_MODE_STAGE_KEY,
                 level);
    Start({});
  }

  /// Starts a level of text rows (see MakeLevel; tiles name "Enemy") at stage 1 (mining).
  void StartRows(const std::vector<std::string>& rows) {
    const engine::TemplateRef named = engine::Template::Create("Enemy", {});
    const tc::LevelInfo level = MakeLevel(rows, named);
    const std::filesystem::path file = dir / "level.json";
    std::string error;
    ASSERT_TRUE(tc::LevelFile::Write(file, level, &error)) << error;
    game.world->GetPreferences().SetInt(tc::GameManager::STAGE_KEY, 1);
    Start(file);
  }

  /// Swipes with a pointer drag and runs until the board takes input again or the level ends.
  void Swipe(tc::SwipeRule::Direction d) {
    engine::Vector2 direction{0.0f, 0.0f};
    switch (d) {
      case tc::SwipeRule::Direction::Left: direction = {-1.0f, 0.0f}; break;
      case tc::SwipeRule::Direction::Right: direction = {1.0f, 0.0f}; break;
      case tc::SwipeRule::Direction::Up: direction = {0.0f, 1.0f}; break;
      case tc::SwipeRule::Direction::Down: direction = {0.0f, -1.0f}; break;
    }
    const engine::Vector2 from(540.0f, 900.0f);
    game.driver->Input().Drag(from, from + direction * 300.0f, 4);
    game.driver->RunFrames(6);
    game.driver->RunUntil([] { return tc::GameManager::Instance()->State() != tc::GameState::Wait; },
                          60 * 30);
  }

  void PressKey(engine::KeyCode key) {
    game.driver->Input().PressKey(key);
    game.driver->RunFrames(3);
  }

  [[nodiscard]] static tc::GameState State() { return tc::GameManager::Instance()->State(); }

  /// The level `n` of the series as the level tools read it.
  [[nodiscard]] static tc::LevelInfo SeriesLevel(int n) {
    const engine::TemplateRef any = engine::Template::Create("Any", {});
    std::string error;
    const std::optional<tc::LevelInfo> level = tc::LevelFile::Read(
        GameAssetsDir() / "LevelInfos" / ("Level" + std::to_string(n) + ".json"),
        [&](std::string_view) { return any; }, &error);
    EXPECT_TRUE(level.has_value()) << error;
    return level.value_or(tc::LevelInfo{});
  }

  TempDir dir;
  LogCapture log;
  GameTestWorld game;

 private:
  void Start(const std::filesystem::path& levelFile) {
    engine::World& world = *game.world;
    tc::RegisterGameScene(world);
    ASSERT_TRUE(world.GetScenes().LoadScene(tc::GAME_SCENE_BUILD_INDEX));
    if (!levelFile.empty()) world.FindObjectOfType<tc::GameManager>(true)->SetLevelFileOverride(levelFile);
    ASSERT_TRUE(game.driver->RunUntil(
        [] { return tc::GameManager::Instance() != nullptr &&
                    tc::GameManager::Instance()->State() == tc::GameState::InGame; },
        600));
  }
};

}  // namespace test
