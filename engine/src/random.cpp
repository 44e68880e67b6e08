// xoshiro128** with splitmix64 seeding, and the mappings from raw bits to ranges and shapes.
// Float results use explicit std::fma where a multiply feeds an add: a compiler may otherwise
// fuse or not fuse it depending on target and flags, and the sequence would differ by platform.
#include "engine/random.h"

#include <bit>
#include <cmath>

namespace engine {
namespace {

constexpr std::uint64_t DEFAULT_SEED = 0;
// Range(float, float) uses the top 24 bits of a draw: as many as a float in [0, 1] can
// step through evenly, and 2^24 − 1 is exact in float so the top value maps to exactly 1.
constexpr std::uint32_t MAX_STEP = (1u << 24) - 1;
// OnUnitSphere rejects points this close to the centre, whose direction rounding would skew.
constexpr float MIN_SQR_LENGTH_FOR_DIRECTION = 1e-8f;

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

float SqrLength(float x, float y) { return std::fma(y, y, x * x); }
float SqrLength(float x, float y, float z) { return std::fma(z, z, std::fma(y, y, x * x)); }

}  // namespace

RandomGenerator::RandomGenerator(std::uint64_t seed) { SetSeed(seed); }

void RandomGenerator::SetSeed(std::uint64_t seed) {
  // splitmix64 spreads any seed, including small neighbouring ones, over the whole state.
  std::uint64_t mix = seed;
  const std::uint64_t first = SplitMix64(mix);
  const std::uint64_t second = SplitMix64(mix);
  _state = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first >> 32),
            static_cast<std::uint32_t>(second), static_cast<std::uint32_t>(second >> 32)};
  // All zero is the one state xoshiro never leaves; splitmix64 practically never yields it.
  if (_state == State{}) _state[0] = 1;
}

void RandomGenerator::SetState(const State& state) {
  if (state == State{}) {
    SetSeed(0);
    return;
  }
  _state = state;
}

std::uint32_t RandomGenerator::NextUInt32() {
  const std::uint32_t result = std::rotl(_state[1] * 5u, 7) * 9u;
  const std::uint32_t shifted = _state[1] << 9;
  _state[2] ^= _state[0];
  _state[3] ^= _state[1];
  _state[1] ^= _state[2];
  _state[0] ^= _state[3];
  _state[2] ^= shifted;
  _state[3] = std::rotl(_state[3], 11);
  return result;
}

float RandomGenerator::RangeFromRaw(std::uint32_t raw, float min, float max) {
  const std::uint32_t step = raw >> 8;
  // min + (max − min) · 1 can round away from max, so the top step returns max itself.
  if (step == MAX_STEP) return max;
  // No clamp needed: max − min is off by at most 2^-24 of itself, less than the gap
  // 1 / (2^24 − 1) between any lower fraction and 1, so the exact fused result lies strictly
  // between min and max, and its single rounding cannot carry it past either.
  const float fraction = static_cast<float>(step) / static_cast<float>(MAX_STEP);
  return std::fma(max - min, fraction, min);
}

int RandomGenerator::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Lemire's multiply-shift: the high word of raw · span is the result. Raws whose low word
  // falls below 2^32 mod span would over-represent some results and are drawn again.
  std::uint64_t product = std::uint64_t{NextUInt32()} * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    const std::uint32_t threshold = (std::uint32_t{0} - span) % span;
    while (low < threshold) {
      product = std::uint64_t{NextUInt32()} * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) +
                          static_cast<std::int64_t>(product >> 32));
}

// The shapes use rejection from the enclosing cube or square: uniform by construction and
// free of sin/cos, whose results differ between math libraries.

Vector3 RandomGenerator::InsideUnitSphere() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    if (SqrLength(x, y, z) <= 1.0f) return Vector3(x, y, z);
  }
}

Vector3 RandomGenerator::OnUnitSphere() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    const float sqrLength = SqrLength(x, y, z);
    if (sqrLength <= 1.0f && sqrLength >= MIN_SQR_LENGTH_FOR_DIRECTION) {
      const float length = std::sqrt(sqrLength);
      return Vector3(x / length, y / length, z / length);
    }
  }
}

Vector2 RandomGenerator::InsideUnitCircle() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    if (SqrLength(x, y) <= 1.0f) return Vector2(x, y);
  }
}

RandomGenerator& Random::Generator() {
  static RandomGenerator generator(DEFAULT_SEED);
  return generator;
}

}  // namespace engine
