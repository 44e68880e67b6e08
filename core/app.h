// App: the bootstrap behaviour of the first scene. It loads the profile, limits the log in
// release builds, installs the error sender, initialises the outside SDKs, the audio service
// and analytics a frame or two apart, says when it is done (IsInitialized), answers pause and
// resume, and hosts routines for plain classes (App::Coroutine). One per run; it persists.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/system_language.h"
#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Corvantis::Core {

class SlackLogger;

class App : public engine::Behaviour {
 public:
  static constexpr SystemLanguage DEFAULT_LAN = SystemLanguage::English;
  /// The persistent preference that keeps the chosen language as an integer.
  static constexpr std::string_view LANGUAGE_KEY = "sa_l";
  /// A pause longer than this (strictly) counts as a new session on resume.
  static constexpr double SESSION_PAUSE_SECONDS = 5.0;
  /// How long the start routine waits for the backend's dependency check.
  static constexpr float FIREBASE_WAIT_SECONDS = 15.0f;

  /// The cached language; while it is Unknown, the preference "sa_l" (English when absent or not
  /// a defined value, the preference itself left as it is).
  [[nodiscard]] static SystemLanguage Language();
  /// Caches and stores `value` in "sa_l", unless it equals the cached value.
  static void SetLanguage(SystemLanguage value);

  /// True when an instance is registered and its start routine got past the SDKs, the audio
  /// service and analytics. Never turns false again while that instance lives.
  [[nodiscard]] static bool IsInitialized();
  /// Starts `routine` on the registered instance, so it runs as long as App lives. Without one
  /// it logs an error and returns an empty handle (the routine is dropped).
  static engine::RoutineHandle Coroutine(engine::Routine routine);
  /// Stops a routine started by Coroutine; an empty or ended handle is ignored.
  static void CancelCoroutine(engine::RoutineHandle handle);
  /// Activates the registered instance's object and keeps it through scene loads.
  static void RegistDontDestroy();
  /// The registered instance, or nullptr.
  [[nodiscard]] static App* Singleton();
  /// True while the registered instance's error reporter has a report queued or on its way.
  [[nodiscard]] static bool ReportsPending();

  /// The error sender: errors and exceptions go to the crash reporter's log as condition +
  /// stack trace, then to the error reporter (SlackLogger::SendToRemote) if there is one; other
  /// types are ignored. Runs on the main thread (messages logged on other threads are queued
  /// and handled in Update).
  static void LogMessageReceiver(const std::string& condition, const std::string& stackTrace,
                                 engine::LogType type);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 public:
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

 private:
  friend struct AppTestAccess;

  /// Back to the state of a fresh process: no instance, language and SDK flags unset (tests).
  static void ResetState();

  engine::Routine CoStart();
  engine::Routine InitFirebase();
  void InstallErrorSender();
  void UninstallErrorSender();

  static SystemLanguage _language;
  static engine::Ref<App> singleton;
  bool _isInitialized = false;
  static bool _initFB;
  // The error reporter; development builds only, and only on the registered instance.
  std::unique_ptr<SlackLogger> _slack;
  std::chrono::system_clock::time_point _pausedTime{};
  bool _logSubscribed = false;
  // The local clock that pause and resume compare; tests replace it.
  static std::chrono::system_clock::time_point (*_now)();
  engine::RoutineHandle _startRoutine;
};

}  // namespace Corvantis::Core
