// The engine's random numbers: one seedable generator whose output is the same on every
// platform and compiler, and a static facade over a process-wide instance.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math.h"

namespace engine {

/// xoshiro128** seeded through splitmix64. Everything here is built from integer operations
/// and correctly rounded float operations only (no standard distributions, no sin/cos, no
/// contractible multiply-adds), so a seed gives the same sequence on every platform: levels
/// generated from a seed and recorded replays stay valid everywhere.
///
/// A plain value type: copy it to fork a stream, or store State() to resume one later.
/// Not thread-safe; give each thread its own generator.
class RandomGenerator {
 public:
  /// The four words of xoshiro128** state. Never all zero.
  using State = std::array<std::uint32_t, 4>;

  explicit RandomGenerator(std::uint64_t seed);

  /// Restarts the sequence: afterwards the generator behaves exactly like RandomGenerator(seed).
  void SetSeed(std::uint64_t seed);

  /// The full state, for saving a stream and resuming it with SetState.
  [[nodiscard]] State GetState() const { return _state; }
  /// Resumes a stream saved with GetState. An all-zero state (which xoshiro cannot leave) is
  /// replaced by the state of seed 0.
  void SetState(const State& state);

  /// The next raw 32 bits; every value is equally likely.
  [[nodiscard]] std::uint32_t NextUInt32();

  /// A float in [min, max] with BOTH ends reachable; min > max is allowed and gives a value
  /// in [max, min]. The draw has 2^24 evenly spaced steps. Expects max − min to be finite.
  [[nodiscard]] float Range(float min, float max) { return RangeFromRaw(NextUInt32(), min, max); }

  /// An int in [min, max) with every value equally likely (no modulo bias). Returns min when
  /// max <= min. Works for the full int range.
  [[nodiscard]] int Range(int min, int max);

  /// A float in [0, 1], both ends included.
  [[nodiscard]] float Value() { return RangeFromRaw(NextUInt32(), 0.0f, 1.0f); }

  /// A point uniformly distributed in the ball of radius 1 (length <= 1).
  [[nodiscard]] Vector3 InsideUnitSphere();
  /// A direction uniformly distributed on the sphere (length 1 up to rounding).
  [[nodiscard]] Vector3 OnUnitSphere();
  /// A point uniformly distributed in the disc of radius 1 (length <= 1).
  [[nodiscard]] Vector2 InsideUnitCircle();

  /// How Range(float, float) maps one raw draw: the top 24 bits u give
  /// min + (max − min) · u / (2^24 − 1), so raw values with u = 0 give exactly min and with
  /// u = 2^24 − 1 exactly max, and the result never leaves [min, max].
  [[nodiscard]] static float RangeFromRaw(std::uint32_t raw, float min, float max);

 private:
  State _state{};
};

/// The process-wide generator behind quick calls such as Random::Range(0, 4). It starts from
/// a fixed seed, so a run is reproducible until someone calls InitState (the game seeds it
/// at startup when it wants variety). Main thread only.
class Random {
 public:
  Random() = delete;

  /// Reseeds the shared generator; the same as Generator().SetSeed(seed).
  static void InitState(std::uint32_t seed) { Generator().SetSeed(seed); }

  [[nodiscard]] static float Range(float min, float max) { return Generator().Range(min, max); }
  [[nodiscard]] static int Range(int min, int max) { return Generator().Range(min, max); }
  [[nodiscard]] static float Value() { return Generator().Value(); }
  [[nodiscard]] static Vector3 InsideUnitSphere() { return Generator().InsideUnitSphere(); }
  [[nodiscard]] static Vector3 OnUnitSphere() { return Generator().OnUnitSphere(); }
  [[nodiscard]] static Vector2 InsideUnitCircle() { return Generator().InsideUnitCircle(); }

  /// The shared generator itself, e.g. to save and restore its state.
  [[nodiscard]] static RandomGenerator& Generator();
};

}  // namespace engine
