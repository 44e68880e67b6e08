// Runs a world's frames without a window at a fixed step, with scripted input: for tests,
// tools and the headless mode of the executables. Deterministic: real time advances by the
// same step as the game clock.
#pragma once

#include <cmath>

#include "engine/input.h"
#include "engine/world.h"

namespace engine {

class HeadlessDriver {
 public:
  static constexpr double DEFAULT_STEP = 1.0 / 60.0;

  explicit HeadlessDriver(World& world, double step = DEFAULT_STEP);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  void RunFrame() { _world->RunFrame(_step, _step); }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
  }
  /// Frames covering `seconds` of unscaled time (rounded up).
  void RunSeconds(double seconds) {
    RunFrames(static_cast<int>(std::ceil(seconds / _step - 1e-9)));
  }
  /// Runs frames until `done()` is true, at most `maxFrames`; true when it became true.
  template <class Predicate>
  bool RunUntil(Predicate done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      RunFrame();
    }
    return static_cast<bool>(done());
  }

  [[nodiscard]] ScriptedInput& Input() { return _input; }
  [[nodiscard]] World& GetWorld() { return *_world; }
  [[nodiscard]] double Step() const { return _step; }
  void SetStep(double step) { _step = step > 0.0 ? step : DEFAULT_STEP; }

 private:
  World* _world;
  double _step;
  ScriptedInput _input;
};

}  // namespace engine
