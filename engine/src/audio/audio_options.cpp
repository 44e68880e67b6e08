// The --audio-capture option and the audio settings it implies.
#include "engine/audio/audio_options.h"

namespace engine {

// Defines the capture option and turns a given file into audio settings that render through
// loopback.
CommandLine::Option AudioCaptureOption() {
  return CommandLine::Option{
      AUDIO_CAPTURE_OPTION, true, "FILE",
      "render the sound offline (no device) and write the whole mix of the run to FILE as WAV"};
}

std::optional<AudioSettings> AudioSettingsFromCommandLine(CommandLine& commandLine,
                                                          AudioSettings defaults) {
  std::filesystem::path capture;
  if (!commandLine.GetPath(AUDIO_CAPTURE_OPTION, capture)) return std::nullopt;
  // An empty path leaves the defaults untouched; only a failed GetPath yields no settings at all.
  if (!capture.empty()) {
    defaults.captureFile = std::move(capture);
    defaults.output = AudioSettings::Output::Loopback;
  }
  return defaults;
}

}  // namespace engine
