// Helpers for the audio tests: synthesised signals, tone measurement by zero crossings, and a
// world whose audio renders through a mono loopback device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

namespace test {

inline constexpr int AUDIO_RATE = 44100;

/// `seconds` of a sine at `hz` and `amplitude`, sampled at `rate`, the same on every channel.
std::vector<float> Sine(float hz, float amplitude, float seconds, int rate, int channels = 1);

/// What a rendered tone measures: its frequency from the rising zero crossings between the
/// first and the last, and its peak amplitude.
struct ToneMeasure {
  float frequency = 0.0f;
  float peak = 0.0f;
};
ToneMeasure MeasureTone(std::span<const float> samples, int rate);

/// One channel of interleaved samples.
std::vector<float> ChannelOf(std::span<const float> interleaved, int channels, int channel);

/// The largest absolute sample.
float Peak(std::span<const float> samples);

/// Index of the first and the last sample whose magnitude exceeds `threshold`; -1 when none.
std::int64_t FirstAbove(std::span<const float> samples, float threshold = 1e-4f);
std::int64_t LastAbove(std::span<const float> samples, float threshold = 1e-4f);

/// A test world whose audio is open on a loopback device (mono unless told otherwise), with
/// helpers to write clips and add sources. Steps at 1/60 s: 735 samples per frame.
struct LoopbackWorld {
  explicit LoopbackWorld(int channels = 1, std::filesystem::path captureFile = {});

  engine::AudioSystem& Audio() { return engine::AudioSystem::Of(*world); }
  /// Writes a 16-bit WAV of `samples` into the temp dir and loads it as a clip.
  std::shared_ptr<const engine::AudioClip> WavClip(const std::string& name,
                                                   const std::vector<float>& samples,
                                                   int rate = AUDIO_RATE, int channels = 1);
  /// A root object carrying a source of `clip` that does not play on awake.
  engine::AudioSource* AddSource(const std::string& name,
                                 std::shared_ptr<const engine::AudioClip> clip);
  /// Renders `seconds` of sound directly (mono or interleaved).
  std::vector<float> Render(double seconds);

  TestWorld world;
};

}  // namespace test
