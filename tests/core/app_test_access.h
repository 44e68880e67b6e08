// Test-only access to the bootstrap: a fresh-process reset of App, Loader, BuildSetting and the
// SDK clients, a settable local clock, and fakes of the three outside SDKs that remember what
// they were asked on which frame.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/temp_dir.h"
#include "core/app.h"
#include "core/build_setting.h"
#include "core/loader.h"
#include "core/sdk/sdks.h"
#include "core/slack_logger.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "user_test_access.h"

namespace Corvantis::Core {

struct AppTestAccess {
  static void Reset() { App::ResetState(); }
  static void SetNow(std::chrono::system_clock::time_point (*now)()) { App::_now = now; }
  static void SetInitialized(App& app, bool value) { app._isInitialized = value; }
  static engine::RoutineHandle StartRoutine(const App& app) { return app._startRoutine; }
  static bool IsLogSubscribed(const App& app) { return app._logSubscribed; }
  static SlackLogger* Reporter(const App& app) { return app._slack.get(); }
};

struct LoaderTestAccess {
  static void Reset() { Loader::ResetState(); }
};

}  // namespace Corvantis::Core

namespace Corvantis::BuildTools {

struct BuildSettingTestAccess {
  static void Reset() { BuildSetting::ResetCache(); }
};

}  // namespace Corvantis::BuildTools

namespace test {

struct FakeSocial final : Corvantis::Core::SocialPlatform {
  struct Call {
    std::string name;
    std::uint64_t frame;
  };
  std::vector<Call> calls;
  bool initialized = false;

  [[nodiscard]] bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> onInitComplete) override {
    calls.push_back({"Init", engine::Time::FrameCount()});
    initialized = true;
    onInitComplete();
  }
  void ActivateApp() override { calls.push_back({"ActivateApp", engine::Time::FrameCount()}); }
  void SetAdvertiserTrackingEnabled(bool enabled) override {
    calls.push_back({enabled ? "Tracking on" : "Tracking off", engine::Time::FrameCount()});
  }
  void LogAppEvent(std::string_view) override {}
  [[nodiscard]] int Count(std::string_view name) const {
    int n = 0;
    for (const Call& c : calls) n += c.name == name ? 1 : 0;
    return n;
  }
};

/// Keeps the completion for the test to call, from whichever thread it likes.
struct FakeBackend final : Corvantis::Core::MobileBackend {
  std::function<void(Corvantis::Core::DependencyStatus)> pending;
  int checks = 0;
  std::uint64_t frame = 0;
  void CheckAndFixDependenciesAsync(
      std::function<void(Corvantis::Core::DependencyStatus)> onComplete) override {
    ++checks;
    frame = engine::Time::FrameCount();
    pending = std::move(onComplete);
  }
};

struct FakeCrash final : Corvantis::Core::CrashReporter {
  std::vector<std::string> lines;
  void Log(std::string_view message) override { lines.emplace_back(message); }
};

/// Writes assets/Corvantis/BuildSetting.json.
inline void WriteBuildSetting(const std::filesystem::path& assets, const nlohmann::json& data) {
  std::filesystem::create_directories(assets / "Corvantis");
  WriteFileText(assets / "Corvantis" / "BuildSetting.json", data.dump());
}

/// Every test starts as a fresh process would, and leaves the log as it found it.
class BootstrapTest : public testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }

  static void ResetAll() {
    Corvantis::Core::AppTestAccess::Reset();
    Corvantis::Core::LoaderTestAccess::Reset();
    Corvantis::BuildTools::BuildSettingTestAccess::Reset();
    Corvantis::Core::UserTestAccess::Reset();
    Corvantis::Core::Sdks::ResetToDefaults();
    engine::Debug::SetFilterLogType(engine::LogType::Log);
  }
};

}  // namespace test
