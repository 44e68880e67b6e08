// Replays: a run recorded headless or in a window plays again, headless or in a window, to the
// same report, and in a window at a fixed step to the same last screenshot; a replay of a
// changed level or settings asset, of another version, or of a corrupt or cut file is refused
// with one line before anything runs; the recording goes through a FIFO without replacing it;
// the settings asset can switch replays off.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/output_target.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

constexpr const char* FIXED_STEP = "0.0166667";
// Long enough for the level's two swipes to play out and its end to show.
constexpr const char* WINDOW_FRAMES = "420";

std::string Level1() { return (apptest::GameAssets() / "LevelInfos" / "Level1.json").string(); }

std::string Solution1() {
  const json solutions = apptest::ReadSolutions();
  return solutions.contains("Level1") ? solutions["Level1"].get<std::string>() : "U R";
}

json ReadJson(const std::filesystem::path& file) {
  return json::parse(test::ReadFileText(file), nullptr, false);
}

struct Trip {
  const char* name;
  bool recordInWindow;
  bool replayInWindow;
  int stage;
  bool levelFile;  // play Level1 through --level-file rather than as the stage's own level
};

class ReplayTrip : public testing::TestWithParam<Trip> {};

// A headless run reports into a file; a window writes a screenshot of its last frame and, next
// to it, the probe, whose "report" is the headless report of the same frames.
apptest::RunResult RunMode(bool window, std::vector<std::string> args, const test::TempDir& dir,
                           const std::string& tag) {
  if (window) {
    args.insert(args.end(), {"--screenshot", (dir / (tag + ".png")).string(), "--probe",
                             (dir / (tag + ".probe.json")).string()});
  } else {
    args.insert(args.begin(), "--headless");
    args.insert(args.end(), {"--report", (dir / (tag + ".json")).string()});
  }
  return apptest::RunTessellon(args, dir.Path());
}

json ReportOf(bool window, const test::TempDir& dir, const std::string& tag) {
  if (!window) return ReadJson(dir / (tag + ".json"));
  const json probe = ReadJson(dir / (tag + ".probe.json"));
  return probe.is_object() && probe.contains("report") ? probe["report"] : json();
}

TEST_P(ReplayTrip, PlaysAgainToTheSameReport) {
  const Trip& trip = GetParam();
  test::TempDir dir;
  std::vector<std::string> record = {"--data-dir", (dir / "rec-data").string(), "--stage",
                                     std::to_string(trip.stage), "--swipes", Solution1(),
                                     "--seed", "77", "--record", (dir / "run.replay").string()};
  if (trip.levelFile) record.insert(record.end(), {"--level-file", Level1()});
  if (trip.recordInWindow) record.insert(record.end(), {"--fixed-dt", FIXED_STEP, "--frames", WINDOW_FRAMES});
  const apptest::RunResult recorded = RunMode(trip.recordInWindow, record, dir, "recorded");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  const json recording = ReadJson(dir / "run.replay");
  ASSERT_TRUE(recording.is_object());
  EXPECT_EQ(recording["seed"], 77);
  const json first = ReportOf(trip.recordInWindow, dir, "recorded");
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first, recording["report"]);
  if (!trip.recordInWindow) {
    EXPECT_EQ(first["result"], "cleared");
  }

  // Another, empty data folder: the recording brings its own stage and choices.
  const apptest::RunResult replayed = RunMode(
      trip.replayInWindow, {"--data-dir", (dir / "play-data").string(), "--replay", (dir / "run.replay").string()},
      dir, "replayed");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(ReportOf(trip.replayInWindow, dir, "replayed"), first);
  if (trip.recordInWindow && trip.replayInWindow) {
    const std::string shot = test::ReadFileText(dir / "recorded.png");
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(shot == test::ReadFileText(dir / "replayed.png")) << "the last frames differ";
  }
  EXPECT_TRUE(apptest::Complaints(replayed.err).empty()) << replayed.err;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReplayTrip,
    testing::Values(Trip{"HeadlessToHeadlessMining", false, false, 1, true},
                    Trip{"HeadlessToHeadlessMoneyStageLevel", false, false, 6, false},
                    Trip{"HeadlessToWindow", false, true, 6, true},
                    Trip{"WindowToWindowSameScreenshot", true, true, 1, true},
                    Trip{"WindowToHeadless", true, false, 6, true}),
    [](const testing::TestParamInfo<Trip>& param) { return std::string(param.param.name); });

// One recording of Level1 from a copy of its file, made once for the refusals below.
class ReplayRefusal : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new test::TempDir;
    std::filesystem::copy_file(Level1(), *dir / "level.json");
    const apptest::RunResult run = apptest::RunTessellon(
        {"--headless", "--data-dir", (*dir / "data").string(), "--level-file",
         (*dir / "level.json").string(), "--swipes", Solution1(), "--record",
         (*dir / "run.replay").string()},
        dir->Path());
    recordedStatus = run.exitCode;
    recording = test::ReadFileText(*dir / "run.replay");
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override { ASSERT_EQ(recordedStatus, 0); }

  // Replays `file` headless; the report must never be written.
  static apptest::RunResult Replay(const std::filesystem::path& file) {
    std::filesystem::remove(*dir / "report.json");
    apptest::RunResult run = apptest::RunTessellon(
        {"--headless", "--data-dir", (*dir / "play").string(), "--replay", file.string(),
         "--report", (*dir / "report.json").string()},
        dir->Path());
    EXPECT_FALSE(std::filesystem::exists(*dir / "report.json"));
    return run;
  }

  static inline test::TempDir* dir = nullptr;
  static inline int recordedStatus = -1;
  static inline std::string recording;
};

struct Spoiled {
  const char* name;
  // Turns the recording's text into the file to replay.
  std::string (*spoil)(const std::string& recording);
  const char* says;
};

