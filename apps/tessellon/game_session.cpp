// Builds the world and starts the game scene for either run of the executable.
#include "tessellon/game_session.h"

#include <cstdio>

#include "core/build_setting.h"
#include "engine/audio/audio_system.h"
#include "engine/random.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/presentation/reduced_motion.h"
#include "tessellon/app_world.h"
#include "tessellon/loading_scene.h"

namespace tessellon {

// Turns the parsed options into a world and a started game. OpenWorld calls MakeWorld and then
// opens the sound; StartGame puts the options into that world's preferences, the shared random
// generator and the build setting, and only then registers the scenes and loads the first one. The
// scenes therefore find every choice in place when they are built. Afterwards a run loop polls
// InGameScene to learn when the loading scene has given way to the game.
std::unique_ptr<engine::World> MakeWorld(const Options& options, std::string& error) {
  return MakeAppWorld({"Tessellon", "Tessellon", "tessellon"}, options.dataDir, options.assetsDir,
                      error);
}

std::unique_ptr<engine::World> OpenWorld(const Options& options) {
  std::string error;
  std::unique_ptr<engine::World> world = MakeWorld(options, error);
  if (world == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  engine::AudioSystem::Of(*world).Open(options.audio);
  return world;
}

void StartGame(engine::World& world, const Options& options) {
  // Without the option nothing is written, and the stage already in the preferences stands.
  if (options.stage) {
    world.GetPreferences().SetInt(Tessellon::Common::GameManager::STAGE_KEY, *options.stage);
  }
  // Three cases: not given leaves the stored choice alone, true stores 1 and false stores 0.
  if (options.reducedMotion) {
    world.GetPreferences().SetInt(Tessellon::Common::ReducedMotion::PREF_KEY,
                                  *options.reducedMotion ? 1 : 0);
  }
  if (options.seed) engine::Random::Generator().SetSeed(*options.seed);
  // Without --dev the override is cleared, not set to false, so the build's own setting decides.
  Corvantis::BuildTools::BuildSetting::SetDevOverride(options.dev ? std::optional<bool>(true)
                                                                  : std::nullopt);
  RegisterLoadingScene(world);
  Tessellon::Common::RegisterGameScene(world);
  if (options.levelFile) {
    // Added before any scene is loaded. It also hears of the loading scene, hence the index test.
    // The file name is copied into the callback, which runs after StartGame has returned; the
    // world is held by reference and must outlive it.
    world.GetScenes().sceneLoaded.Add(engine::Delegate<void(int)>::FromCallable(
        [&world, file = *options.levelFile](int buildIndex) {
          if (buildIndex != Tessellon::Common::GAME_SCENE_BUILD_INDEX) return;
          // The scene is built but its first frame has not run: the manager has not started.
          if (auto* manager = world.FindObjectOfType<Tessellon::Common::GameManager>(true)) {
            manager->SetLevelFileOverride(file);
          }
        }));
  }
  world.GetScenes().LoadScene(LOADING_SCENE_BUILD_INDEX);
}

bool InGameScene(engine::World& world) {
  return world.GetScenes().ActiveSceneIndex() == Tessellon::Common::GAME_SCENE_BUILD_INDEX;
}

}  // namespace tessellon
