// The recipes of the game's sound effects: deterministic synthesis of each clip as mono float
// samples at SAMPLE_RATE, peak-normalised, with short fades at both ends.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace sfx {

inline constexpr int SAMPLE_RATE = 44100;
/// Peak level of every clip: −1 dBFS.
inline constexpr double PEAK_LEVEL = 0.8912509381337456;

struct Sound {
  /// File stem, e.g. "player_slash1".
  std::string name;
  std::vector<float> samples;
};

/// Every effect of the game, in a fixed order; the same samples on every run.
[[nodiscard]] std::vector<Sound> SynthesiseAll();

/// Scales the samples so that the largest magnitude is PEAK_LEVEL (silence stays silent).
void NormalisePeak(std::span<float> samples);

}  // namespace sfx
