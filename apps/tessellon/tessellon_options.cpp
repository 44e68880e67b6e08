// Parses the executable's options on the engine's CommandLine and checks that they fit the
// chosen mode.
#include "tessellon/tessellon_options.h"

#include <cctype>
#include <charconv>
#include <system_error>
#include <utility>

#include "apps/build_info.h"
#include "engine/atomic_file.h"
#include "engine/audio/audio_options.h"
#include "engine/command_line.h"

namespace tessellon {
namespace {

using Tessellon::Common::InputEvent;

// Names the program to the command line parser and starts every message built by Fail.
constexpr const char* PROGRAM = "tessellon";

// Both modes share one table, so a headless run still parses the window's options and the window
// still parses --dt and --report. ParseOptions can then refuse an option of the wrong mode with a
// message that names the right one.
std::vector<engine::CommandLine::Option> AllOptions() {
  std::vector<engine::CommandLine::Option> options = {
      {"headless", false, "", "run without a window at a fixed step and report the result"},
      {"dev", false, "", "a development build: the whole log and the error reporter"},
      {"data-dir", true, "DIR",
       "folder for the preferences, the profile and the SDK call log (default: the user data "
       "folder)"},
      {"assets-dir", true, "DIR", "the game's assets (default: next to the executable, or as installed)"},
      {"stage", true, "S", "start at stage S (stored as the last stage)"},
      {"level-file", true, "FILE", "play this level file instead of the stage's level"},
      {"swipes", true, "\"R U L D\"", "swipe these directions, each when the game waits for one"},
      {"hint", false, "", "ask for a hint (the H key) once every swipe has been given"},
      {"dt", true, "SECONDS", "headless: seconds per frame (default 1/60)"},
      {"report", true, "FILE|-", "headless: write the result as JSON to FILE or standard output"},
      {"probe", true, "FILE", "window: with --screenshot, where the board's objects are on screen"},
      {"exit-when-playable", false, "",
       "end the run (status 0) after the first frame that takes a swipe"},
      {"stats", false, "",
       "print at exit the medians per frame: simulation time, draw calls, heap calls, active "
       "behaviours, physics bodies, live canvases"},
      {"seed", true, "N", "seed the random numbers with N (a whole number of at least 0)"},
      {"reduced-motion", true, "on|off", "store the player's reduced-motion choice first"},
      {"record", true, "FILE", "write a recording of the run (its input, frame by frame) to FILE"},
      {"replay", true, "FILE",
       "play the run recorded in FILE again, to the same report (in place of --swipes)"},
      engine::AudioCaptureOption(),
      {"help", false, "", "show this help"}};
  for (engine::CommandLine::Option& option : engine::WindowedAppOptions()) {
    options.push_back(std::move(option));
  }
  return options;
}

// Returns false in every case, so a caller can set the message and leave in one statement. The
// text passed in needs no program name: "--report needs a file name or -" becomes "tessellon:
// --report needs a file name or -".
bool Fail(std::string& error, std::string message) {
  error = std::string(PROGRAM) + ": " + std::move(message);
  return false;
}

// The data folder is made (with its parents) when the world opens; a file in its place, or in
// the place of a parent, would leave the game without its preferences, so it is refused now.
bool CheckDataFolder(const std::filesystem::path& folder, std::string& error) {
  namespace fs = std::filesystem;
  // Climbs from the folder to its nearest existing ancestor, which decides the result. For /a/b/c
  // where only /a exists, c and b are not found and /a is a directory, so the path is accepted. If
  // /a/b were a file, the climb would end there with an error.
  for (fs::path existing = folder; !existing.empty(); existing = existing.parent_path()) {
    std::error_code ec;
    const fs::file_type type = fs::status(existing, ec).type();
    // Tested before ec, because a path that is merely absent may also set ec, and absence is no
    // error here.
    if (type == fs::file_type::not_found) {
      // A root path is its own parent, so without this break a root that does not exist would keep
      // the loop running for ever.
      if (existing == existing.parent_path()) break;
      continue;
    }
    if (type == fs::file_type::directory) return true;
    // The entry's type could not be determined, for example for lack of permission, so the
    // system's reason is reported instead of calling it a file.
    if (ec) return Fail(error, "--data-dir: '" + existing.string() + "': " + ec.message());
    return Fail(error, "--data-dir: '" + existing.string() + "' is not a folder");
  }
  // Reached when no part of the path exists. A relative name such as x/y ends here, since the
  // parent of x is empty.
  return true;
}

// An output path is checked before the run, so that a mistyped one is known at once rather
// than after a long run; nothing is created for it (a missing folder is an error).
bool CheckOutput(const char* option, const std::filesystem::path& path, std::string& error) {
  // The option name comes without its dashes, which are added only for the message.
  std::string reason;
  if (engine::CheckOutputPath(path, &reason)) return true;
  return Fail(error, std::string("--") + option + ": " + reason);
}

// The command line's own message, already prefixed with the program's name.
bool Rejected(const engine::CommandLine& commandLine, std::string& error) {
  error = commandLine.Error();
  return false;
}

}  // namespace

// Collects characters into a word and flushes it at each separator. For "r, up" the comma flushes
// r as Swipe_Right, the space flushes an empty word, and the end of the text flushes up as
// Swipe_Up. On failure `out` keeps the swipes read before the bad word.
bool ParseSwipes(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
  out.clear();
  std::string word;
  auto flush = [&]() -> bool {
    // An empty word counts as success, so repeated, leading or trailing separators are harmless
    // and an empty text gives no swipes.
    if (word.empty()) return true;
    std::string upper;
    // toupper is undefined for negative values other than EOF, which a plain char can hold for
    // non-ASCII input; hence the cast to unsigned char.
    for (char c : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "R" || upper == "RIGHT") {
      out.push_back(InputEvent::Swipe_Right);
    } else if (upper == "L" || upper == "LEFT") {
      out.push_back(InputEvent::Swipe_Left);
    } else if (upper == "U" || upper == "UP") {
      out.push_back(InputEvent::Swipe_Up);
    } else if (upper == "D" || upper == "DOWN") {
      out.push_back(InputEvent::Swipe_Down);
    } else {
      // Quotes the word as typed, not its upper-case copy.
      return Fail(error, "--swipes: '" + word + "' is not one of R, U, L, D");
    }
    word.clear();
    return true;
  };
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!flush()) return false;
    } else {
      word += c;
    }
  }
  // The last word usually has no separator after it and would be lost without this flush.
  return flush();
}

