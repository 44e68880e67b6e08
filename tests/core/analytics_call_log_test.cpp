// The default analytics clients: every call is one parseable JSON line of analytics.jsonl, and
// a record that cannot be written costs one warning and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "analytics_test_access.h"
#include "common/test_world.h"
#include "core/analytics_call_log.h"
#include "core/inapp_review.h"

namespace {

namespace fs = std::filesystem;
using Corvantis::Core::Analytics;
using Corvantis::Core::AnalyticsCallLog;
using Corvantis::Core::AnalyticsTestAccess;

// The data folder and preferences of AnalyticsFixture, with the default analytics clients (the
// social SDK stays the fixture's initialised fake).
class AnalyticsCallLogTest : public test::AnalyticsFixture {
 protected:
  // Runs after the base fixture's constructor, so the reset replaces the analytics clients which
  // that constructor put in place.
  AnalyticsCallLogTest() { AnalyticsTestAccess::Reset(); }

  [[nodiscard]] fs::path LogPath() const { return dir / AnalyticsCallLog::FILE_NAME; }

  // A line that does not parse fails the test but is left out of the result, so parse never throws
  // here; the indexes of later lines then move down by one.
  std::vector<nlohmann::json> ReadLines() {
    std::vector<nlohmann::json> lines;
    std::istringstream in(test::ReadFileText(LogPath()));
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(nlohmann::json::accept(line)) << line;
      if (nlohmann::json::accept(line)) lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
  }
};

// The eight lines are four from Init (0 to 3), three from completing level 2 (4 to 6) and one from
// the review prompt (7). The earned reward adds none, because its impression goes to the social
// client, which is still the fake.
TEST_F(AnalyticsCallLogTest, DefaultClientsWriteOneJsonObjectPerCall) {
  EXPECT_EQ(AnalyticsCallLog::FilePath(), LogPath().string());
  Analytics::Init();
  // Registered without a callable. The level_end parameters below do not contain it, while the
  // upgrade event at the end of the test does.
  Analytics::RegistParamAction("missing", {});
  // The -1 and the 0 mean "not set", so level_end has neither a fail count nor a level type; the 3
  // arrives as click_count. 1.5 is exact in binary, so the comparison needs no tolerance.
  Analytics::Event_Complete("level", 2, 1, 1.5f, -1, 0, 3);
  Analytics::HandleUserEarnedReward("flag");
  Corvantis::Core::InappReview::Show();

  const std::vector<nlohmann::json> lines = ReadLines();
  ASSERT_EQ(lines.size(), 8u) << test::ReadFileText(LogPath());
  EXPECT_EQ(lines[0], (nlohmann::json{{"client", "product"}, {"call", "SetBuild"},
                                      {"build", "1.4.0"}}));
  EXPECT_EQ(lines[2]["eventId"], "Tutorial:Firstopen:Start");
  EXPECT_EQ(lines[3]["value"], "NEW");
  EXPECT_EQ(lines[4]["status"], "Complete");
  EXPECT_EQ(lines[4]["progression01"], "level_2");
  EXPECT_EQ(lines[4]["score"], 1);
  EXPECT_EQ(lines[5]["name"], "level_end");
  EXPECT_EQ(lines[5]["parameters"],
            nlohmann::json::parse(R"([{"name":"level_name","value":"002"},
                                      {"name":"success","value":"1"},
                                      {"name":"timespent","value":1.5},
                                      {"name":"click_count","value":3}])"));
  EXPECT_EQ(lines[6]["eventId"], "Tutorial:Level02:End");
  EXPECT_EQ(lines[7]["name"], "prompt_ratings");
  EXPECT_EQ(lines[7]["parameters"], nlohmann::json::array());

  // Texts that JSON must escape stay one line and read back as given.
  Analytics::HandleInterstitialLeftApplication("flag \"quoted\"\nnext");
  // A raw line break inside the text would split the record in two, and ReadLines would then fail
  // on the pieces.
  EXPECT_EQ(ReadLines().back()["placement"], "flag \"quoted\"\nnext");

  // A missing action's parameter is written as null.
  Analytics::Event_Upgrade("drill", 1);
  // Index 2 is the first place after the event's own skill_name and skill_level.
  EXPECT_EQ(ReadLines().back()["parameters"][2], (nlohmann::json{{"name", "missing"}, {"value", nullptr}}));
}

TEST_F(AnalyticsCallLogTest, AnUnwritableRecordWarnsOnceAndAnalyticsGoesOn) {
  fs::create_directory(LogPath());  // not a file: every append fails
  Analytics::Init();
  Analytics::Event_Start("level", 1);
  Analytics::EVENT_VisitShop01();
  // Init and both events try to write several records, yet the whole run of failures costs a
  // single warning.
  EXPECT_EQ(log.Count(engine::LogType::Warning, AnalyticsCallLog::FILE_NAME), 1);
  EXPECT_EQ(engine::Preferences::GetInt("Firstopen"), 1) << "the events' own effects still happen";
  EXPECT_TRUE(fs::is_directory(LogPath()));

  // Once writing works again, a later failure is reported again.
  fs::remove(LogPath());
  // The successful append ends the first run of failures, which is why the failure after it warns
  // again and brings the total to 2.
  EXPECT_TRUE(AnalyticsCallLog::Append({{"call", "probe"}}));
  fs::remove(LogPath());
  fs::create_directory(LogPath());
  EXPECT_FALSE(AnalyticsCallLog::Append({{"call", "probe"}}));
  EXPECT_EQ(log.Count(engine::LogType::Warning, AnalyticsCallLog::FILE_NAME), 2);
}

TEST_F(AnalyticsCallLogTest, AFifoInPlaceOfTheRecordIsNeitherWaitedOnNorReplaced) {
  // Opening a FIFO for writing normally blocks until a reader opens it, so an append that waited
  // would hang the test here.
  ASSERT_EQ(::mkfifo(LogPath().c_str(), 0644), 0);
  EXPECT_FALSE(AnalyticsCallLog::Append({{"call", "probe"}}));  // returns at once: no reader
  EXPECT_TRUE(fs::is_fifo(LogPath()));
  EXPECT_EQ(log.Count(engine::LogType::Warning, AnalyticsCallLog::FILE_NAME), 1);
}

TEST(AnalyticsCallLog, NothingIsWrittenWhileTheBuildTurnsRecordingOff) {
  test::LogCapture log;
  test::TempDir assets;
  fs::create_directories(assets / "Corvantis");
  test::WriteFileText(assets / "Corvantis/BuildSetting.json", R"({"_record_calls": false})");
  {
    // The inner scope ends the first world before the setting is rewritten. The second world
    // starts with the new setting and a data folder of its own, so a file found there can only
    // come from the second append.
    test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
    EXPECT_FALSE(AnalyticsCallLog::Append({{"call", "probe"}}));
    EXPECT_FALSE(fs::exists(world.dataDir / AnalyticsCallLog::FILE_NAME));
  }
  test::WriteFileText(assets / "Corvantis/BuildSetting.json", R"({"_record_calls": true})");
  test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
  EXPECT_TRUE(AnalyticsCallLog::Append({{"call", "probe"}}));
  EXPECT_TRUE(fs::exists(world.dataDir / AnalyticsCallLog::FILE_NAME));
}

}  // namespace
