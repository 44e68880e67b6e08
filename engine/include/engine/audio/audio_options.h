// The executables' audio options: `--audio-capture FILE` renders the sound offline and writes
// the whole mix of the run to FILE.
#pragma once

#include <optional>

#include "engine/audio/audio_system.h"
#include "engine/command_line.h"

namespace engine {

/// The option name, without its leading dashes.
inline constexpr const char* AUDIO_CAPTURE_OPTION = "audio-capture";

/// `--audio-capture FILE`, to add to an executable's CommandLine options.
[[nodiscard]] CommandLine::Option AudioCaptureOption();

/// The audio settings asked for on a parsed command line: `defaults` with, when
/// --audio-capture is given, its file as the capture file and a loopback output. nullopt when
/// the value is unusable (empty); the reason is then in commandLine.Error(), and executables
/// exit with status 2.
[[nodiscard]] std::optional<AudioSettings> AudioSettingsFromCommandLine(
    CommandLine& commandLine, AudioSettings defaults = {});

}  // namespace engine
