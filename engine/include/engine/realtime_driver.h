// Runs a world's frames in real time for a windowed or device backend: the platform is pumped
// before each frame (events into the input source), the frame runs with the measured step, the
// frame is presented, and frames are paced to the application's target frame rate.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/world.h"

namespace engine {

class RealtimeDriver {
 public:
  /// Polls the platform before a frame; returning false ends the loop (the window closed).
  using Pump = std::function<bool()>;
  /// Shows the finished frame (swaps buffers); it may block on the display's refresh.
  using Present = std::function<void()>;

  explicit RealtimeDriver(World& world) : _world(&world) {}

  /// Runs until the pump says stop, RequestStop is called, or `maxFrames` frames have run
  /// (0: no limit). Returns the number of frames run. A target frame rate of 0 or less runs as
  /// fast as Present allows.
  std::uint64_t Run(const Pump& pump, const Present& present = {}, std::uint64_t maxFrames = 0);

  /// Ends the loop after the current frame; safe from any thread.
  void RequestStop() { _stop = true; }

 private:
  World* _world;
  std::atomic<bool> _stop{false};
};

}  // namespace engine
