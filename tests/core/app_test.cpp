// App: the start routine's order and frame waits, the session rule on resume, the language
// preference, the error sender in release and development builds, one registered instance,
// and the backend's dependency check answering late or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_test_access.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "core/audio/audio_manager.h"
#include "core/user.h"
#include "engine/preferences.h"
#include "engine/world.h"

namespace {

using Corvantis::Core::App;
using Corvantis::Core::AppTestAccess;
using Corvantis::Core::DependencyStatus;
using Corvantis::Core::Sdks;
using Corvantis::Core::SystemLanguage;

// A world whose assets hold a BuildSetting with the given development flag, and the three
// outside SDKs faked.
class AppTest : public test::BootstrapTest {
 protected:
  // Installs whatever fakes the members hold at this moment, so a test that wants new ones must
  // replace them before calling Open. The setting file is written before the world that uses the
  // folder exists.
  void Open(bool isDev) {
    test::WriteBuildSetting(assets.Path(), {{"_dev", isDev}});
    // The step of 1/60 s lets tests turn time into frames: 15 s is 900 frames.
    world.emplace(1.0 / 60.0, assets.Path());
    Sdks::SetSocial(social);
    Sdks::SetBackend(backend);
    Sdks::SetCrash(crash);
  }
  // The effects of registration, such as the reporter and the log subscription, can be checked as
  // soon as this returns, before a frame has run.
  App* CreateApp(const char* name = "App") {
    return (*world)->CreateGameObject(name)->AddComponent<App>();
  }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) world->driver->RunFrame();
  }

  test::TempDir assets;
  // Optional so that a test can end the world early with reset and open another. It is declared
  // after assets, so it is destroyed while the folder still exists.
  std::optional<test::TestWorld> world;
  std::shared_ptr<test::FakeSocial> social = std::make_shared<test::FakeSocial>();
  std::shared_ptr<test::FakeBackend> backend = std::make_shared<test::FakeBackend>();
  std::shared_ptr<test::FakeCrash> crash = std::make_shared<test::FakeCrash>();
};

// Looks for the effect of each step after every frame and compares the first frame that shows it
// with the expected one: 2, 3, 5, 7, 9 and 11.
TEST_F(AppTest, StartsTheSdksAudioAndAnalyticsInOrderAFrameOrTwoApart) {
  Open(true);
  App* app = CreateApp();
  struct First {
    const char* what;
    std::uint64_t expected;
    // Zero means not seen yet, which works because the loop numbers its frames from 1.
    std::uint64_t seen = 0;
  };
  First socialInit{"social Init", 2}, audio{"audio service", 3}, tracking{"advertiser tracking", 5},
      analytics{"analytics", 7}, initialized{"IsInitialized", 9}, dependencies{"dependency check", 11};
  for (std::uint64_t frame = 1; frame <= 11; ++frame) {
    world->driver->RunFrame();
    // The conditions stay true once met, so without the check for 0 a step would end up with the
    // last frame, 11, instead of its first.
    auto mark = [frame](First& f, bool now) {
      if (now && f.seen == 0) f.seen = frame;
    };
    mark(socialInit, social->Count("Init") == 1);
    mark(audio, (*world)->FindObjectOfType<Corvantis::Core::Audio::AudioManager>(true) != nullptr);
    mark(tracking, social->Count("Tracking on") == 1);
    // No fake stands in for analytics here, so its start is noticed by a preference key that
    // appears.
    mark(analytics, engine::Preferences::HasKey("C_V"));
    mark(initialized, App::IsInitialized());
    mark(dependencies, backend->checks == 1);
    if (frame == 1) {
      EXPECT_TRUE((*world)->IsPersistent(app->GetGameObject()));
    }
  }
  for (const First* f : {&socialInit, &audio, &tracking, &analytics, &initialized, &dependencies}) {
    EXPECT_EQ(f->seen, f->expected) << f->what;
  }
  // The social SDK was not initialised yet: its completion sent the activate-app event.
  ASSERT_EQ(social->calls.size(), 3u);
  // The fake runs the completion inside Init, so the activation follows directly at index 1 and
  // carries the same frame, 2. Index 0 is Init and index 2 the tracking call.
  EXPECT_EQ(social->calls[1].name, "ActivateApp");
  EXPECT_EQ(social->calls[1].frame, 2u);

  // The check answers: the routine ends a frame later.
  backend->pending(DependencyStatus::Available);
  RunFrames(1);
  EXPECT_TRUE(app->IsRoutineRunning(AppTestAccess::StartRoutine(*app)));
  RunFrames(1);
  EXPECT_FALSE(app->IsRoutineRunning(AppTestAccess::StartRoutine(*app)));
  EXPECT_TRUE(crash->lines.empty());

  // The social SDK is set up once per process: a later App leaves it alone.
  world.reset();
  // There is no ResetAll in between, so the static state of App and the same social fake carry
  // over as they would within one process.
  Open(true);
  CreateApp();
  // One frame more than the 11 the whole sequence needs, so a second Init would have had time to
  // show.
  RunFrames(12);
  // The counts span both worlds: Init and ActivateApp stay at 1 from the first App, while tracking
  // is switched on by both and reaches 2.
  EXPECT_EQ(social->Count("Init"), 1);
  EXPECT_EQ(social->Count("ActivateApp"), 1);
  EXPECT_EQ(social->Count("Tracking on"), 2);
}

