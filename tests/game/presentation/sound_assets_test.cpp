// The sound effects the build synthesised into the staged assets: all present, in the format
// the game expects, peak-normalised, audible, free of clicks at their ends, and distinct.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace {

// File names without the .wav ending. Clips are collected in this order, so an index into them
// also finds the name here.
constexpr std::array<const char*, 8> SOUNDS = {
    "player_slash1", "player_slash2", "player_slash3", "player_slow_in",
    "player_slow_out", "Hit_Normal", "Hit_Final", "bubble_hit"};

// Makes room for every channel of every sample, then cuts the vector to the count GetData returns,
// so a short read shows as a size mismatch in the test.
std::vector<float> Samples(const engine::AudioClip& clip) {
  std::vector<float> out(static_cast<std::size_t>(clip.SampleCount() * clip.Channels()));
  out.resize(clip.GetData(out));
  return out;
}

// Normalised correlation of the common part of two signals.
float Correlation(const std::vector<float>& a, const std::vector<float>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double ab = 0.0;
  double aa = 0.0;
  double bb = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += static_cast<double>(a[i]) * static_cast<double>(b[i]);
    aa += static_cast<double>(a[i]) * static_cast<double>(a[i]);
    bb += static_cast<double>(b[i]) * static_cast<double>(b[i]);
  }
  // Scaling does not matter: {1, 2} against {2, 4} gives 10 / sqrt(5 * 20) = 1. A silent signal
  // would divide by zero, so it counts as identical and fails the distinctness check.
  return aa > 0.0 && bb > 0.0 ? static_cast<float>(ab / std::sqrt(aa * bb)) : 1.0f;
}

TEST(SoundAssets, EveryEffectIsAShortNormalisedMonoClip) {
  const std::filesystem::path folder = std::filesystem::path(TESSELLON_GAME_ASSETS) / "sound";
  std::vector<std::vector<float>> all;
  for (const char* name : SOUNDS) {
    SCOPED_TRACE(name);
    const auto file = folder / (std::string(name) + ".wav");
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto clip = engine::AudioClip::LoadFromFile(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_GE(clip->Length(), 0.06f);
    EXPECT_LE(clip->Length(), 0.4f);

    const std::vector<float> samples = Samples(*clip);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(clip->SampleCount()));
    float peak = 0.0f;
    double energy = 0.0;
    for (float s : samples) {
      peak = std::max(peak, std::fabs(s));
      energy += static_cast<double>(s) * static_cast<double>(s);
    }
    const float peakDb = 20.0f * std::log10(peak);
    // Allows -1.2 to -0.8 dB, a peak of roughly 0.87 to 0.91 of full scale.
    EXPECT_NEAR(peakDb, -1.0f, 0.2f);
    // The root mean square catches a clip that has one loud sample but is otherwise nearly silent.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples.size())), 0.05) << "audible";
    EXPECT_LT(std::fabs(samples.front()), 0.01f) << "fades in";
    EXPECT_LT(std::fabs(samples.back()), 0.01f) << "fades out";
    all.push_back(samples);
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Starting at i + 1 compares each pair once and no clip with itself. The absolute value makes
    // an inverted copy count as the same sound.
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_LT(std::fabs(Correlation(all[i], all[j])), 0.9f) << SOUNDS[i] << " vs " << SOUNDS[j];
    }
  }
}

}  // namespace
