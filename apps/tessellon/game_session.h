// What both runs of the executable share: the world with its data and assets folders, and the
// start of the game scene with the stage and level file asked for.
#pragma once

#include <memory>
#include <string>

#include "engine/world.h"
#include "tessellon/tessellon_options.h"

namespace tessellon {

/// A world reading the assets folder and keeping preferences in the data folder. nullptr with
/// a one-line message in `error` when no assets folder can be found.
[[nodiscard]] std::unique_ptr<engine::World> MakeWorld(const Options& options, std::string& error);

/// MakeWorld with the sound opened as the options ask; on failure prints the message and
/// returns nullptr (the run then exits 2).
[[nodiscard]] std::unique_ptr<engine::World> OpenWorld(const Options& options);

/// Stores the stage and the reduced-motion choice (if asked), seeds the random generator (if
/// asked), marks a development build (--dev), registers the loading scene
/// (build index 0) and the game scene (1), loads the loading scene, and hands the level file
/// (if asked) to the game manager as soon as the loader has built the game scene, before the
/// manager's start routine runs.
void StartGame(engine::World& world, const Options& options);

/// Whether the loader has loaded the game scene.
[[nodiscard]] bool InGameScene(engine::World& world);

}  // namespace tessellon
