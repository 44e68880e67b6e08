// The devices a test runs on when its user has chosen none: offscreen video, SDL's dummy audio
// and OpenAL Soft's null output, the same as the test preset. A test then passes the same way
// from the preset, from bare ctest or as a binary run by hand, with or without a sound card.
#pragma once

#include <string_view>

namespace test {

/// Sets SDL_VIDEODRIVER, SDL_AUDIODRIVER and ALSOFT_DRIVERS to the headless choices where they
/// are unset; a value the user set is kept. Idempotent; every TestWorld calls it, before any
/// device is opened.
void UseHeadlessDevices();

/// True for the audio system's line saying no sound device opened and it renders through
/// loopback instead. That is how the engine runs on a machine without sound (or when the user
/// picked an OpenAL driver that has no device), not a fault of the code under test.
[[nodiscard]] bool IsAudioDeviceFallback(std::string_view condition);

}  // namespace test
