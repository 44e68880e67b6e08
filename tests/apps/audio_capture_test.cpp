// What a cleared level sounds like: with --audio-capture the mix is silent before the first
// swipe, and every enemy's death holds that enemy's bubble hit at its pitch, led by the hero's
// slash. Each cue is told by its own waveform (a matched filter over the mix), not by loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

struct Match {
  double score = 0.0;  // normalised cross-correlation, 1 for the cue alone
  double onset = 0.0;  // seconds into the mix
  double gain = 0.0;   // the cue's least-squares scale there
};

struct Sound {
  int rate = 0;
  std::vector<float> mono;  // channels averaged, in [-1, 1]

  // The loudest 10 ms root mean square between two times.
  [[nodiscard]] float Loudest(double from, double to) const {
    const auto window = static_cast<std::size_t>(rate / 100);
    float loudest = 0.0f;
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * rate);
    const auto last = std::min(mono.size(), static_cast<std::size_t>(to * rate));
    for (std::size_t start = first; start + window <= last; start += window / 2) {
      double sum = 0.0;
      for (std::size_t i = start; i < start + window; ++i) sum += static_cast<double>(mono[i] * mono[i]);
      loudest = std::max(loudest, static_cast<float>(std::sqrt(sum / static_cast<double>(window))));
    }
    return loudest;
  }

  // `clip` as the mixer plays it at `pitch` into this sound's rate (linear interpolation), cut
  // to its first 40 ms: the onset tells a cue apart, and its tail is often under the next cue.
  [[nodiscard]] std::vector<double> Played(const Sound& clip, double pitch) const {
    if (clip.mono.size() < 2) return {};
    const double step = pitch * clip.rate / rate;
    const auto length =
        std::min(static_cast<std::size_t>(rate / 25),
                 static_cast<std::size_t>(static_cast<double>(clip.mono.size() - 1) / step));
    std::vector<double> played(length);
    for (std::size_t i = 0; i < length; ++i) {
      const double at = static_cast<double>(i) * step;
      const auto k = static_cast<std::size_t>(at);
      const double f = at - static_cast<double>(k);
      played[i] = static_cast<double>(clip.mono[k]) * (1.0 - f) +
                  static_cast<double>(clip.mono[k + 1]) * f;
    }
    return played;
  }

  // The onset between two times where this sound looks most like `cue`.
  [[nodiscard]] Match Find(const std::vector<double>& cue, double from, double to) const {
    double cueEnergy = 0.0;
    for (const double c : cue) cueEnergy += c * c;
    Match best;
    if (cueEnergy <= 0.0 || mono.size() < cue.size()) return best;
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * rate);
    const auto last =
        std::min(mono.size() - cue.size(), static_cast<std::size_t>(std::max(0.0, to) * rate));
    for (std::size_t at = first; at <= last; ++at) {
      double dot = 0.0;
      double energy = 0.0;
      for (std::size_t j = 0; j < cue.size(); ++j) {
        const auto m = static_cast<double>(mono[at + j]);
        dot += m * cue[j];
        energy += m * m;
      }
      if (energy <= 0.0) continue;
      const double score = dot / std::sqrt(cueEnergy * energy);
      if (score > best.score) best = {score, static_cast<double>(at) / rate, dot / cueEnergy};
    }
    return best;
  }
};

// A 16-bit PCM WAV file, as the capture writes it and the clips are staged.
bool ReadWav(const std::string& bytes, Sound& sound) {
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at]) |
                                                                 (static_cast<std::uint8_t>(bytes[at + 1]) << 8u)); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16u); };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
  unsigned channels = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (body + size > bytes.size()) return false;
    if (id == "fmt ") {
      channels = u16(body + 2);
      sound.rate = static_cast<int>(u32(body + 4));
      if (u16(body + 14) != 16) return false;
    } else if (id == "data" && channels > 0) {
      for (std::size_t i = body; i + 2 * channels <= body + size; i += 2 * channels) {
        float sum = 0.0f;
        for (unsigned c = 0; c < channels; ++c) {
          sum += static_cast<float>(static_cast<std::int16_t>(u16(i + 2 * c))) / 32768.0f;
        }
        sound.mono.push_back(sum / static_cast<float>(channels));
      }
      return sound.rate > 0 && sound.mono.size() > 1;
    }
    at = body + size + (size & 1u);
  }
  return false;
}