// Stops at the first mistake, leaving `options` partly filled, so apart from the usage text its
// values count only when this returns true. The order matters: the replay is read before the mode
// is handled, because the window takes its frame count from it, and audio comes last because its
// default output depends on the mode.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  engine::CommandLine commandLine(PROGRAM, AllOptions());
  // Set before parsing, so the usage text is there even when the arguments are refused.
  options.usage = commandLine.Usage();
  if (!commandLine.Parse(argc, argv)) {
    error = commandLine.Error();
    return false;
  }
  options.help = commandLine.Has("help");
  options.headless = commandLine.Has("headless");
  options.exitWhenPlayable = commandLine.Has("exit-when-playable");
  options.dev = commandLine.Has("dev");
  options.stats = commandLine.Has("stats");
  options.hint = commandLine.Has("hint");

  std::filesystem::path path;
  if (commandLine.Has("data-dir")) {
    if (!commandLine.GetPath("data-dir", path)) return Rejected(commandLine, error);
    if (!CheckDataFolder(path, error)) return false;
    options.dataDir = path;
  }
  if (commandLine.Has("assets-dir")) {
    if (!commandLine.GetPath("assets-dir", path)) return Rejected(commandLine, error);
    std::error_code ec;
    // The overload with an error code returns false instead of throwing, so a folder that cannot
    // be examined is reported like a missing one.
    if (!std::filesystem::is_directory(path, ec)) {
      return Fail(error, "--assets-dir: no such folder: " + path.string());
    }
    options.assetsDir = path;
  }
  if (commandLine.Has("stage")) {
    int stage = 1;
    if (!commandLine.GetInt("stage", stage, 1, 1000000)) return Rejected(commandLine, error);
    options.stage = stage;
  }
  if (commandLine.Has("level-file")) {
    if (!commandLine.GetPath("level-file", path)) return Rejected(commandLine, error);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      return Fail(error, "--level-file: no such file: " + path.string());
    }
    options.levelFile = path;
  }
  if (const std::optional<std::string> swipes = commandLine.Value("swipes")) {
    if (!ParseSwipes(*swipes, options.swipes, error)) return false;
  }
  if (const std::optional<std::string> seed = commandLine.Value("seed")) {
    std::uint64_t value = 0;
    const char* end = seed->data() + seed->size();
    const auto parsed = std::from_chars(seed->data(), end, value);
    // The whole text must be consumed: "12x" stops at x and is refused, and 18446744073709551616
    // (2^64) is refused as out of range. from_chars skips no spaces and takes no plus sign, nor a
    // minus sign for an unsigned value.
    if (seed->empty() || parsed.ec != std::errc{} || parsed.ptr != end) {
      return Fail(error, "--seed: '" + *seed + "' is not a whole number from 0 to 2^64 - 1");
    }
    options.seed = value;
  }
  if (const std::optional<std::string> motion = commandLine.Value("reduced-motion")) {
    if (*motion != "on" && *motion != "off") {
      return Fail(error, "--reduced-motion: '" + *motion + "' is neither on nor off");
    }
    // Stays empty when the option is absent, so "not given" remains distinct from "off".
    options.reducedMotion = *motion == "on";
  }
  if (commandLine.Has("record")) {
    if (!commandLine.GetPath("record", path)) return Rejected(commandLine, error);
    if (!CheckOutput("record", path, error)) return false;
    options.recordFile = path;
  }
  if (commandLine.Has("replay")) {
    if (!commandLine.GetPath("replay", path)) return Rejected(commandLine, error);
    // Refusing these keeps the command line from contradicting the recording. It also means that
    // the level file assigned below cannot replace one the user named.
    for (const char* other : {"swipes", "stage", "level-file", "seed", "record", "dt", "fixed-dt",
                              "reduced-motion", "hint"}) {
      if (commandLine.Has(other)) {
        return Fail(error, std::string("--replay plays the run as recorded; --") + other +
                               " cannot be given with it");
      }
    }
    std::string reason;
    std::optional<Replay> replay = Replay::Read(path, reason);
    if (!replay) return Fail(error, "--replay: " + reason + "; the replay is refused");
    // The version strings must match exactly; there is no range of compatible versions.
    if (replay->version != apps::PRODUCT_VERSION) {
      return Fail(error, "--replay: '" + path.string() + "' was recorded by version " +
                             replay->version + ", this is " + apps::PRODUCT_VERSION +
                             "; the replay is refused");
    }
    options.replayFile = path;
    // Has to be taken before the next statement moves the recording away. Copies of Options then
    // share that one read-only recording.
    options.levelFile = replay->levelFile;
    options.replay = std::make_shared<const Replay>(std::move(*replay));
  }

  const bool windowOptionGiven = commandLine.Has("screenshot") || commandLine.Has("frames") ||
                                 commandLine.Has("width") || commandLine.Has("height") ||
                                 commandLine.Has("fixed-dt") || commandLine.Has("probe");
  if (options.headless) {
    if (windowOptionGiven) {
      return Fail(error, "--screenshot, --frames, --width, --height, --fixed-dt and --probe "
                         "are for the window; --headless runs without one");
    }
    float dt = static_cast<float>(options.dt);
    if (!commandLine.GetFloat("dt", dt, 0.0001f, 1.0f)) return Rejected(commandLine, error);
    // Written back only when given, so the default keeps its double precision: 1/60 passed through
    // a float would become about 0.0166666675.
    if (commandLine.Has("dt")) options.dt = static_cast<double>(dt);
    if (const std::optional<std::string> report = commandLine.Value("report")) {
      if (report->empty()) return Fail(error, "--report needs a file name or -");
      // "-" means standard output, so it is not checked as a path.
      if (*report != "-" && !CheckOutput("report", *report, error)) return false;
      options.report = *report;
    }
  } else {
    if (commandLine.Has("dt") || commandLine.Has("report")) {
      return Fail(error, "--dt and --report need --headless (the window takes --fixed-dt)");
    }
    if (!engine::ReadWindowedAppOptions(commandLine, options.window)) {
      return Rejected(commandLine, error);
    }
    // A replay runs its recorded frames and, asked for a screenshot, takes its last one.
    if (options.replay && !commandLine.Has("frames")) {
      // Must follow ReadWindowedAppOptions, which fills options.window. A recording of 300 frames
      // sets both values to 300, so the last frame is the one captured; an explicit --frames
      // leaves the values as read.
      options.window.frames = options.replay->Frames();
      options.window.screenshotFrame = options.replay->Frames();
    }
    if (commandLine.Has("probe")) {
      // The probe is written on the screenshot's frame and describes that picture, so it has no
      // use alone.
      if (!commandLine.Has("screenshot")) return Fail(error, "--probe needs --screenshot");
      if (!commandLine.GetPath("probe", path)) return Rejected(commandLine, error);
      if (!CheckOutput("probe", path, error)) return false;
      options.probeFile = path;
    }
    if (options.window.screenshotPath &&
        !CheckOutput("screenshot", *options.window.screenshotPath, error)) {
      return false;
    }
  }

  engine::AudioSettings defaults;
  // Without a window there is nothing to listen to: render the mix offline.
  if (options.headless) defaults.output = engine::AudioSettings::Output::Loopback;
  const std::optional<engine::AudioSettings> audio =
      engine::AudioSettingsFromCommandLine(commandLine, defaults);
  if (!audio) return Rejected(commandLine, error);
  // An empty captureFile means that no capture was asked for. This check applies in both modes.
  if (!audio->captureFile.empty() && !CheckOutput("audio-capture", audio->captureFile, error)) {
    return false;
  }
  options.audio = *audio;
  return true;
}

}  // namespace tessellon
