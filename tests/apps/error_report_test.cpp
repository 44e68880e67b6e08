// A development run of the game reports a level that cannot be loaded to a local chat-service
// double: in a window the message, then a screenshot of the window in its thread; headless,
// where the run ends at the failed load, the message before the process exits.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/temp_dir.h"
#include "core/slack_logger/chat_double.h"
#include "engine/render/texture.h"

namespace {

constexpr const char* TOKEN = "xoxb-111111111111-2222222222222-ENDTOENDtokenabcdefghijk";

// A running chat double, a level file that fails to load, and the settings that point the
// game's reporter at the double.
class ErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(chat.Bound());
    chat.Start();
    test::WriteFileText(level, R"({"broken": )");
    env.push_back("TESSELLON_SLACK_HOST=" + chat.BaseUrl());
    env.push_back(std::string("TESSELLON_SLACK_TOKEN=") + TOKEN);
    env.push_back("TESSELLON_SLACK_CHANNEL=C0E2E");
  }

  test::ChatDouble chat;
  test::TempDir dir;
  const std::filesystem::path level = dir / "level.json";
  std::vector<std::string> env = apptest::QuietEnvironment();
};

TEST_F(ErrorReport, DevelopmentRunPostsTheFailedLevelAndAScreenshotOfTheWindow) {
  // 900 frames at a fixed step: the 2 s before the upload are 120 of them.
  const apptest::RunResult run = apptest::RunTessellon(
      {"--dev", "--data-dir", (dir / "data").string(), "--level-file", level.string(),
       "--fixed-dt", "0.0166667", "--frames", "900"},
      dir.Path(), env);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::vector<test::ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 2u) << run.err;
  EXPECT_EQ(requests[0].path, "/api/chat.postMessage");
  const nlohmann::json attachments = nlohmann::json::parse(requests[0].Value("attachments"));
  ASSERT_EQ(attachments.size(), 5u);
  EXPECT_EQ(attachments[0]["text"].get<std::string>().rfind(
                "[LevelFile] " + level.string() + ": not valid JSON", 0),
            0u)
      << attachments[0]["text"];
  EXPECT_EQ(requests[1].path, "/api/files.upload");
  EXPECT_EQ(requests[1].Value("thread_ts"), chat.StampsSent().at(0));

  const test::ChatDouble::Field* file = requests[1].Find("file");
  ASSERT_NE(file, nullptr);
  engine::Texture2D shot(1, 1);
  std::string error;
  ASSERT_TRUE(shot.LoadImage(
      std::vector<std::uint8_t>(file->value.begin(), file->value.end()), error))
      << error;
  EXPECT_EQ(shot.Width(), 540);
  EXPECT_EQ(shot.Height(), 960);
  // The load error banner, red, spans the middle of the window (sampled in its side margins,
  // clear of the centred text); the window's top corner shows the dark background.
  for (const int x : {32, 507}) {
    const engine::Color32 banner = shot.GetPixel32(x, 479);
    EXPECT_GT(banner.r, 150) << x;
    EXPECT_LT(banner.g, 60) << x;
  }
  const engine::Color32 corner = shot.GetPixel32(10, 950);
  EXPECT_LT(corner.r, 60);
  EXPECT_EQ(run.err.find(TOKEN), std::string::npos);
  EXPECT_EQ(run.out.find(TOKEN), std::string::npos);
}

TEST_F(ErrorReport, HeadlessRunThatEndsOnTheFailedLoadStillPostsIt) {
  const apptest::RunResult run = apptest::RunTessellon(
      {"--headless", "--dev", "--data-dir", (dir / "data").string(), "--level-file",
       level.string()},
      dir.Path(), env);
  EXPECT_EQ(run.exitCode, 2) << run.err;

  // No screen: the message only, and nothing cut off on the way out.
  const std::vector<test::ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 1u) << run.err;
  EXPECT_EQ(requests[0].path, "/api/chat.postMessage");
  const nlohmann::json attachments = nlohmann::json::parse(requests[0].Value("attachments"));
  EXPECT_EQ(attachments.at(0)["text"].get<std::string>().rfind(
                "[LevelFile] " + level.string() + ": not valid JSON", 0),
            0u)
      << attachments;
  EXPECT_EQ(run.err.find("aborted"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(TOKEN), std::string::npos);
}

}  // namespace
