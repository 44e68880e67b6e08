// What a cleared level sounds like: with --audio-capture the mix is silent before the first
// swipe and has a loud hit at every moment an enemy's death shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

struct Mix {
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
};

// A 16-bit PCM WAV file, as the capture writes it.
bool ReadWav(const std::string& bytes, Mix& mix) {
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
      mix.rate = static_cast<int>(u32(body + 4));
      if (u16(body + 14) != 16) return false;
    } else if (id == "data" && channels > 0) {
      for (std::size_t i = body; i + 2 * channels <= body + size; i += 2 * channels) {
        float sum = 0.0f;
        for (unsigned c = 0; c < channels; ++c) {
          sum += static_cast<float>(static_cast<std::int16_t>(u16(i + 2 * c))) / 32768.0f;
        }
        mix.mono.push_back(sum / static_cast<float>(channels));
      }
      return mix.rate > 0;
    }
    at = body + size + (size & 1u);
  }
  return false;
}

class AudioCapture : public testing::TestWithParam<int> {};

TEST_P(AudioCapture, EveryDeathIsHeard) {
  test::TempDir dir;
  const json solutions = apptest::ReadSolutions();
  ASSERT_TRUE(solutions.contains("Level1"));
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
  ASSERT_FALSE(deaths.empty());

  Mix mix;
  ASSERT_TRUE(ReadWav(test::ReadFileText(dir / "mix.wav"), mix));
  const double frame = 1.0 / 60.0;
  // Before anything moves there is nothing to hear.
  EXPECT_LT(mix.Loudest(0.0, deaths[0].get<double>() - 0.12), 0.002f);
  for (const json& death : deaths) {
    const double t = death.get<double>();
    EXPECT_GT(mix.Loudest(t - 2.0 * frame, t + 0.1), 0.05f) << "death at " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(MiningAndMoney, AudioCapture, testing::Values(1, 6));

}  // namespace
