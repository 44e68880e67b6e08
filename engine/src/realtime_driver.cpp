// The real-time frame loop: measured steps on the steady clock and sleep-based pacing.
#include "engine/realtime_driver.h"

#include <chrono>
#include <thread>

namespace engine {

// Runs the world in real time: each pass pumps, measures the time since the previous measurement,
// steps the world by it, presents, and sleeps until a deadline if a target rate is set; the result
// is the number of frames run.
std::uint64_t RealtimeDriver::Run(const Pump& pump, const Present& present,
                                  std::uint64_t maxFrames) {
  using SteadyClock = std::chrono::steady_clock;
  _stop = false;
  std::uint64_t frames = 0;
  SteadyClock::time_point previous = SteadyClock::now();
  SteadyClock::time_point deadline = previous;
  while (!_stop && (maxFrames == 0 || frames < maxFrames)) {
    if (pump && !pump()) break;
    const SteadyClock::time_point now = SteadyClock::now();
    const double step = std::chrono::duration<double>(now - previous).count();
    previous = now;
    _world->RunFrame(step, step);
    if (present) present();
    ++frames;

    const int target = _world->GetApplication().targetFrameRate;
    if (target > 0) {
      const auto period = std::chrono::duration_cast<SteadyClock::duration>(
          std::chrono::duration<double>(1.0 / target));
      // Stepping from the last deadline, not from now, lets a slightly late frame be made up: at a
      // target of 50, a frame that ends 5 ms late leaves 15 ms for the next.
      deadline += period;
      const SteadyClock::time_point after = SteadyClock::now();
      if (deadline > after) {
        std::this_thread::sleep_until(deadline);
      } else if (after - deadline > period) {
        deadline = after;  // fell behind: do not race to catch up
      }
    } else {
      deadline = SteadyClock::now();
    }
  }
  return frames;
}

}  // namespace engine
