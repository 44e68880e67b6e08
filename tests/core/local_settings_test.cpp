// LocalSettings: the environment before the file, a bad file counted as empty with one warning,
// and values that never reach the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "core/local_settings.h"

namespace {

using Corvantis::Core::LocalSettings;

TEST(LocalSettings, TheEnvironmentComesFirstThenTheFile) {
  test::TestWorld world;
  test::LogCapture log;
  EXPECT_EQ(LocalSettings::EnvironmentName("slack_token"), "TESSELLON_SLACK_TOKEN");
  EXPECT_EQ(LocalSettings::Get("slack_token"), "");

  test::WriteFileText(world.dataDir / "local-settings.json",
                      R"({"slack_token": "file-token", "slack_host": "chat.example", "n": 5})");
  EXPECT_EQ(LocalSettings::Get("slack_token"), "file-token");
  EXPECT_EQ(LocalSettings::Get("slack_host"), "chat.example");
  EXPECT_EQ(LocalSettings::Get("n"), "");
  EXPECT_EQ(LocalSettings::Get("slack_channel"), "");

  ::setenv("TESSELLON_SLACK_TOKEN", "env-token", 1);
  EXPECT_EQ(LocalSettings::Get("slack_token"), "env-token");
  ::setenv("TESSELLON_SLACK_TOKEN", "", 1);
  EXPECT_EQ(LocalSettings::Get("slack_token"), "file-token");
  ::unsetenv("TESSELLON_SLACK_TOKEN");

  EXPECT_TRUE(log.Entries().empty());
}

TEST(LocalSettings, ABadFileWarnsOnceAndCountsAsEmpty) {
  struct Case {
    const char* what;
    bool folder;
    const char* text;
  };
  const Case cases[] = {{"not JSON", false, "{\"slack_token\": \"secret-1\""},
                        {"an array", false, "[\"secret-1\"]"},
                        {"a folder", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestWorld world;
    const std::filesystem::path file = world.dataDir / "local-settings.json";
    if (c.folder) {
      std::filesystem::create_directory(file);
    } else {
      test::WriteFileText(file, c.text);
    }
    test::LogCapture log;
    EXPECT_EQ(LocalSettings::Get("slack_token"), "");
    EXPECT_EQ(LocalSettings::Get("slack_host"), "");
    EXPECT_EQ(log.Count(engine::LogType::Warning, "local-settings.json"), 1);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_FALSE(log.Contains("secret-1"));
    EXPECT_TRUE(c.folder || std::filesystem::is_regular_file(file)) << "the file is left as it is";
  }
}

}  // namespace
