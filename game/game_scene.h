// The game scene, built in code: the game manager with its pools, swapper, input and money
// managers, the board with its floors, walls, hero, camera director and mover, the HUD and
// the fade overlay, a light and an event system, all wired to each other.
#pragma once

namespace engine {
class World;
}

namespace Tessellon::Common {

/// The game scene's build index and name.
inline constexpr int GAME_SCENE_BUILD_INDEX = 1;
inline constexpr const char* GAME_SCENE_NAME = "Game";

/// Registers BuildGameScene with the world's scenes at GAME_SCENE_BUILD_INDEX, as "Game".
void RegisterGameScene(engine::World& world);

/// Builds the whole scene into `world` from the "GameSettings" data asset (defaults when it is
/// missing) and registers the sword-mode enemy templates with the world's resources under
/// their names, so level files can name them. The game starts in the first frame that runs:
/// the game manager loads the level of the stored stage.
void BuildGameScene(engine::World& world);

}  // namespace Tessellon::Common