Sound StagedClip(const std::string& name) {
  Sound clip;
  const auto path = apptest::GameAssets() / "sound" / (name + ".wav");
  EXPECT_TRUE(ReadWav(test::ReadFileText(path), clip)) << path;
  return clip;
}

class AudioCapture : public testing::TestWithParam<int> {};

TEST_P(AudioCapture, EveryDeathHasItsSlashAndHit) {
  test::TempDir dir;
  const json solutions = apptest::ReadSolutions();
  ASSERT_TRUE(solutions.contains("Level1"));
  // Up passes two enemies, whose hits rise from 0.5 by 1.5 / 2; right passes one.
  ASSERT_EQ(solutions["Level1"], "U R") << "the hit pitches below follow this solution";
  const std::array<double, 3> hitPitches = {0.5, 1.25, 0.5};
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "data").string(), "--stage", std::to_string(GetParam()),
       "--level-file", (apptest::GameAssets() / "LevelInfos" / "Level1.json").string(), "--swipes",
       solutions["Level1"].get<std::string>(), "--audio-capture", (dir / "mix.wav").string(),
       "--report", "-"},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Not const: a missing member then reads as null instead of reaching past the end.
  json report = json::parse(run.out, nullptr, false);
  ASSERT_EQ(report["result"], "cleared");
  const json& deaths = report["deathTimes"];
  ASSERT_EQ(deaths.size(), hitPitches.size());
  // The mix starts with the process, the death times with the game scene, which the loading
  // scene loads after its frames at the same 1/60 s step.
  ASSERT_TRUE(report["loadingFrames"].is_number_unsigned());
  const double gameStart = report["loadingFrames"].get<double>() / 60.0;

  Sound mix;
  ASSERT_TRUE(ReadWav(test::ReadFileText(dir / "mix.wav"), mix));
  const Sound bubbleHit = StagedClip("bubble_hit");
  // MoveAttack starts every run of the hero in both modes, mining's runs between stones too:
  // one of three slashes at pitch 1.8, each at half its cue's trim.
  struct Slash {
    std::vector<double> cue;
    double volume;
  };
  std::vector<Slash> slashes;
  for (const auto& [name, volume] : {std::pair{"player_slash1", 0.3}, {"player_slash2", 0.375},
                                     {"player_slash3", 0.175}}) {
    slashes.push_back({mix.Played(StagedClip(name), 1.8), volume});
  }
  // On this level the right cue scores above 0.96 (0.73 for a slash under a hit's tail), the hit
  // 20 % off its pitch about 0.75, and other clips or pitches below 0.41.
  const double frame = 1.0 / 60.0;
  // Before anything moves there is nothing to hear.
  EXPECT_LT(mix.Loudest(0.0, gameStart + deaths[0].get<double>() - 0.12), 0.002f);
  for (std::size_t i = 0; i < hitPitches.size(); ++i) {
    const double t = gameStart + deaths[i].get<double>();
    SCOPED_TRACE("death at " + std::to_string(t));
    // The hit starts in the frame that shows the death, so it is rendered from the end of the
    // frame before: one frame early, well inside the window.
    const Match hit =
        mix.Find(mix.Played(bubbleHit, hitPitches[i]), t - 2.0 * frame, t + 2.0 * frame);
    EXPECT_GT(hit.score, 0.85) << "hit at pitch " << hitPitches[i] << ", best at " << hit.onset;
    // A centred sound at volume 1 comes out at about 0.6 in each stereo channel.
    EXPECT_GT(hit.gain, 0.3) << "hit at " << hit.onset;
    // The run that reaches the enemy began with a slash: a few frames before in money mode, up
    // to a slower two-cell run and a drilling stop before in mining mode.
    Match slash;
    double volume = 0.0;
    for (const Slash& candidate : slashes) {
      const Match m = mix.Find(candidate.cue, hit.onset - 0.3, hit.onset);
      if (m.score > slash.score) {
        slash = m;
        volume = candidate.volume;
      }
    }
    EXPECT_GT(slash.score, 0.6) << "slash, best at " << slash.onset;
    // Each at its own volume, the hit's being 1.
    EXPECT_NEAR(slash.gain / hit.gain, volume, 0.15 * volume) << "slash at " << slash.onset;
  }
}

INSTANTIATE_TEST_SUITE_P(MiningAndMoney, AudioCapture, testing::Values(1, 6));

}  // namespace
