// The command line of the tessellon executable: the game in a window (the default) or headless
// for tests and tools, with the options both share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/sdl2/windowed_app.h"
#include "game/input_event.h"
#include "tessellon/replay_file.h"

namespace tessellon {

struct Options {
  bool help = false;
  std::string usage;

  bool headless = false;
  /// A development build whatever the build settings say: every log line, and errors sent to
  /// the error reporter. Otherwise the log keeps errors only, as in a release build.
  bool dev = false;
  /// The persistent data folder (preferences); none: the user data folder.
  std::optional<std::filesystem::path> dataDir;
  /// The assets folder; none: found next to the executable.
  std::optional<std::filesystem::path> assetsDir;
  /// Written to "last_stage" before the scene starts.
  std::optional<int> stage;
  /// Played instead of the stored stage's level.
  std::optional<std::filesystem::path> levelFile;
  /// Swipes given, in order, each as soon as the game waits for one.
  std::vector<Tessellon::Common::InputEvent> swipes;
  /// Presses the hint key once every swipe has been given and the game waits again.
  bool hint = false;
  /// Ends the run at the end of the first frame in the InGame state (start-up timing).
  bool exitWhenPlayable = false;
  /// Prints the medians per frame at exit (see FrameStats).
  bool stats = false;
  /// Seeds the shared random generator before the run.
  std::optional<std::uint64_t> seed;
  /// Stored as the player's reduced-motion choice before the run.
  std::optional<bool> reducedMotion;
  /// Where to write the recording of this run.
  std::optional<std::filesystem::path> recordFile;
  /// The recording to play instead of any swipes; read and checked against this version.
  std::optional<std::filesystem::path> replayFile;
  std::shared_ptr<const Replay> replay;

  // Headless only.
  double dt = 1.0 / 60.0;
  /// "-" for standard output.
  std::optional<std::string> report;

  // Window only.
  engine::WindowedAppSettings window;
  /// Next to a screenshot: where the board's objects are on that frame.
  std::optional<std::filesystem::path> probeFile;

  engine::AudioSettings audio;
};

/// Reads argv into `options`. False with a one-line message in `error` for anything wrong
/// (unknown option, bad value, an option of the other mode, a level file that is not there, an
/// output that cannot be written where it is named, a data folder that is a file, a --replay
/// file that is not a recording of this version). Outputs (--report, --screenshot, --probe,
/// --audio-capture, --record) are checked here, before any run, with engine::CheckOutputPath:
/// their folder must exist.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

/// "R U L D" (any case, separated by spaces or commas) as swipes; false for any other word.
bool ParseSwipes(const std::string& text, std::vector<Tessellon::Common::InputEvent>& out,
                 std::string& error);

}  // namespace tessellon
