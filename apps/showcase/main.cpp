// The engine showcase: opens a window (or SDL's offscreen driver) and shows the presentation
// and media layers together. Tap the button to count, fill the gauge, hear the click, burst
// confetti and drop a box. With --screenshot it captures a frame and exits.
#include <cstdio>
#include <optional>
#include <vector>

#include "apps/build_info.h"
#include "engine/application.h"
#include "engine/audio/audio_options.h"
#include "engine/audio/audio_system.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/sdl2/windowed_app.h"
#include "engine/world.h"
#include "showcase_scene.h"

int main(int argc, char** argv) {
  std::vector<engine::CommandLine::Option> options = {
      {"data-dir", true, "DIR", "folder for the preferences (default: the user data folder)"},
      engine::AudioCaptureOption(),
      {"help", false, "", "show this help"}};
  for (engine::CommandLine::Option& option : engine::WindowedAppOptions()) {
    options.push_back(std::move(option));
  }
  engine::CommandLine commandLine("showcase", std::move(options));
  if (!commandLine.Parse(argc, argv)) {
    std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
    return 2;
  }
  if (commandLine.Has("help")) {
    std::printf("usage: showcase [options]\n%s", commandLine.Usage().c_str());
    return 0;
  }
  engine::WindowedAppSettings app;
  const std::optional<engine::AudioSettings> audio =
      engine::AudioSettingsFromCommandLine(commandLine, engine::AudioSettings{});
  if (!audio || !engine::ReadWindowedAppOptions(commandLine, app)) {
    std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
    return 2;
  }
  std::optional<std::filesystem::path> dataDir;
  if (auto value = commandLine.Value("data-dir")) dataDir = std::filesystem::path(*value);

  engine::WorldSettings settings;
  settings.application.productName = "Tessellon Showcase";
  settings.application.companyName = "Corvantis";
  settings.application.version = apps::PRODUCT_VERSION;
  settings.application.persistentDataPath =
      engine::ResolvePersistentDataPath("Tessellon", dataDir);
  engine::World world(std::move(settings));

  engine::AudioSystem::Of(world).Open(*audio);
  app.onStart = [](engine::WindowedApp& running) {
    showcase::BuildScene(running.GetWorld());
    return true;
  };
  return engine::WindowedApp::Run(world, app);
}