class ReplaySpoiled : public ReplayRefusal, public testing::WithParamInterface<Spoiled> {};

TEST_P(ReplaySpoiled, IsRefusedWithOneLine) {
  const std::filesystem::path file = *dir / (std::string(GetParam().name) + ".replay");
  test::WriteFileText(file, GetParam().spoil(recording));
  const apptest::RunResult run = Replay(file);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the replay is refused"), std::string::npos) << run.err;
}

std::string Edited(const std::string& text, void (*edit)(json&)) {
  json replay = json::parse(text);
  edit(replay);
  return replay.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplaySpoiled,
    testing::Values(
        Spoiled{"CutInHalf", [](const std::string& r) { return r.substr(0, r.size() / 2); },
                "is not JSON"},
        Spoiled{"Empty", [](const std::string&) { return std::string(); }, "is not JSON"},
        Spoiled{"NotAReplay", [](const std::string&) { return std::string(R"({"state": "EndGame"})"); },
                "is not a tessellon replay"},
        Spoiled{"OtherVersion",
                [](const std::string& r) { return Edited(r, [](json& j) { j["version"] = "0.0.0-old"; }); },
                "recorded by version 0.0.0-old"},
        Spoiled{"OtherLayout",
                [](const std::string& r) { return Edited(r, [](json& j) { j["formatVersion"] = 99; }); },
                "layout 99"},
        Spoiled{"InputOutOfOrder",
                [](const std::string& r) {
                  return Edited(r, [](json& j) { j["input"][1]["frame"] = j["input"][0]["frame"]; });
                },
                "out of order"},
        Spoiled{"InputPastTheEnd",
                [](const std::string& r) {
                  return Edited(r, [](json& j) { j["steps"] = json::array({json::array({0.02, 0.02, 3})}); });
                },
                "past the run's 3 frames"},
        Spoiled{"StepsMissing",
                [](const std::string& r) { return Edited(r, [](json& j) { j.erase("steps"); }); },
                "\"steps\" is missing"},
        Spoiled{"OtherSettings",
                [](const std::string& r) {
                  return Edited(r, [](json& j) { j["settings"]["sha256"] = std::string(64, 'a'); });
                },
                "the settings asset 'GameSettings' has changed since the recording"},
        Spoiled{"BadDigest",
                [](const std::string& r) { return Edited(r, [](json& j) { j["levels"][0]["sha256"] = "12"; }); },
                "SHA-256"},
        // One key by its name and by its number: two states for it in one frame.
        Spoiled{"KeyNamedTwice",
                [](const std::string& r) {
                  return Edited(r, [](json& j) {
                    const json key = {{"down", true}, {"up", false}, {"held", true}};
                    j["input"][0]["keys"] = {{"A", key}, {"05", key}};
                  });
                },
                "\"input[0]\" key A is named twice"},
        // A name from the file is quoted with its escapes, so the refusal stays one line.
        Spoiled{"LineBreakInAName",
                [](const std::string& r) {
                  return Edited(r, [](json& j) { j["preferences"]["two\nlines"] = "x"; });
                },
                "\"preferences.two\\nlines\" is not a whole number"},
        Spoiled{"StepsBeyondCounting",
                [](const std::string& r) {
                  return Edited(r, [](json& j) {
                    j["steps"] = json::array({json::array({0.02, 0.02, UINT64_MAX}), json::array({0.02, 0.02, 2})});
                  });
                },
                "\"steps\" count more frames than a run can have"}),
    [](const testing::TestParamInfo<Spoiled>& param) { return std::string(param.param.name); });

TEST_F(ReplayRefusal, AChangedLevelIsRefusedAndTheSameBytesPlayAgain) {
  const std::string level = test::ReadFileText(*dir / "level.json");
  // One more blank at the end: the same level to the loader, another file to the replay.
  test::WriteFileText(*dir / "level.json", level + " ");
  const apptest::RunResult changed = Replay(*dir / "run.replay");
  EXPECT_EQ(changed.exitCode, 2) << changed.err;
  EXPECT_NE(changed.err.find("level.json' has changed since the recording"), std::string::npos)
      << changed.err;
  test::WriteFileText(*dir / "level.json", level);
  const apptest::RunResult same = apptest::RunTessellon(
      {"--headless", "--data-dir", (*dir / "again").string(), "--replay",
       (*dir / "run.replay").string(), "--report", "-"},
      dir->Path());
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(json::parse(same.out, nullptr, false), json::parse(recording)["report"]);
}

TEST(Replays, TheRecordingGoesThroughAFifoThatStaysOne) {
  test::TempDir dir;
  test::OutputTarget target(test::OutputTarget::Kind::Fifo, dir.Path());
  if (!target.Unavailable().empty()) GTEST_SKIP() << target.Unavailable();
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--data-dir", (dir / "data").string(), "--level-file", Level1(), "--swipes",
       Solution1(), "--record", target.Path().string()},
      dir.Path());
  const std::string received = target.Received();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(target.Changed(), "");
  EXPECT_EQ(json::parse(received, nullptr, false)["format"], "tessellon-replay");
}

TEST(Replays, TheSettingsAssetCanSwitchThemOff) {
  test::TempDir dir;
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::create_directories(assets);
  json settings = json::parse(test::ReadFileText(apptest::GameAssets() / "GameSettings.json"));
  settings["replays"]["enabled"] = false;
  test::WriteFileText(assets / "GameSettings.json", settings.dump(2));
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--assets-dir", assets.string(), "--data-dir", (dir / "data").string(),
       "--level-file", Level1(), "--record", (dir / "run.replay").string()},
      dir.Path());
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("replays are switched off"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "run.replay"));
}

}  // namespace
