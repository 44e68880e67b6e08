// The log reaches App through one free handler: on the main thread it calls the receiver at
// once; on any other thread it queues errors and exceptions for the next Update, so the crash
// reporter and the error reporter are only ever used from the main thread.
#include "core/app.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "core/analytics.h"
#include "core/audio/audio_manager.h"
#include "core/build_setting.h"
#include "core/sdk/sdks.h"
#include "core/slack_logger.h"
#include "core/user.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/preferences.h"
#include "engine/world.h"

namespace Corvantis::Core {

App::App() = default;
App::~App() = default;

SystemLanguage App::_language = SystemLanguage::Unknown;
engine::Ref<App> App::singleton;
bool App::_initFB = false;
std::chrono::system_clock::time_point (*App::_now)() = &std::chrono::system_clock::now;

namespace {

struct QueuedMessage {
  std::string condition;
  std::string stackTrace;
  engine::LogType type;
};

// Messages from other threads wait here for the main thread; beyond the cap they are counted
// and dropped, so a worker that floods the log cannot grow memory without bound.
constexpr std::size_t QUEUE_CAPACITY = 256;

struct LogRelay {
  std::mutex mutex;
  std::deque<QueuedMessage> queue;
  std::size_t dropped = 0;
  // Set with the queue, read each frame without the lock: an idle frame costs one load.
  std::atomic<bool> hasWork{false};
  std::atomic<std::thread::id> mainThread{};
};

LogRelay& Relay() {
  static auto* relay = new LogRelay;  // outlives static destruction: workers may still log
  return *relay;
}

bool Handled(engine::LogType type) {
  return type == engine::LogType::Error || type == engine::LogType::Exception;
}

void OnEngineLog(const std::string& condition, const std::string& stackTrace,
                 engine::LogType type) {
  if (!Handled(type)) return;
  LogRelay& relay = Relay();
  if (std::this_thread::get_id() == relay.mainThread.load()) {
    App::LogMessageReceiver(condition, stackTrace, type);
    return;
  }
  std::lock_guard lock(relay.mutex);
  relay.hasWork = true;
  if (relay.queue.size() >= QUEUE_CAPACITY) {
    ++relay.dropped;
    return;
  }
  relay.queue.push_back({condition, stackTrace, type});
}

// Handles what other threads logged since the last call.
void DrainQueuedMessages() {
  LogRelay& relay = Relay();
  if (!relay.hasWork.load()) return;
  std::deque<QueuedMessage> pending;
  std::size_t dropped = 0;
  {
    std::lock_guard lock(relay.mutex);
    relay.hasWork = false;
    pending.swap(relay.queue);
    dropped = std::exchange(relay.dropped, 0);
  }
  for (const QueuedMessage& message : pending) {
    App::LogMessageReceiver(message.condition, message.stackTrace, message.type);
  }
  if (dropped > 0) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Core.App.LogMessageReceiver] 다른 스레드의 오류 {}개를 처리하지 못했습니다.",
        dropped);
  }
}

}  // namespace

void App::ResetState() {
  if (App* app = singleton.Get()) app->UninstallErrorSender();
  singleton = nullptr;
  _language = SystemLanguage::Unknown;
  _initFB = false;
  _now = &std::chrono::system_clock::now;
  std::lock_guard lock(Relay().mutex);
  Relay().queue.clear();
  Relay().dropped = 0;
  Relay().hasWork = false;
}

SystemLanguage App::Language() {
  if (_language == SystemLanguage::Unknown) {
    const int stored = engine::Preferences::GetInt(LANGUAGE_KEY, static_cast<int>(DEFAULT_LAN));
    _language = IsDefinedSystemLanguage(stored) ? static_cast<SystemLanguage>(stored) : DEFAULT_LAN;
  }
  return _language;
}

void App::SetLanguage(SystemLanguage value) {
  if (value == _language) return;
  _language = value;
  engine::Preferences::SetInt(LANGUAGE_KEY, static_cast<int>(value));
}

App* App::Singleton() { return singleton.Get(); }

bool App::ReportsPending() {
  const App* app = singleton.Get();
  return app != nullptr && app->_slack != nullptr && app->_slack->Busy();
}

bool App::IsInitialized() {
  const App* app = singleton.Get();
  return app != nullptr && app->_isInitialized;
}

engine::RoutineHandle App::Coroutine(engine::Routine routine) {
  App* app = singleton.Get();
  if (app == nullptr) {
    engine::Debug::LogError("[Corvantis.Core.App.Coroutine] App 이 없어 루틴을 시작할 수 없습니다.");
    return {};
  }
  return app->StartCoroutine(std::move(routine));
}

void App::CancelCoroutine(engine::RoutineHandle handle) {
  if (App* app = singleton.Get()) app->StopCoroutine(handle);
}

