// The frame clocks and the static Time facade.
#include "engine/clock.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

// Advances a set of frame clocks and answers the static Time queries from the current world's
// clock. BeginFrame raises negative deltas to zero and derives the capped, scaled delta that
// drives game time, while unscaled and real time add their own uncapped deltas. TakeFixedSteps
// banks that scaled delta, so it belongs after BeginFrame and once per frame: a second call would
// bank the same delta again. Without a current world the Time getters return fixed fallbacks and
// SetTimeScale does nothing.
void Clock::BeginFrame(double unscaledDelta, double realDelta) {
  unscaledDelta = std::max(unscaledDelta, 0.0);
  realDelta = std::max(realDelta, 0.0);
  ++_frameCount;
  _unscaledDeltaTime = unscaledDelta;
  _deltaTime = std::min(unscaledDelta, MAXIMUM_DELTA_TIME) * _timeScale;
  _time += _deltaTime;
  _unscaledTime += unscaledDelta;
  _realtime += realDelta;
  _realDeltaTime = realDelta;
}

int Clock::TakeFixedSteps() {
  // A small tolerance keeps steps of 1/50 s from slipping a frame through rounding.
  constexpr double TOLERANCE = 1e-9;
  _fixedAccumulator += _deltaTime;
  int steps = 0;
  // With a step of 0.02 and 0.05 banked, two steps come out and about 0.01 stays for the next
  // frame.
  while (_fixedAccumulator + TOLERANCE >= _fixedDeltaTime) {
    _fixedAccumulator -= _fixedDeltaTime;
    ++steps;
  }
  return steps;
}

void Clock::SetFixedDeltaTime(float step) {
  // A zero or negative step would never bring the accumulator down, and the loop in TakeFixedSteps
  // would not end.
  if (step > 0.0f) _fixedDeltaTime = step;
}

namespace {
const Clock* CurrentClock() {
  World* world = World::Current();
  return world != nullptr ? &world->GetClock() : nullptr;
}
}  // namespace

float Time::DeltaTime() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? clock->DeltaTime() : 0.0f;
}
float Time::UnscaledDeltaTime() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? clock->UnscaledDeltaTime() : 0.0f;
}
float Time::GameTime() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? static_cast<float>(clock->GameTime()) : 0.0f;
}
float Time::UnscaledTime() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? static_cast<float>(clock->UnscaledTime()) : 0.0f;
}
float Time::RealtimeSinceStartup() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? static_cast<float>(clock->RealtimeSinceStartup()) : 0.0f;
}
std::uint64_t Time::FrameCount() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? clock->FrameCount() : 0;
}
float Time::TimeScale() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? clock->TimeScale() : 1.0f;
}
void Time::SetTimeScale(float scale) {
  if (World* world = World::Current()) world->GetClock().SetTimeScale(scale);
}
float Time::FixedDeltaTime() {
  const Clock* clock = CurrentClock();
  return clock != nullptr ? clock->FixedDeltaTime() : static_cast<float>(Clock::DEFAULT_FIXED_DELTA_TIME);
}

}  // namespace engine
