// tessellon-editor [LEVEL_FILE]: the level editor. Paints a level's tiles with the mouse,
// checks and solves it while it is painted, saves it as the game's level files and plays it in
// the real game scene. In a window by default; --headless runs a script for tests.
#include <cstdio>
#include <string>

#include "editor/editor_options.h"
#include "editor/editor_run.h"

int main(int argc, char** argv) {
  tessellon::editor::EditorOptions options;
  std::string error;
  if (!tessellon::editor::ParseEditorOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", options.usage.c_str());
    return 0;
  }
  return options.headless ? tessellon::editor::RunEditorHeadless(options)
                          : tessellon::editor::RunEditorWindowed(options);
}