void App::RegistDontDestroy() {
  App* app = singleton.Get();
  if (app == nullptr) return;
  engine::GameObject* object = app->GetGameObject();
  object->SetActive(true);
  // Only a root object can persist on its own: the whole tree goes with it.
  engine::Transform* root = object->GetTransform();
  while (root->Parent() != nullptr) root = root->Parent();
  app->GetWorld().SetPersistent(root->GetGameObject());
}

void App::LogMessageReceiver(const std::string& condition, const std::string& stackTrace,
                             engine::LogType type) {
  if (!Handled(type)) return;
  Sdks::Crash().Log(condition + stackTrace);
  if (App* app = singleton.Get(); app != nullptr && app->_slack != nullptr) {
    app->_slack->SendToRemote(condition, stackTrace);
  }
}

void App::Awake() {
  User::Init();
  if (!BuildTools::BuildSetting::IS_DEV()) {
    engine::Debug::SetFilterLogType(engine::LogType::Error);
  }
  _isInitialized = false;
  engine::Application::SetTargetFrameRate(60);
  App* registered = singleton.Get();
  if (registered == nullptr) {
    singleton = this;
  } else if (registered != this) {
    // A later scene's App gives way to the first one, and leaves nothing subscribed behind.
    GetWorld().Destroy(GetGameObject());
    return;
  }
  InstallErrorSender();
}

void App::InstallErrorSender() {
  if (_logSubscribed) return;
  if (BuildTools::BuildSetting::IS_DEV()) {
    _slack = std::make_unique<SlackLogger>();
    _slack->SetupAdditionalData("Device Name", engine::SystemInfo::DeviceName());
    _slack->SetupAdditionalData("Device Model", engine::SystemInfo::DeviceModel());
    _slack->SetupAdditionalData("Operating System", engine::SystemInfo::OperatingSystem());
  }
  Relay().mainThread = std::this_thread::get_id();
  engine::Debug::LogMessageReceived().Add(&OnEngineLog);
  _logSubscribed = true;
}

void App::UninstallErrorSender() {
  if (!_logSubscribed) return;
  engine::Debug::LogMessageReceived().Remove(&OnEngineLog);
  _logSubscribed = false;
  _slack.reset();
}

void App::Start() {
  if (singleton.Get() != this) return;
  _startRoutine = StartCoroutine(CoStart());
}

void App::Update() {
  if (_logSubscribed) DrainQueuedMessages();
}

void App::OnDestroy() {
  if (!_logSubscribed) return;
  DrainQueuedMessages();
  UninstallErrorSender();
}

engine::Routine App::CoStart() {
  RegistDontDestroy();
  co_await engine::NextFrame{};

  if (!_initFB) {
    SocialPlatform& social = Sdks::Social();
    if (social.IsInitialized()) {
      social.ActivateApp();
    } else {
      social.Init([] { Sdks::Social().ActivateApp(); });
    }
    _initFB = true;
  }
  co_await engine::NextFrame{};

  Audio::AudioManager::Init(64, 64, 32);
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};

  Sdks::Social().SetAdvertiserTrackingEnabled(true);
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};

  Analytics::Init();
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};

  _isInitialized = true;
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};

  co_await InitFirebase();
}

engine::Routine App::InitFirebase() {
  // Shared with the completion, which may come from another thread after this routine ended.
  struct Check {
    std::atomic<bool> waiting{true};
    std::atomic<bool> initialized{false};
  };
  auto check = std::make_shared<Check>();
  float timer = FIREBASE_WAIT_SECONDS;
  Sdks::Backend().CheckAndFixDependenciesAsync([check](DependencyStatus status) {
    if (status != DependencyStatus::Available) {
      engine::Debug::LogErrorFormat("Could not resolve all Firebase dependencies {0}",
                                    DependencyStatusName(status));
    } else {
      check->initialized.store(true);
    }
    check->waiting.store(false);
  });
  while (check->waiting.load()) {
    timer -= engine::Time::DeltaTime();
    if (timer < 0.0f) co_return;
    co_await engine::NextFrame{};
  }
  co_await engine::NextFrame{};
}

void App::OnApplicationPause(bool paused) {
  if (singleton.Get() != this) return;
  if (paused) {
    _pausedTime = _now();
    // The process may be killed while paused: keep what changed.
    if (User::IsInitialize()) User::Save();
    return;
  }
  const std::chrono::duration<double> away = _now() - _pausedTime;
  if (away.count() > SESSION_PAUSE_SECONDS && _isInitialized && Sdks::Social().IsInitialized()) {
    Sdks::Social().ActivateApp();
  }
}

void App::OnApplicationQuit() {
  if (singleton.Get() != this) return;
  if (User::IsInitialize()) User::Save();
}

}  // namespace Corvantis::Core
