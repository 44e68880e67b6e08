// A recorded run of the executable: what it was played on (version, random state, stored
// choices, level files, settings asset, screen), the clock's steps, every change of the input
// with its frame, and the report it ended with; read and written as JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input.h"
#include "engine/random.h"

namespace tessellon {

/// A file the run read, named as the run found it, with the SHA-256 of its bytes (lower-case
/// hexadecimal). `asset` is the resource path for a file of the assets folder, empty for a
/// file named on the command line (`path` is then that file).
struct ReplayFileRef {
  std::string asset;
  std::filesystem::path path;
  std::string sha256;
  std::uint64_t size = 0;
};

/// One frame whose input differs from the frame before: the pointer as polled (when it
/// changed or had an edge), the keys that changed or had an edge, and the text typed.
struct ReplayInputChange {
  std::uint64_t frame = 0;  // counted from 1, the loading scene's first frame
  std::optional<engine::InputFrame::Pointer> pointer;
  std::vector<std::pair<engine::KeyCode, engine::InputFrame::Key>> keys;
  std::string text;
};

/// `count` frames in a row that advanced the clocks by the same steps.
struct ReplayStepRun {
  double unscaled = 0.0;
  double real = 0.0;
  std::uint64_t count = 0;
};

struct Replay {
  /// "tessellon-replay": what the file is.
  static constexpr const char* FORMAT = "tessellon-replay";
  /// The layout of this file; a reader refuses any other.
  static constexpr int FORMAT_VERSION = 1;

  std::string version;
  /// The --seed given, if one was; the generator's state at the first frame in every case.
  std::optional<std::uint64_t> seed;
  engine::RandomGenerator::State randomState{};
  /// The integer preferences the run started with that decide what is played and shown.
  std::vector<std::pair<std::string, int>> preferences;
  /// The level file given with --level-file, if one was.
  std::optional<std::filesystem::path> levelFile;
  /// Every level file the run loaded, in order, each once; then the settings asset.
  std::vector<ReplayFileRef> levels;
  ReplayFileRef settings;
  /// "headless" or "window", and the screen's size in pixels.
  std::string recordedIn;
  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<ReplayStepRun> steps;
  std::vector<ReplayInputChange> input;
  /// The run's report (see BuildReport) at its last frame.
  nlohmann::json report;

  /// Frames covered by `steps`: the run's length.
  [[nodiscard]] std::uint64_t Frames() const;
  /// Appends one frame's steps, extending the last run when they are the same.
  void AddSteps(double unscaled, double real);

  [[nodiscard]] nlohmann::json ToJson() const;
  /// nullopt with a one-line reason in `error` for anything that is not a complete replay of
  /// this layout (wrong format or layout version, a missing or ill-typed member, frames out
  /// of order or past the run's end, an unknown key).
  [[nodiscard]] static std::optional<Replay> FromJson(const nlohmann::json& json, std::string& error);

  /// Reads and checks `file` (a regular file of at most MAX_FILE_BYTES).
  [[nodiscard]] static std::optional<Replay> Read(const std::filesystem::path& file,
                                                  std::string& error);
  /// Writes the replay to `file` atomically (a FIFO or device is written through, never
  /// replaced); its folder must exist. False with the reason in `error`.
  bool Write(const std::filesystem::path& file, std::string& error) const;

  static constexpr std::size_t MAX_FILE_BYTES = 256u * 1024u * 1024u;
};

/// The steps of a replay's frames in order, one frame at a time.
class ReplayStepCursor {
 public:
  explicit ReplayStepCursor(const Replay& replay) : _replay(&replay) {}
  /// The next frame's steps (unscaled, real); the last steps again past the end.
  [[nodiscard]] std::pair<double, double> Next();

 private:
  const Replay* _replay;
  std::size_t _run = 0;
  std::uint64_t _used = 0;
};

/// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string Sha256Hex(std::string_view bytes);

}  // namespace tessellon
