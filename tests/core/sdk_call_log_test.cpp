// The recording SDK clients: one JSON line per call, nothing when recording is off, and a file
// that cannot be written costs one logged line while the start-up carries on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_test_access.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"

namespace {

using Corvantis::Core::App;

class SdkCallLogTest : public test::BootstrapTest {
 protected:
  // Runs an App with the recording clients until its start routine has ended. The backend
  // answers from a real worker thread, so the frames give it real time to do so (well within
  // the routine's 15 s of game time).
  void RunStartUp(test::TestWorld& world) {
    App* app = world->CreateGameObject("App")->AddComponent<App>();
    const auto running = [app] {
      return app->IsRoutineRunning(Corvantis::Core::AppTestAccess::StartRoutine(*app));
    };
    for (int frame = 0; frame < 800 && (frame < 12 || running()); ++frame) {
      world.driver->RunFrame();
      if (frame >= 12) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(App::IsInitialized());
    EXPECT_FALSE(app->IsRoutineRunning(Corvantis::Core::AppTestAccess::StartRoutine(*app)));
  }
};

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(test::ReadFileText(file));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST_F(SdkCallLogTest, TheStartUpRecordsEachCallAsOneLine) {
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record ? "recording" : "not recording");
    ResetAll();
    test::TempDir assets;
    test::WriteBuildSetting(assets.Path(), {{"_dev", true}, {"_record_calls", record}});
    test::TestWorld world(1.0 / 60.0, assets.Path());
    test::LogCapture log;
    RunStartUp(world);
    engine::Debug::LogError("a recorded error");
    const std::filesystem::path file = world.dataDir / "sdk-calls.jsonl";
    if (!record) {
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
    const std::vector<nlohmann::json> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 5u) << test::ReadFileText(file);
    const char* expected[][2] = {{"social", "Init"},
                                 {"social", "ActivateApp"},
                                 {"social", "SetAdvertiserTrackingEnabled"},
                                 {"backend", "CheckAndFixDependenciesAsync"},
                                 {"crash", "Log"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]["sdk"], expected[i][0]) << i;
      EXPECT_EQ(lines[i]["call"], expected[i][1]) << i;
    }
    EXPECT_EQ(lines[2]["args"]["enabled"], true);
    EXPECT_EQ(lines[4]["args"]["message"].get<std::string>().rfind("a recorded error", 0), 0u);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  }
}

TEST_F(SdkCallLogTest, AnUnwritableCallLogIsReportedOnceAndTheStartUpGoesOn) {
  test::TempDir assets;
  test::WriteBuildSetting(assets.Path(), {{"_dev", false}});
  test::TestWorld world(1.0 / 60.0, assets.Path());
  std::filesystem::create_directory(world.dataDir / "sdk-calls.jsonl");
  test::LogCapture log;
  RunStartUp(world);
  EXPECT_EQ(log.Count(engine::LogType::Error, "sdk-calls.jsonl"), 1);
  EXPECT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(world.dataDir / "sdk-calls.jsonl"));
}

}  // namespace