// Global because SetNow takes a plain function pointer, which cannot carry captured state.
std::chrono::system_clock::time_point g_now{};
std::chrono::system_clock::time_point FakeNow() { return g_now; }

TEST_F(AppTest, ResumeAfterMoreThanFiveSecondsActivatesTheAppOnceInitialised) {
  struct Case {
    double pausedSeconds;
    bool appInitialized;
    bool sdkInitialized;
    int activations;
  };
  // The limit is strict: exactly 5.0 s does not activate, 5.001 s does. A pause of 300 s still
  // does nothing if either the App or the SDK is not initialised.
  const Case cases[] = {
      {5.0, true, true, 0},    {5.001, true, true, 1}, {300.0, false, true, 0},
      {300.0, true, false, 0}, {1.0, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pausedSeconds << " s, App " << c.appInitialized
                                    << ", SDK " << c.sdkInitialized);
    ResetAll();
    // A new fake per case, since calls left from the previous case would be counted again.
    social = std::make_shared<test::FakeSocial>();
    Open(true);
    social->initialized = c.sdkInitialized;
    AppTestAccess::SetNow(&FakeNow);
    App* app = CreateApp();
    // No frame runs in this test, so the start routine cannot get far enough to set the flag and
    // it is set by hand.
    AppTestAccess::SetInitialized(*app, c.appInitialized);
    g_now = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
    (*world)->SetApplicationPaused(true);
    // The clock moves only between pause and resume, so the gap App sees is pausedSeconds, cut to
    // whole clock ticks.
    g_now += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(c.pausedSeconds));
    (*world)->SetApplicationPaused(false);
    EXPECT_EQ(social->Count("ActivateApp"), c.activations);
    world.reset();
  }
}

TEST_F(AppTest, PauseAndQuitSaveAChangedProfile) {
  Open(true);
  CreateApp();
  const std::filesystem::path profile = world->dataDir / "VQBzAGUAcgBEAGEAdABhAA==";
  Corvantis::Core::User::SetCoin(1234);
  ASSERT_TRUE(Corvantis::Core::UserTestAccess::IsDirty());
  (*world)->SetApplicationPaused(true);
  EXPECT_FALSE(Corvantis::Core::UserTestAccess::IsDirty());
  EXPECT_NE(test::ReadFileText(profile).size(), 0u);

  // A value other than 1234 makes the profile dirty again and lets the file differ from the one
  // the pause wrote.
  Corvantis::Core::User::SetCoin(77);
  // Read before the teardown, so the comparison below shows that quitting wrote the file, not the
  // earlier pause.
  const std::string before = test::ReadFileText(profile);
  world.reset();  // the world's teardown quits the application
  EXPECT_FALSE(Corvantis::Core::UserTestAccess::IsDirty());
  EXPECT_NE(test::ReadFileText(profile), before);
}

TEST_F(AppTest, LanguageComesFromTheStoredPreferenceOrEnglish) {
  struct Case {
    std::optional<int> stored;
    SystemLanguage expected;
  };
  // Zero is a valid stored value and not a missing one. Values outside the known languages, here
  // 99 and -1, fall back to English, while 42 is in range and comes back as Unknown.
  const Case cases[] = {{std::nullopt, SystemLanguage::English},
                        {23, SystemLanguage::Korean},
                        {0, SystemLanguage::Afrikaans},
                        {99, SystemLanguage::English},
                        {-1, SystemLanguage::English},
                        {42, SystemLanguage::Unknown}};
  for (const Case& c : cases) {
    // A missing preference is traced as -100, a number no case stores.
    SCOPED_TRACE(c.stored.value_or(-100));
    ResetAll();
    Open(true);
    // Must come before the first Language call, because App keeps the language in memory
    // afterwards; ResetAll clears it between cases.
    if (c.stored) engine::Preferences::SetInt("sa_l", *c.stored);
    EXPECT_EQ(App::Language(), c.expected);
    // Reading never rewrites the preference.
    EXPECT_EQ(engine::Preferences::HasKey("sa_l"), c.stored.has_value());
    if (c.stored) {
      EXPECT_EQ(engine::Preferences::GetInt("sa_l"), *c.stored);
    }
    world.reset();
  }
}

