// The headless run: the real scene and frame loop at a fixed step, swipes given as pointer
// drags, and a JSON report of the outcome.
#pragma once

#include "tessellon/tessellon_options.h"

namespace tessellon {

/// Seconds of game time allowed per swipe (and for the start) before the run gives up.
inline constexpr double SECONDS_PER_SWIPE_CAP = 60.0;
/// Seconds of game time the loading scene may take to load the game scene before the run
/// gives up (its designed waits take about two).
inline constexpr double LOADING_SECONDS_CAP = 60.0;
/// Seconds run after the last swipe has played out, so the level's end shows.
inline constexpr double TAIL_SECONDS = 5.0;

/// The run starts in the loading scene and plays its frames at the same fixed step; swipes,
/// the frame cap and the report start with the game scene.
/// Exit status: 0 after writing the report (with exitWhenPlayable, at the end of the first frame
/// in the InGame state, with no tail); 2 when level 1 cannot be loaded (the reason on standard
/// error) or the assets are missing; 1 when the loading scene never loaded the game, when the
/// run hit its frame cap (the report is still
/// written) or the report or the recording (--record) cannot be written.
/// With --replay it runs the recorded frames at their steps instead, reports, and exits 1 when
/// the report differs from the recording's; 2 when a level file or the settings asset has
/// changed since the recording, or replays are switched off.
[[nodiscard]] int RunHeadless(const Options& options);

}  // namespace tessellon
