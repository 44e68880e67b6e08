// The editor's two runs: in a window (the designer's), or headless at a fixed step with a
// script and a JSON report of where the edit stands (the test suite's).
#pragma once

#include <nlohmann/json.hpp>

#include "editor/editor_options.h"

namespace tessellon::editor {

class EditorSession;

/// Exit status of both: 0 when the run ends normally; 2 when the level file cannot be opened,
/// the assets are missing, no window can be opened or the script does not parse (each with a
/// message); 1 when the script could not be played out (a cell off the board, the run's cap)
/// or the report or screenshot cannot be written.
[[nodiscard]] int RunEditorHeadless(const EditorOptions& options);
[[nodiscard]] int RunEditorWindowed(const EditorOptions& options);

/// The session's state as JSON: "file", "dirty", "level", "width", "height", "limitCount",
/// "rows" (one string per row from row 0: '.' empty, 'H' hero, '#' wall, 'e' enemy, 'B' boss),
/// "enemies" ([{"cell": [r, c], "level": n, "boss": b}]), "checks" ({"state", "par", "line",
/// "problem"}), "message", "messageIsError", "scene" ("editor" or "game") and, in test-play,
/// "game" (the game's own headless report).
[[nodiscard]] nlohmann::json SessionReport(EditorSession& session);

}  // namespace tessellon::editor
