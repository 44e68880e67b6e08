// Test-only access to the analytics facade (a fresh-process reset, a fixed clock) and recording
// fakes of its three clients that write every call, in order, to one shared list.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "core/analytics.h"
#include "core/analytics_call_log.h"
#include "core/sdk/sdks.h"
#include "engine/application.h"
#include "engine/preferences.h"
#include "user_test_access.h"

namespace Corvantis::Core {

// Puts the static analytics facade into a known state and records what reaches its clients as one
// ordered list of strings. The fixture owns that list and hands each fake a reference to it, so
// the order is kept across product, backend and social calls; Take returns what has gathered and
// empties the list. Setup points the engine at the test's own application info and preferences,
// resets the profile and the facade, then installs the clients. Restart saves to disk, drops the
// memory and repeats the later part of that setup on the same folder.
struct AnalyticsTestAccess {
  static void Reset() {
    Analytics::ResetState();
    AnalyticsCallLog::ResetState();
  }
  static void SetNow(std::function<std::chrono::system_clock::time_point()> now) {
    Analytics::SetNowFunction(std::move(now));
  }
  static ProductAnalyticsClient::AdError ErrorKind(int code) {
    return Analytics::getLatestAdError(code);
  }
};

}  // namespace Corvantis::Core

namespace test {

/// Every call of the three fakes, in order, as "<client>: <call> <arguments>".
using CallList = std::vector<std::string>;

class FakeProductClient final : public Corvantis::Core::ProductAnalyticsClient {
 public:
  // Keeps a reference, not a copy, so the list must outlive the fake.
  explicit FakeProductClient(CallList& calls) : _calls(calls) {}

  void SetBuild(std::string_view build) override { Add(fmt::format("SetBuild {}", build)); }
  void Initialize() override { Add("Initialize"); }
  // Absent parts leave no trace in the line: with p1 "A", an empty p2 and a score of 0 it ends in
  // " A score=0". The zero is written because the test is whether the optional holds a value.
  void AddProgressionEvent(ProgressionStatus status, std::string_view p1, std::string_view p2,
                           std::optional<int> score) override {
    std::string call = fmt::format("Progression {} {}", ToString(status), p1);
    if (!p2.empty()) call += fmt::format(" {}", p2);
    if (score) call += fmt::format(" score={}", *score);
    Add(call);
  }
  void AddDesignEvent(std::string_view id) override { Add(fmt::format("Design {}", id)); }
  void AddResourceEvent(ResourceFlowType flow, std::string_view currency, int amount,
                        std::string_view itemType, std::string_view itemId) override {
    Add(fmt::format("Resource {} {} {} {} {}", ToString(flow), currency, amount, itemType, itemId));
  }
  // The brackets keep an empty placement visible as "[]". Error and duration are appended in that
  // order when set, so a duration of 0 still adds " 0ms".
  void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                  std::string_view placement, std::optional<AdError> error,
                  std::optional<std::int64_t> durationMs) override {
    std::string call = fmt::format("Ad {} {} {} [{}]", ToString(action), ToString(type), sdkName,
                                   placement);
    if (error) call += fmt::format(" {}", ToString(*error));
    if (durationMs) call += fmt::format(" {}ms", *durationMs);
    Add(call);
  }
  void SetCustomDimension01(std::string_view value) override {
    Add(fmt::format("Dimension01 {}", value));
  }
  void StartTimer(std::string_view key) override { Add(fmt::format("StartTimer {}", key)); }
  void PauseTimer(std::string_view key) override { Add(fmt::format("PauseTimer {}", key)); }
  void ResumeTimer(std::string_view key) override { Add(fmt::format("ResumeTimer {}", key)); }
  // Returns timerMs whatever the key, and does not check that the timer was started.
  std::int64_t StopTimer(std::string_view key) override {
    Add(fmt::format("StopTimer {}", key));
    return timerMs;
  }

  // Public so that a test can choose the duration the next StopTimer reports.
  std::int64_t timerMs = 1234;

 private:
  void Add(std::string call) { _calls.push_back("product: " + std::move(call)); }
  CallList& _calls;
};

class FakeBackendClient final : public Corvantis::Core::BackendAnalyticsClient {
 public:
  struct Event {
    std::string name;
    std::vector<Corvantis::Core::AnalyticsParameter> parameters;
  };

  explicit FakeBackendClient(CallList& calls) : _calls(calls) {}

