// The engine showcase: opens a window (or SDL's offscreen driver) and shows the presentation
// and media layers together. Tap the button to count, fill the gauge, hear the click, burst
// confetti and drop a box. With --screenshot it captures a frame and exits.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "apps/build_info.h"
#include "engine/application.h"
#include "engine/atomic_file.h"
#include "engine/audio/audio_options.h"
#include "engine/audio/audio_system.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/sdl2/windowed_app.h"
#include "engine/world.h"
#include "showcase_scene.h"

namespace {

// A data folder is made with its parents; whatever part of it exists must be a folder.
std::string DataFolderProblem(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  for (fs::path existing = folder; !existing.empty(); existing = existing.parent_path()) {
    std::error_code ec;
    const fs::file_type type = fs::status(existing, ec).type();
    if (type == fs::file_type::directory) break;
    if (type != fs::file_type::not_found) {
      return "--data-dir: '" + existing.string() + "' is not a folder";
    }
    if (existing == existing.parent_path()) break;
  }
  return {};
}

// Why the outputs the user named cannot be written, checked before the window opens: their
// folders must exist (none is made for them) and they must not be folders.
std::string OutputProblem(const engine::WindowedAppSettings& app,
                          const engine::AudioSettings& audio) {
  std::string reason;
  if (app.screenshotPath && !engine::CheckOutputPath(*app.screenshotPath, &reason)) {
    return "--screenshot: " + reason;
  }
  if (!audio.captureFile.empty() && !engine::CheckOutputPath(audio.captureFile, &reason)) {
    return "--audio-capture: " + reason;
  }
  return {};
}

}  // namespace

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
  if (const std::string problem = dataDir ? DataFolderProblem(*dataDir) : std::string();
      !problem.empty()) {
    std::fprintf(stderr, "showcase: %s\n", problem.c_str());
    return 2;
  }

  engine::WorldSettings settings;
  settings.application.productName = "Tessellon Showcase";
  settings.application.companyName = "Corvantis";
  settings.application.version = apps::PRODUCT_VERSION;
  settings.application.persistentDataPath =
      engine::ResolvePersistentDataPath("Tessellon", dataDir);
  // Checked once the data folder is made: an output may go into it, or into a folder made
  // along with it.
  if (const std::string problem = OutputProblem(app, *audio); !problem.empty()) {
    std::fprintf(stderr, "showcase: %s\n", problem.c_str());
    return 2;
  }
  engine::World world(std::move(settings));

  engine::AudioSystem::Of(world).Open(*audio);
  app.onStart = [](engine::WindowedApp& running) {
    showcase::BuildScene(running.GetWorld());
    return true;
  };
  return engine::WindowedApp::Run(world, app);
}
