// The windowed run: the game in an SDL window, optionally with scripted swipes, a screenshot of
// a chosen frame and, next to it, where the board's objects are on screen.
#pragma once

#include "tessellon/tessellon_options.h"

namespace tessellon {

/// Exit status: 0 when the run ends normally (with exitWhenPlayable, after the first frame in
/// the InGame state); 2 when no window can be opened or the assets are missing, or with
/// exitWhenPlayable when the level cannot be loaded (with a message), or when a replay is
/// refused; 1 when the screenshot, the probe or the recording cannot be written, or when a
/// replay ends otherwise than its recording.
[[nodiscard]] int RunWindowed(const Options& options);

}  // namespace tessellon
