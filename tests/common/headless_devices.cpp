// The headless device choices and the one line a soundless machine adds to a run's log.
#include "common/headless_devices.h"

#include <cstdlib>

namespace test {

void UseHeadlessDevices() {
  // Once per process: later calls would find the values set anyway, and setenv is best kept
  // away from the threads the devices start.
  static const bool done = [] {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
  }();
  (void)done;
}

bool IsAudioDeviceFallback(std::string_view condition) {
  // The whole of engine/src/audio/al_output.cpp's line, around the device and its error.
  return condition.starts_with("[AudioSystem] no audio device could be opened (") &&
         condition.ends_with("); rendering through loopback instead");
}

}  // namespace test
