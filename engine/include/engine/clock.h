// Frame time: the scaled game clock, the unscaled clock, real time and the fixed-step
// accumulator. One Clock belongs to each world; the static facade Time reads the current one.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  /// The scaled step of one frame is min(unscaled step, MAXIMUM_DELTA_TIME) × time scale.
  static constexpr double MAXIMUM_DELTA_TIME = 1.0 / 3.0;
  static constexpr double DEFAULT_FIXED_DELTA_TIME = 0.02;

  /// Starts a frame: advances the frame count and all clocks. `realDelta` is wall-clock time
  /// since the previous frame (the headless driver passes its fixed step).
  void BeginFrame(double unscaledDelta, double realDelta);

  /// Number of fixed steps due this frame, taken from the accumulator of scaled time.
  int TakeFixedSteps();
  /// While true, DeltaTime() reads the fixed step (inside FixedUpdate and the physics step).
  void SetInFixedStep(bool inFixedStep) { _inFixedStep = inFixedStep; }

  [[nodiscard]] float DeltaTime() const {
    return static_cast<float>(_inFixedStep ? _fixedDeltaTime : _deltaTime);
  }
  [[nodiscard]] float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDeltaTime); }
  [[nodiscard]] double GameTime() const { return _time; }
  [[nodiscard]] double UnscaledTime() const { return _unscaledTime; }
  [[nodiscard]] double RealtimeSinceStartup() const { return _realtime; }
  /// This frame's steps exactly as BeginFrame was given them (after the clamp at zero), for
  /// recording a run so that it can be played again to the same clocks.
  [[nodiscard]] double UnscaledDeltaSeconds() const { return _unscaledDeltaTime; }
  [[nodiscard]] double RealDeltaSeconds() const { return _realDeltaTime; }
  /// Frames begun so far: 1 during the first frame, 0 before it.
  [[nodiscard]] std::uint64_t FrameCount() const { return _frameCount; }
  [[nodiscard]] float TimeScale() const { return static_cast<float>(_timeScale); }
  /// Negative scales are treated as 0.
  void SetTimeScale(float scale) { _timeScale = scale > 0.0f ? static_cast<double>(scale) : 0.0; }
  [[nodiscard]] float FixedDeltaTime() const { return static_cast<float>(_fixedDeltaTime); }
  void SetFixedDeltaTime(float step);

 private:
  double _deltaTime = 0.0;
  double _unscaledDeltaTime = 0.0;
  double _time = 0.0;
  double _unscaledTime = 0.0;
  double _realtime = 0.0;
  double _realDeltaTime = 0.0;
  double _timeScale = 1.0;
  double _fixedDeltaTime = DEFAULT_FIXED_DELTA_TIME;
  double _fixedAccumulator = 0.0;
  std::uint64_t _frameCount = 0;
  bool _inFixedStep = false;
};

/// Static access to the current world's clock. Without a current world every value is 0.
class Time {
 public:
  [[nodiscard]] static float DeltaTime();
  [[nodiscard]] static float UnscaledDeltaTime();
  [[nodiscard]] static float GameTime();
  [[nodiscard]] static float UnscaledTime();
  [[nodiscard]] static float RealtimeSinceStartup();
  [[nodiscard]] static std::uint64_t FrameCount();
  [[nodiscard]] static float TimeScale();
  static void SetTimeScale(float scale);
  [[nodiscard]] static float FixedDeltaTime();
};

}  // namespace engine