TEST_F(AppTest, SettingTheLanguageWritesOnlyAChange) {
  Open(true);
  ASSERT_EQ(App::Language(), SystemLanguage::English);
  App::SetLanguage(SystemLanguage::English);
  EXPECT_FALSE(engine::Preferences::HasKey("sa_l"));
  App::SetLanguage(SystemLanguage::Korean);
  EXPECT_EQ(engine::Preferences::GetInt("sa_l"), 23);
  // Changes the preference behind App's back. The next SetLanguage compares with the language in
  // memory, still Korean, so it writes nothing and the 5 remains.
  engine::Preferences::SetInt("sa_l", 5);
  App::SetLanguage(SystemLanguage::Korean);
  EXPECT_EQ(engine::Preferences::GetInt("sa_l"), 5);
  EXPECT_EQ(App::Language(), SystemLanguage::Korean);
}

TEST_F(AppTest, OnlyErrorsAndExceptionsReachTheCrashLogInEitherBuild) {
  for (const bool isDev : {false, true}) {
    SCOPED_TRACE(isDev ? "development" : "release");
    ResetAll();
    crash = std::make_shared<test::FakeCrash>();
    Open(isDev);
    App* app = CreateApp();
    // Only a development build has a reporter; it decides whether to report at its first
    // report, which only an error or an exception makes.
    Corvantis::Core::SlackLogger* reporter = AppTestAccess::Reporter(*app);
    EXPECT_EQ(reporter != nullptr, isDev);
    // Created after the App, so its entries begin with the lines logged below and the indexes used
    // later hold.
    test::LogCapture log;
    EXPECT_EQ(engine::Debug::FilterLogType(), isDev ? engine::LogType::Log : engine::LogType::Error);
    engine::Debug::Log("plain line");
    engine::Debug::LogWarning("a warning");
    if (reporter != nullptr) {
      // Enabled is an optional that stays empty until the reporter has made its decision, so plain
      // lines and warnings must not have triggered it.
      EXPECT_FALSE(reporter->Enabled().has_value());
    }
    engine::Debug::LogError("an error");
    if (reporter != nullptr) {
      EXPECT_TRUE(reporter->Enabled().has_value());
    }
    engine::Debug::LogException(std::runtime_error("boom"));
    // The release filter is Error, so the warning is dropped before the capture sees it.
    EXPECT_EQ(log.Count(engine::LogType::Warning), isDev ? 1 : 0);
    ASSERT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 2);
    ASSERT_EQ(crash->lines.size(), 2u);
    const auto& entries = log.Entries();
    // In a development build entries 0 and 1 are the plain line and the warning, so the errors
    // start at 2. In release those two are filtered out and the errors start at 0.
    const std::size_t first = isDev ? 2 : 0;
    for (std::size_t i = 0; i < 2; ++i) {
      // The crash line is the message with the stack trace joined directly to it, with no
      // separator.
      EXPECT_EQ(crash->lines[i], entries[first + i].condition + entries[first + i].stackTrace);
      EXPECT_FALSE(entries[first + i].stackTrace.empty());
    }
    world.reset();
  }
}

