// Signal helpers and the loopback test world.
#include "audio_test_support.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/wav_file.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace test {

// Makes test tones, plays them in a world that renders its sound into memory, and measures the
// result. Samples from Sine go through WavClip, which writes them to a WAV file and loads that as
// a clip; AddSource puts the clip on a new object, and Render returns the mix. The measuring
// functions treat their input as one signal, so a mix of several channels goes through ChannelOf
// first if its channels are to be told apart.
std::vector<float> Sine(float hz, float amplitude, float seconds, int rate, int channels) {
  // Rounding instead of truncating keeps a float duration just below its decimal value from losing
  // a sample.
  const auto frames = static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * rate));
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    // The phase comes from the sample index rather than a running sum, so rounding errors do not
    // build up over a long tone.
    const double phase = 2.0 * 3.14159265358979323846 * static_cast<double>(hz) *
                         static_cast<double>(i) / static_cast<double>(rate);
    const auto value = static_cast<float>(static_cast<double>(amplitude) * std::sin(phase));
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      samples[i * static_cast<std::size_t>(channels) + c] = value;
    }
  }
  return samples;
}

// Finds the frequency from upward zero crossings: n of them enclose n - 1 periods. At 44100 Hz, 23
// crossings spread over 2205 samples give 22 * 44100 / 2205 = 440 Hz. With fewer than two
// crossings the frequency keeps its initial value.
ToneMeasure MeasureTone(std::span<const float> samples, int rate) {
  ToneMeasure measure;
  measure.peak = Peak(samples);
  // Negative means no crossing yet; real positions start at 0.
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const float before = samples[i - 1];
    const float after = samples[i];
    // Strict on one side only, so a sample of exactly zero is not counted twice and silence never
    // counts. It also makes after - before positive for the division: -0.1 followed by 0.3 crosses
    // a quarter of the way along.
    if (before <= 0.0f && after > 0.0f) {
      // Where the signal crosses zero between the two samples, by linear interpolation.
      const double at = static_cast<double>(i - 1) +
                        static_cast<double>(-before) / static_cast<double>(after - before);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings >= 2 && last > first) {
    measure.frequency = static_cast<float>(static_cast<double>(crossings - 1) * rate /
                                           (last - first));
  }
  return measure;
}

// Takes every channels-th sample starting at the given channel: for channel 1 of 2, the indices 1,
// 3, 5 and so on. The channel index counts from 0 and channels must be at least 1.
std::vector<float> ChannelOf(std::span<const float> interleaved, int channels, int channel) {
  std::vector<float> out;
  const auto step = static_cast<std::size_t>(channels);
  for (std::size_t i = static_cast<std::size_t>(channel); i < interleaved.size(); i += step) {
    out.push_back(interleaved[i]);
  }
  return out;
}

// Uses absolute values, so a negative swing counts as well; an empty span gives 0.
float Peak(std::span<const float> samples) {
  float peak = 0.0f;
  for (const float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// Returns an index into the span, or -1 if no sample is strictly louder than the threshold.
std::int64_t FirstAbove(std::span<const float> samples, float threshold) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > threshold) return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::int64_t LastAbove(std::span<const float> samples, float threshold) {
  // Testing before decrementing lets the unsigned index reach 0 without wrapping, and skips an
  // empty span.
  for (std::size_t i = samples.size(); i-- > 0;) {
    if (std::fabs(samples[i]) > threshold) return static_cast<std::int64_t>(i);
  }
  return -1;
}

LoopbackWorld::LoopbackWorld(int channels, std::filesystem::path captureFile) {
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Loopback;
  settings.sampleRate = AUDIO_RATE;
  settings.channels = channels;
  settings.captureFile = std::move(captureFile);
  Audio().Open(settings);
}

// The name becomes the file name in this world's data folder, so two clips of one world need
// different names to have files of their own.
std::shared_ptr<const engine::AudioClip> LoopbackWorld::WavClip(const std::string& name,
                                                                const std::vector<float>& samples,
                                                                int rate, int channels) {
  const std::filesystem::path file = world.dataDir / (name + ".wav");
  engine::WriteWav(file, std::span<const float>(samples), rate, channels);
  return engine::AudioClip::LoadFromFile(file);
}

engine::AudioSource* LoopbackWorld::AddSource(const std::string& name,
                                              std::shared_ptr<const engine::AudioClip> clip) {
  engine::GameObject* object = world->CreateGameObject(name);
  auto* source = object->AddComponent<engine::AudioSource>();
  // Sound starts only when a test calls Play, which keeps its starting point under the test's
  // control.
  source->SetPlayOnAwake(false);
  source->SetClip(std::move(clip));
  return source;
}

std::vector<float> LoopbackWorld::Render(double seconds) {
  std::vector<float> out;
  // Only the output is advanced, by the rounded number of frames (0.05 s is 2205); the driver does
  // not run, so no world frame passes.
  Audio().RenderForTest(static_cast<int>(std::lround(seconds * AUDIO_RATE)), out);
  return out;
}

}  // namespace test
