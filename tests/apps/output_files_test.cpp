// The executable's outputs where the user points them: --report onto a terminal, a device node,
// a FIFO with a reader or a link, the screenshot into a FIFO and the captured mix through a
// link. The device stays a device, the FIFO's reader gets the bytes and the link stays a link.
// And a data folder whose preferences file is a FIFO: the game starts all the same.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/output_target.h"
#include "common/temp_dir.h"
#include "screenshot_check.h"

namespace {

using test::OutputTarget;
using Kind = OutputTarget::Kind;

class ReportOnto : public testing::TestWithParam<Kind> {};

TEST_P(ReportOnto, TheTargetGetsTheReportAndStaysWhatItWas) {
  test::TempDir dir;
  OutputTarget target(GetParam(), dir.Path());
  if (!target.Unavailable().empty()) GTEST_SKIP() << target.Unavailable();
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--exit-when-playable", "--data-dir", (dir / "data").string(), "--report",
       target.Path().string()},
      dir.Path());
  const std::string received = target.Received();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(target.Changed(), "");
  if (!target.Delivers()) return;
  const nlohmann::json report = nlohmann::json::parse(received, nullptr, false);
  ASSERT_TRUE(report.is_object()) << received;
  EXPECT_EQ(report["state"], "InGame");
}

INSTANTIATE_TEST_SUITE_P(Targets, ReportOnto,
                         testing::Values(Kind::Terminal, Kind::DeviceNode, Kind::Fifo,
                                         Kind::LinkToFile),
                         [](const testing::TestParamInfo<Kind>& param) {
                           return std::string(test::KindName(param.param));
                         });

TEST(OutputFiles, TheScreenshotGoesToTheFifosReader) {
  test::TempDir dir;
  OutputTarget fifo(Kind::Fifo, dir.Path(), "shot.png");
  ASSERT_EQ(fifo.Unavailable(), "");
  const apptest::RunResult run = apptest::RunTessellon(
      {"--data-dir", (dir / "data").string(), "--fixed-dt", "0.0166667", "--frames", "2",
       "--screenshot", fifo.Path().string()},
      dir.Path());
  const std::string received = fifo.Received();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fifo.Changed(), "");
  test::WriteFileText(dir / "received.png", received);
  const auto shot = apptest::LoadPng(dir / "received.png");
  ASSERT_NE(shot, nullptr) << received.size() << " bytes are not a PNG";
  EXPECT_EQ(shot->Width(), 540);
  EXPECT_EQ(shot->Height(), 960);
}

TEST(OutputFiles, TheCapturedMixReplacesTheFileALinkNames) {
  test::TempDir dir;
  OutputTarget link(Kind::LinkToFile, dir.Path(), "mix.wav");
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--exit-when-playable", "--data-dir", (dir / "data").string(),
       "--audio-capture", link.Path().string()},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(link.Changed(), "");
  const std::string wav = link.Received();
  ASSERT_GE(wav.size(), 44u) << wav;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
}

// The preferences file a FIFO: reading it would wait for a writer that never comes. The game
// says so in one line, starts on defaults and leaves the FIFO as it is.
TEST(OutputFiles, APreferencesFifoDoesNotStallTheStart) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "data");
  OutputTarget fifo(Kind::Fifo, dir / "data", "prefs.json");
  ASSERT_EQ(fifo.Unavailable(), "");
  std::vector<std::string> argv = {apptest::Executable().string(), "--headless",
                                   "--exit-when-playable", "--data-dir",
                                   (dir / "data").string(), "--report", "-"};
  const apptest::RunResult run =
      apptest::Run(argv, apptest::QuietEnvironment(), dir.Path(), std::chrono::seconds(60));
  ASSERT_FALSE(run.timedOut) << "the start waited on the FIFO";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(nlohmann::json::parse(run.out, nullptr, false).is_object()) << run.out;
  const std::vector<std::string> complaints = apptest::Complaints(run.err);
  ASSERT_EQ(complaints.size(), 1u) << run.err;
  EXPECT_NE(complaints[0].find("prefs.json"), std::string::npos) << complaints[0];
  EXPECT_NE(complaints[0].find("a FIFO"), std::string::npos) << complaints[0];
  EXPECT_EQ(fifo.Received(), "");
  EXPECT_EQ(fifo.Changed(), "");
}

}  // namespace