  void LogEvent(std::string_view name,
                std::span<const Corvantis::Core::AnalyticsParameter> parameters) override {
    // The view and the span own nothing, so name and parameters are copied here to be read after
    // the call. The shared list gets the name alone; parameters have to be checked through events.
    events.push_back({std::string(name), {parameters.begin(), parameters.end()}});
    _calls.push_back(fmt::format("backend: {}", name));
  }
  void SetUserProperty(std::string_view name, std::string_view value) override {
    _calls.push_back(fmt::format("backend: SetUserProperty {}={}", name, value));
  }

  // Take does not clear this, so indexes count from the creation of the fake.
  std::vector<Event> events;

 private:
  CallList& _calls;
};

class FakeSocialClient final : public Corvantis::Core::SocialPlatform {
 public:
  explicit FakeSocialClient(CallList& calls) : _calls(calls) {}

  [[nodiscard]] bool IsInitialized() const override { return initialized; }
  // The flag is set before the completion runs, so a completion that asks IsInitialized sees true.
  // Init itself adds nothing to the call list.
  void Init(std::function<void()> onInitComplete) override {
    initialized = true;
    if (onInitComplete) onInitComplete();
  }
  void ActivateApp() override { _calls.push_back("social: ActivateApp"); }
  void SetAdvertiserTrackingEnabled(bool enabled) override {
    _calls.push_back(fmt::format("social: SetAdvertiserTrackingEnabled {}", enabled));
  }
  void LogAppEvent(std::string_view name) override {
    _calls.push_back(fmt::format("social: {}", name));
  }

  // Starts as true, so a test of the uninitialised path has to clear it first.
  bool initialized = true;

 private:
  CallList& _calls;
};

/// A data folder and preference file of its own, the profile and the facade reset around each
/// test, the three fakes installed, and the log captured.
class AnalyticsFixture : public ::testing::Test {
 protected:
  AnalyticsFixture() {
    info.persistentDataPath = dir.Path();
    info.version = "1.4.0";
    engine::Application::SetCurrent(&info);
    OpenPreferences();
    Corvantis::Core::UserTestAccess::Reset();
    Corvantis::Core::AnalyticsTestAccess::Reset();
    Corvantis::Core::Analytics::SetProductAnalyticsClient(product);
    Corvantis::Core::Analytics::SetBackendAnalyticsClient(backend);
    Corvantis::Core::Sdks::SetSocial(social);
  }
  // The body runs before the members are destroyed, so the global pointers to info and preferences
  // are cleared while both objects still exist.
  ~AnalyticsFixture() override {
    Corvantis::Core::AnalyticsTestAccess::Reset();
    Corvantis::Core::Sdks::ResetToDefaults();
    Corvantis::Core::UserTestAccess::Reset();
    engine::Preferences::SetCurrent(nullptr);
    engine::Application::SetCurrent(nullptr);
  }

  /// A restart as far as analytics can tell: preferences written and read back from the file,
  /// the profile saved and reloaded, the facade's memory cleared, the clients kept.
  void Restart() {
    // A failed assertion returns from Restart but not from the calling test, which carries on.
    ASSERT_TRUE(preferences->Save());
    ASSERT_TRUE(Corvantis::Core::User::Save());
    // Unset before the store is destroyed, so the global pointer never refers to a dead object.
    engine::Preferences::SetCurrent(nullptr);
    preferences.reset();
    OpenPreferences();
    Corvantis::Core::UserTestAccess::Reset();
    Corvantis::Core::AnalyticsTestAccess::Reset();
    // Social is not installed again, because Restart leaves Sdks as it is.
    Corvantis::Core::Analytics::SetProductAnalyticsClient(product);
    Corvantis::Core::Analytics::SetBackendAnalyticsClient(backend);
  }

  void OpenPreferences() {
    preferences = std::make_unique<engine::PreferenceStore>(dir / "prefs.json");
    engine::Preferences::SetCurrent(preferences.get());
  }

  /// The calls made since the last Take, and forgets them.
  CallList Take() {
    CallList taken = std::move(calls);
    // A moved-from vector has an unspecified content, so the clear is what guarantees an empty
    // list.
    calls.clear();
    return taken;
  }

  test::TempDir dir;
  engine::ApplicationInfo info;
  test::LogCapture log;
  std::unique_ptr<engine::PreferenceStore> preferences;
  // Must stay above the three fakes: their initialisers bind a reference to it.
  CallList calls;
  std::shared_ptr<FakeProductClient> product = std::make_shared<FakeProductClient>(calls);
  std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>(calls);
  std::shared_ptr<FakeSocialClient> social = std::make_shared<FakeSocialClient>(calls);
};

}  // namespace test