TEST_F(AppTest, ASecondAppGivesWayAndLeavesNoHandlerBehind) {
  Open(true);
  // Taken before any App exists, as the baseline for the handler counts below: one more with a
  // registered App, the same again once it is destroyed.
  const std::size_t handlersBefore = engine::Debug::LogMessageReceived().Count();
  App* first = CreateApp("First");
  App* secondApp = CreateApp("Second");
  EXPECT_NE(AppTestAccess::Reporter(*first), nullptr);
  EXPECT_EQ(AppTestAccess::Reporter(*secondApp), nullptr);
  EXPECT_FALSE(AppTestAccess::IsLogSubscribed(*secondApp));
  // The Ref reads as null once the object is destroyed, whereas secondApp would dangle after the
  // next frame.
  engine::Ref<engine::GameObject> second = secondApp->GetGameObject();
  RunFrames(1);
  EXPECT_EQ(second.Get(), nullptr);
  EXPECT_EQ(App::Singleton(), first);
  EXPECT_EQ(engine::Debug::LogMessageReceived().Count(), handlersBefore + 1);
  {
    test::LogCapture log;
    engine::Debug::LogError("once");
  }
  // Two Apps were created but the error arrives once, so the second did not forward it as well.
  EXPECT_EQ(crash->lines.size(), 1u);

  (*world)->Destroy(first->GetGameObject());
  RunFrames(1);
  EXPECT_EQ(App::Singleton(), nullptr);
  EXPECT_FALSE(App::IsInitialized());
  EXPECT_EQ(engine::Debug::LogMessageReceived().Count(), handlersBefore);
  {
    test::LogCapture log;
    engine::Debug::LogError("nobody listens");
  }
  // Still the one line from before: with no App left, the new error goes nowhere.
  EXPECT_EQ(crash->lines.size(), 1u);
}

// The check answers from a worker thread: before the 15 s are up, or after the start routine
// gave up waiting. Either way a failure reaches the crash log on the main thread.
TEST_F(AppTest, TheDependencyCheckFailingOrAnsweringLateReachesTheCrashLog) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "after the time-out" : "while waited for");
    ResetAll();
    backend = std::make_shared<test::FakeBackend>();
    crash = std::make_shared<test::FakeCrash>();
    Open(false);
    App* app = CreateApp();
    test::LogCapture log;
    // The dependency check starts on frame 11, so this stops just as it has been asked and is
    // unanswered.
    RunFrames(11);
    ASSERT_EQ(backend->checks, 1);
    const engine::RoutineHandle start = AppTestAccess::StartRoutine(*app);
    if (late) {
      // 15 s at 60 frames a second, the check's own frame counted.
      RunFrames(15 * 60 - 6);
      EXPECT_TRUE(app->IsRoutineRunning(start));
      RunFrames(10);
      EXPECT_FALSE(app->IsRoutineRunning(start));
      // Giving up is not an error in itself; a line appears only when the failure is answered.
      EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    }
    // The completion is copied into the thread, which calls it as an SDK thread would.
    std::thread worker([callback = backend->pending] {
      callback(DependencyStatus::UnavailableMissing);
    });
    // Joined first, so the callback has finished and the empty crash log below shows that it did
    // not report from the worker.
    worker.join();
    EXPECT_TRUE(crash->lines.empty()) << "handled off the main thread";
    // The frames let the main thread pick up the answer, both while the routine waits and after it
    // has given up.
    RunFrames(2);
    ASSERT_EQ(crash->lines.size(), 1u);
    // A search limited to position 0 is a prefix test, since the line may go on after the status.
    EXPECT_EQ(crash->lines[0].rfind("Could not resolve all Firebase dependencies UnavailableMissing", 0), 0u)
        << crash->lines[0];
    EXPECT_FALSE(app->IsRoutineRunning(start));
    // A failed check does not undo initialisation, which was reached before the check began.
    EXPECT_TRUE(App::IsInitialized());
    world.reset();
  }
}

TEST_F(AppTest, CoroutineRunsOnTheRegisteredAppAndNeedsOne) {
  Open(true);
  test::LogCapture log;
  // The counter comes in as a parameter, so the pointer is kept in the coroutine's own frame and
  // does not depend on the lambda object.
  auto counting = [](int* count) -> engine::Routine {
    for (;;) {
      ++*count;
      co_await engine::NextFrame{};
    }
  };
  int ticks = 0;
  // With no App registered the call returns an empty handle and logs an error, and the body never
  // runs, so ticks stays 0.
  EXPECT_TRUE(App::Coroutine(counting(&ticks)).IsNone());
  EXPECT_EQ(log.Count(engine::LogType::Error, "Corvantis.Core.App.Coroutine"), 1);
  EXPECT_EQ(ticks, 0);

  CreateApp();
  const engine::RoutineHandle handle = App::Coroutine(counting(&ticks));
  ASSERT_FALSE(handle.IsNone());
  RunFrames(2);
  // One step when the routine starts plus one on each of the two frames.
  EXPECT_EQ(ticks, 3);
  App::CancelCoroutine(handle);
  RunFrames(2);
  // Unchanged after two more frames, so the cancelled routine was not resumed.
  EXPECT_EQ(ticks, 3);
}

}  // namespace
