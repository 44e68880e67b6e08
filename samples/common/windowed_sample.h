// The start of every windowed sample: the window options (--screenshot, --frames, --fixed-dt,
// --width, --height), a data folder for the preferences, and the run.
#pragma once

#include <functional>

#include "engine/sdl2/windowed_app.h"
#include "engine/world.h"

namespace samples {

struct WindowedSample {
  /// Program name for the usage line and messages, and the window's title.
  const char* name = "sample";
  /// The window unless --width / --height say otherwise.
  int width = 540;
  int height = 960;
  /// Builds the scene before the first frame.
  std::function<void(engine::World&)> build;
};

/// Parses the options, builds the scene and runs it; the exit code (2 for bad options).
int RunWindowedSample(int argc, char** argv, const WindowedSample& sample);

}  // namespace samples
