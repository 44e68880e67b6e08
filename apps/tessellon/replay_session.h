// --record and --replay around a run: what a recording notes before the first frame and
// after each one, and what a replay checks and sets up before its first frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input.h"
#include "engine/world.h"
#include "tessellon/replay_file.h"
#include "tessellon/replay_input.h"
#include "tessellon/tessellon_options.h"

namespace tessellon {

/// False, with the one-line reason, when the game's settings asset switches replays off.
bool ReplaysAllowed(engine::World& world, std::string& error);

/// The recording of one run.
class ReplayRecorder {
 public:
  /// Notes the version, the random state, the stored choices and the settings asset. Call
  /// after StartGame (which stores the choices asked for and seeds the generator), before the
  /// first frame.
  ReplayRecorder(const Options& options, engine::World& world, const char* recordedIn);

  /// The run's input source laid under the recorder; the returned source is the world's.
  engine::InputSource& Wrap(engine::InputSource& base);
  /// After each frame: its steps, and the level file when a new level has been set up.
  void AfterFrame();
  [[nodiscard]] int Releases() const { return _input != nullptr ? _input->Releases() : 0; }
  /// Writes the recording with the run's report to the --record file.
  bool Finish(const nlohmann::json& report, std::string& error);

 private:
  engine::World* _world;
  std::filesystem::path _file;
  Replay _replay;
  std::unique_ptr<InputRecorder> _input;
  const void* _level = nullptr;  // the level info last noted
};

/// Refuses a replay whose level files or settings asset differ from the recording's (one
/// line in `error`); otherwise stores its choices, sets the random state and returns true.
/// Call before StartGame.
bool PrepareReplay(const Replay& replay, engine::World& world, std::string& error);

/// Whether `report` equals the recording's; otherwise prints which members differ.
bool SameReport(const Replay& replay, const nlohmann::json& report);

}  // namespace tessellon
