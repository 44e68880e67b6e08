// empty_frame_loop: the engine started the way the game's executable starts it (a world and its
// audio, then the headless driver or the SDL window with its GL device) with a scene of only a
// camera, ending after the first frame. game_bench spawns it as the baseline of the game's
// start-up time.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/application.h"
#include "engine/audio/audio_system.h"
#include "engine/command_line.h"
#include "engine/headless_driver.h"
#include "engine/render/camera.h"
#include "engine/sdl2/windowed_app.h"
#include "engine/world.h"

namespace {

void BuildScene(engine::World& world) {
  world.CreateGameObject("Main Camera")->AddComponent<engine::Camera>()->SetIsMain(true);
}

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine commandLine(
      "empty_frame_loop",
      {{"headless", false, "", "run the frame without a window, as tessellon --headless does"},
       {"data-dir", true, "DIR", "folder for the preferences (default: the user data folder)"},
       {"help", false, "", "show this help"}});
  std::filesystem::path dataDir;
  if (!commandLine.Parse(argc, argv) || !commandLine.GetPath("data-dir", dataDir)) {
    std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
    return 2;
  }
  if (commandLine.Has("help")) {
    std::printf("%s", commandLine.Usage().c_str());
    return 0;
  }
  const bool headless = commandLine.Has("headless");

  engine::WorldSettings settings;
  settings.application.productName = "empty_frame_loop";
  settings.application.persistentDataPath = engine::ResolvePersistentDataPath(
      "empty_frame_loop",
      dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(dataDir));
  engine::World world(std::move(settings));
  engine::AudioSettings audio;
  // As the game: without a window the mix is rendered offline.
  if (headless) audio.output = engine::AudioSettings::Output::Loopback;
  engine::AudioSystem::Of(world).Open(audio);

  if (headless) {
    engine::HeadlessDriver driver(world);
    BuildScene(world);
    driver.RunFrame();
    return 0;
  }
  engine::WindowedAppSettings app;
  app.frames = 1;
  app.onStart = [](engine::WindowedApp& running) {
    BuildScene(running.GetWorld());
    return true;
  };
  return engine::WindowedApp::Run(world, app);
}
