// The first scene, built in code: the bootstrap behaviour App, the loading screen (background,
// logo, gauge bar) driven by Loader, and an event system. The game scene follows at build
// index 1 once App is initialised.
#pragma once

namespace engine {
class World;
}

namespace tessellon {

inline constexpr int LOADING_SCENE_BUILD_INDEX = 0;
inline constexpr const char* LOADING_SCENE_NAME = "Loading";
/// The logo image's resource path (assets/Textures/Logo.png, drawn by tools/logo_png.py).
inline constexpr const char* LOGO_RESOURCE = "Textures/Logo";

/// Registers BuildLoadingScene at LOADING_SCENE_BUILD_INDEX.
void RegisterLoadingScene(engine::World& world);

/// Builds the loading scene into `world`. A missing logo is logged and left out (nothing shows
/// where it would be); the loader still waits its time and the loading goes on.
void BuildLoadingScene(engine::World& world);

}  // namespace tessellon
