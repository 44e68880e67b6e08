// RunWindowedSample: options, data folder and window for the samples.
#include "common/windowed_sample.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/atomic_file.h"
#include "engine/command_line.h"

namespace samples {

// Takes a sample from its command line to its exit code. Its own two options are merged with the
// window options before parsing, and the sample's size stands until the parsed options are read
// over it. The world is built from the finished settings, and the scene is built by the start
// callback once the app runs. Bad options end with 2 and help with 0, both before a world exists.
int RunWindowedSample(int argc, char** argv, const WindowedSample& sample) {
  std::vector<engine::CommandLine::Option> options = {
      {"data-dir", true, "DIR", "folder for the preferences (default: the user data folder)"},
      {"help", false, "", "show this help"}};
  for (engine::CommandLine::Option& option : engine::WindowedAppOptions()) {
    options.push_back(std::move(option));
  }
  engine::CommandLine commandLine(sample.name, std::move(options));
  engine::WindowedAppSettings app;
  app.window.width = sample.width;
  app.window.height = sample.height;
  std::filesystem::path dataDir;
  if (!commandLine.Parse(argc, argv) || !engine::ReadWindowedAppOptions(commandLine, app) ||
      !commandLine.GetPath("data-dir", dataDir)) {
    std::fprintf(stderr, "%s\n", commandLine.Error().c_str());
    return 2;
  }
  // Reached only after every option has been read, so a bad value beside --help still ends with 2.
  if (commandLine.Has("help")) {
    std::printf("%s", commandLine.Usage().c_str());
    return 0;
  }
  engine::WorldSettings settings;
  settings.application.productName = sample.name;
  settings.application.companyName = "Corvantis";
  settings.application.persistentDataPath = engine::ResolvePersistentDataPath(
      "Tessellon", dataDir.empty() ? std::nullopt : std::optional(dataDir));
  // Checked once the data folder is made: the screenshot may go into it, or next to it.
  std::string reason;
  if (app.screenshotPath && !engine::CheckOutputPath(*app.screenshotPath, &reason)) {
    std::fprintf(stderr, "%s: --screenshot: %s\n", sample.name, reason.c_str());
    return 2;
  }
  engine::World world(std::move(settings));
  // Holding the sample by reference works because the caller's object outlives this call, which
  // returns only with Run's result.
  app.onStart = [&sample](engine::WindowedApp& running) {
    sample.build(running.GetWorld());
    return true;
  };
  return engine::WindowedApp::Run(world, app);
}

}  // namespace samples
