// Parses the editor's options on the engine's CommandLine; the one argument without a dash is
// the level file.
#include "editor/editor_options.h"

#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/atomic_file.h"
#include "engine/audio/audio_options.h"
#include "engine/command_line.h"

namespace tessellon::editor {
namespace {

// Starts the messages made by Fail and stands in for argv[0] when the argument list is empty.
constexpr const char* PROGRAM = "tessellon-editor";
constexpr int DEFAULT_WIDTH = 1280;
constexpr int DEFAULT_HEIGHT = 720;

std::vector<engine::CommandLine::Option> AllOptions() {
  std::vector<engine::CommandLine::Option> options = {
      {"headless", false, "", "run without a window at a fixed step (for scripts and tests)"},
      {"levels-dir", true, "DIR",
       "where Level{n}.json files are opened and new levels saved (default: the assets' "
       "LevelInfos)"},
      {"data-dir", true, "DIR", "folder for the editor's preferences (default: the user data folder)"},
      {"assets-dir", true, "DIR", "the game's assets (default: next to the executable, or as installed)"},
      {"script", true, "\"STEPS\"",
       "input to give, steps separated by ';': click R,C | hover R,C | drag R,C R,C | tap X,Y | key "
       "[ctrl+][shift+]NAME | swipe R|U|L|D | wait N"},
      {"dt", true, "SECONDS", "headless: seconds per frame (default 1/60)"},
      {"report", true, "FILE|-", "headless: write the editor's final state as JSON"},
      engine::AudioCaptureOption(),
      {"help", false, "", "show this help"}};
  // The engine's own window options follow the editor's, so one list serves both the parser and
  // the search for the level file below.
  for (engine::CommandLine::Option& option : engine::WindowedAppOptions()) {
    // The editor's window is a landscape desktop one, not the game's portrait screen.
    if (option.name == "width") {
      // Only the help text changes here; the sizes themselves are set on the window options in
      // ParseEditorOptions.
      option.help = fmt::format("window width in window coordinates (default {})", DEFAULT_WIDTH);
    } else if (option.name == "height") {
      option.help = fmt::format("window height in window coordinates (default {})", DEFAULT_HEIGHT);
    }
    options.push_back(std::move(option));
  }
  return options;
}

// Always returns false, so a caller can set the message and give up in one return statement.
bool Fail(std::string& error, std::string message) {
  error = std::string(PROGRAM) + ": " + std::move(message);
  return false;
}

bool Folder(engine::CommandLine& commandLine, const char* name,
            std::optional<std::filesystem::path>& out, bool mustExist, std::string& error) {
  // An option that was not given is no error: `out` stays as it was and the caller can fall back
  // to its default.
  if (!commandLine.Has(name)) return true;
  std::filesystem::path path;
  if (!commandLine.GetPath(name, path)) {
    error = commandLine.Error();
    return false;
  }
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // An existing path must be a directory, whichever option it is for. A missing one is refused
  // only when `mustExist` is set, so --data-dir may name a folder that is not there yet.
  if (std::filesystem::exists(status) ? !std::filesystem::is_directory(status) : mustExist) {
    return Fail(error, std::string("--") + name + ": no such folder: " + path.string());
  }
  out = path;
  return true;
}

}  // namespace

bool ParseEditorOptions(int argc, const char* const* argv, EditorOptions& options,
                        std::string& error) {
  const std::vector<engine::CommandLine::Option> declared = AllOptions();
  engine::CommandLine commandLine(PROGRAM, declared);
  // The engine's usage names no positional argument: its first line becomes the editor's.
  const std::string usage = commandLine.Usage();
  // Everything from the first line break on is kept, which relies on the engine's usage having
  // one. The text is set before any argument is checked, so it is there even when parsing fails.
  options.usage = "usage: tessellon-editor [LEVEL_FILE] [options]" + usage.substr(usage.find('\n'));

  // The level file is the one argument that is neither an option nor an option's value.
  std::vector<const char*> rest;
  // The parser gets a list shaped like argv, with the program's name first and the level file left
  // out.
  rest.push_back(argc > 0 ? argv[0] : PROGRAM);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.size() >= 2 && argument.starts_with("--")) {
      rest.push_back(argv[i]);
      // For "--dt=0.5" the '=' is at 4, so two characters are taken: "dt". Without an '=' the
      // count is huge and substr takes the rest of the argument.
      const std::string_view name = argument.substr(2, argument.find('=') - 2);
      bool takesValue = false;
      for (const engine::CommandLine::Option& option : declared) {
        if (option.name == name) takesValue = option.takesValue;
      }
      // The next argument belongs to the option unless it starts with two dashes, so "--report -"
      // keeps its single dash as the value. When no value follows, the option goes on alone and
      // Parse decides about it.
      if (takesValue && argument.find('=') == std::string_view::npos && i + 1 < argc &&
          !std::string_view(argv[i + 1]).starts_with("--")) {
        rest.push_back(argv[++i]);
      }
      continue;
    }
    // An empty argument, one with a single dash and a second level file all end here. The test for
    // a second file expects `options.levelFile` to be empty when the function is called.
    if (argument.empty() || argument.front() == '-' || options.levelFile) {
      return Fail(error, "unexpected argument '" + std::string(argument) +
                             "' (one level file at most)");
    }
    options.levelFile = std::filesystem::path(argument);
  }
  if (!commandLine.Parse(static_cast<int>(rest.size()), rest.data())) {
    error = commandLine.Error();
    return false;
  }
  options.help = commandLine.Has("help");
  options.headless = commandLine.Has("headless");
  // The checks stop at the first failure, so `error` keeps the message of the folder that caused
  // it.
  if (!Folder(commandLine, "levels-dir", options.levelsDir, true, error) ||
      !Folder(commandLine, "data-dir", options.dataDir, false, error) ||
      !Folder(commandLine, "assets-dir", options.assetsDir, true, error)) {
    return false;
  }
  if (options.levelFile) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(*options.levelFile, ec);
    // A path that does not exist is let through; only something present that is not a regular file
    // is refused.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      return Fail(error, options.levelFile->string() + " is not a level file");
    }
  }
  if (const std::optional<std::string> script = commandLine.Value("script")) {
    options.script = *script;
  }

  // The editor's defaults go in before ReadWindowedAppOptions works on the same structure, so a
  // size on the command line can still replace them.
  options.window.window.width = DEFAULT_WIDTH;
  options.window.window.height = DEFAULT_HEIGHT;
  options.window.window.title = "Tessellon Editor";
  if (options.headless) {
    // These three act on a window, so they are refused outright and not silently ignored.
    if (commandLine.Has("screenshot") || commandLine.Has("frames") || commandLine.Has("fixed-dt")) {
      return Fail(error, "--screenshot, --frames and --fixed-dt are for the window; --headless "
                         "runs without one");
    }
    // GetFloat fills a float while the option is a double, so the value goes through a local one
    // and back. The accepted range is 0.0001 to 1 second.
    float dt = static_cast<float>(options.dt);
    if (!commandLine.GetFloat("dt", dt, 0.0001f, 1.0f)) {
      error = commandLine.Error();
      return false;
    }
    options.dt = static_cast<double>(dt);
    if (const std::optional<std::string> report = commandLine.Value("report")) {
      std::string reason;
      if (report->empty()) return Fail(error, "--report needs a file name or -");
      // A single dash is not a file, so it skips the path check. Any other path is checked now, so
      // a bad one is reported before the run and not at its end.
      if (*report != "-" && !engine::CheckOutputPath(*report, &reason)) {
        return Fail(error, "--report: " + reason);
      }
      options.report = *report;
    }
  } else if (commandLine.Has("dt") || commandLine.Has("report")) {
    return Fail(error, "--dt and --report need --headless (the window takes --fixed-dt)");
  }
  // The size applies to the headless screen too, so a script's taps land where they would.
  if (!engine::ReadWindowedAppOptions(commandLine, options.window)) {
    error = commandLine.Error();
    return false;
  }
  // Only a run with a window gets here with a path, since --headless has already refused
  // --screenshot.
  if (options.window.screenshotPath) {
    std::string reason;
    if (!engine::CheckOutputPath(*options.window.screenshotPath, &reason)) {
      return Fail(error, "--screenshot: " + reason);
    }
  }

  engine::AudioSettings defaults;
  // The loopback output is only the starting value for a headless run; the audio options on the
  // command line are read on top of it.
  if (options.headless) defaults.output = engine::AudioSettings::Output::Loopback;
  const std::optional<engine::AudioSettings> audio =
      engine::AudioSettingsFromCommandLine(commandLine, defaults);
  if (!audio) {
    error = commandLine.Error();
    return false;
  }
  options.audio = *audio;
  return true;
}

}  // namespace tessellon::editor
