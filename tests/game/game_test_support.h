// Shared fixture for game tests: a test world that reads the staged game assets, and a game
// manager that only sets the mode (its scene start never runs).
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/game_mode.h"

namespace test {

/// The staged game assets (levels, sounds, settings), or an empty path when the test build
/// does not know them.
inline std::filesystem::path GameAssetsDir() {
#ifdef TESSELLON_GAME_ASSETS
  return std::filesystem::path(TESSELLON_GAME_ASSETS);
#else
  return {};
#endif
}

/// A TestWorld whose resources read `assets` (the staged game assets by default).
struct GameTestWorld : TestWorld {
  explicit GameTestWorld(std::filesystem::path assets = GameAssetsDir(),
                         double step = engine::HeadlessDriver::DEFAULT_STEP)
      : TestWorld(step, std::move(assets)) {}
};

/// A GameManager on a new inactive object (so its scene start does not run), registered and
/// with its input event bus made by Init_Vars, playing `mode`. If another live manager is
/// registered already, that one stays Instance().
inline Tessellon::Common::GameManager* MakeGameManager(
    engine::World& world, Tessellon::Common::GameMode mode,
    std::string name = "GameManager") {
  engine::GameObject* object = world.CreateGameObject(std::move(name));
  object->SetActive(false);
  auto* manager = object->AddComponent<Tessellon::Common::GameManager>();
  manager->Init_Vars();
  manager->Mode = mode;
  return manager;
}

}  // namespace test
