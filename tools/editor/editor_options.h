// The command line of tessellon-editor: the level file to open, the window or a headless run,
// and the scripted input and report the test suite drives it with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/sdl2/windowed_app.h"

namespace tessellon::editor {

struct EditorOptions {
  bool help = false;
  std::string usage;

  /// The level to open; a path where nothing is yet starts a new 6 × 6 map saved there. None:
  /// a new map saved into the levels folder under the first free Level{n}.json.
  std::optional<std::filesystem::path> levelFile;
  /// Where Level{n}.json files are found and new ones saved; default: the assets' LevelInfos.
  std::optional<std::filesystem::path> levelsDir;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;

  bool headless = false;
  /// Input steps (see EditorScript), run one after another as soon as the checks have settled.
  std::string script;
  /// Headless: seconds per frame.
  double dt = 1.0 / 60.0;
  /// Headless: where the final state goes as JSON ("-": standard output).
  std::optional<std::string> report;
  /// The window (and the headless screen) size and the run's --screenshot and --frames.
  engine::WindowedAppSettings window;
  engine::AudioSettings audio;
};

/// Reads argv into `options`. False with one line in `error` for anything wrong: an unknown
/// option, a bad value, a second level file, an option of the other mode, an output that
/// cannot be written, a folder that is not one.
bool ParseEditorOptions(int argc, const char* const* argv, EditorOptions& options,
                        std::string& error);

}  // namespace tessellon::editor
