// SlackLogger: the decision to report, the report queue and the routine that posts a report and
// uploads its screenshot.
#include "core/slack_logger.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/build_setting.h"
#include "core/local_settings.h"
#include "core/slack_reply.h"
#include "engine/application.h"
#include "engine/atomic_file.h"
#include "engine/http/http_client.h"
#include "engine/log.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/world.h"

namespace Corvantis::Core {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr const char* OS_TAG = "aos";
constexpr const char* ADDITIONAL_COLOR = "5040ff";
constexpr const char* CONDITION_COLOR = "ff5040";
constexpr const char* CALLSTACK_COLOR = "50ff40";
constexpr const char* MASK = "***";

struct Report {
  std::string condition;
  std::string stackTrace;
};

// Where reports go; decided at the first report.
struct Endpoint {
  std::string baseUrl;  // "https://host[:port]"
  std::string token;
  std::string channel;
};

OrderedJson Attachment(std::string_view color, std::string_view title, std::string_view text) {
  OrderedJson attachment = OrderedJson::object();
  attachment["color"] = color;
  attachment["title"] = title;
  attachment["text"] = text;
  return attachment;
}

// Logged texts are the condition and stack trace of any error, so they may hold bytes that are
// not UTF-8: those become U+FFFD instead of making the JSON writer throw.
std::string DumpJson(const OrderedJson& json) {
  return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as four decimal parts.
  if (!host.starts_with("127.")) return false;
  int parts = 1;
  for (const char c : host) {
    if (c == '.') {
      ++parts;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return parts == 4 && !host.ends_with('.');
}

// The base URL of the chat service from the "slack_host" setting: a host name (https is
// assumed) or "https://host[:port]" with at most a trailing slash; "http://" only for a loopback
// host. Empty, with the reason in `problem`, for anything else. The value is never quoted in
// the reason: a mistaken setting may hold a secret.
std::string BaseUrl(std::string_view setting, std::string& problem) {
  std::string_view scheme = "https";
  std::string_view authority = setting;
  if (const std::size_t at = setting.find("://"); at != std::string_view::npos) {
    scheme = setting.substr(0, at);
    authority = setting.substr(at + 3);
  }
  if (authority.ends_with('/')) authority.remove_suffix(1);
  const bool plain = authority.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_:[]") ==
                     std::string_view::npos;
  if (authority.empty() || !plain || authority.front() == ':') {
    problem = "slack_host는 호스트 이름 또는 https://호스트[:포트] 형식이어야 합니다.";
    return {};
  }
  std::string_view host = authority;
  const std::size_t close = authority.find(']');
  const bool bracketed = authority.front() == '[';
  // Brackets only around an IPv6 address at the front, followed by nothing or a port.
  if (bracketed != (close != std::string_view::npos) ||
      authority.find('[', 1) != std::string_view::npos ||
      (bracketed && close + 1 < authority.size() && authority[close + 1] != ':')) {
    problem = "slack_host는 호스트 이름 또는 https://호스트[:포트] 형식이어야 합니다.";
    return {};
  }
  if (bracketed) {
    host = host.substr(0, close + 1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  if (scheme == "http" && !IsLoopbackHost(host)) {
    problem = "토큰은 https로만 보냅니다 (http는 루프백 주소만 허용).";
    return {};
  }
  if (scheme != "https" && scheme != "http") {
    problem = "slack_host는 https 주소여야 합니다.";
    return {};
  }
  return std::string(scheme) + "://" + std::string(authority);
}

// `text` with every occurrence of `secret` masked.
std::string Masked(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + std::char_traits<char>::length(MASK))) {
    text.replace(at, secret.size(), MASK);
  }
  return text;
}

engine::HttpRequestSettings RequestSettings() {
  engine::HttpRequestSettings settings;
  // The token is in the body: a redirect would carry it to another address.
  settings.maxRedirects = 0;
  return settings;
}

bool IsSuccessStatus(int status) { return status >= 200 && status < 300; }

// The PNG of one screenshot, encoded and written to the data folder off the main thread.
struct EncodeJob {
  std::atomic<bool> done{false};
  std::unique_ptr<engine::Texture2D> texture;
  std::filesystem::path path;
  std::vector<std::uint8_t> png;
  std::string writeError;
};

void RunEncodeJob(EncodeJob& job) {
  job.png = job.texture->EncodeToPNG();
  job.texture.reset();
  if (!job.png.empty()) {
    engine::AtomicWriteOptions options;
    // The file is the reporter's own: a FIFO or device put in its place is left alone.
    options.writeThrough = false;
    const std::string_view bytes(reinterpret_cast<const char*>(job.png.data()), job.png.size());
    if (!engine::WriteFileAtomically(job.path, bytes, &job.writeError, options) &&
        job.writeError.empty()) {
      job.writeError = "write failed";
    }
  }
  job.done.store(true, std::memory_order_release);
}

}  // namespace

struct SlackLogger::State {
  ~State() {
    if (encoder.joinable()) encoder.join();
  }

  std::mutex mutex;  // guards everything up to `_enabled`
  /// Hashes of the stack traces already reported; only grows.
  std::vector<std::uint32_t> reportHashValue;
  /// Extra attachments of every report, in the order added.
  std::vector<OrderedJson> additionalDataList;
  std::string os = OS_TAG;
  std::optional<bool> _enabled;
  std::deque<Report> queue;
  Endpoint endpoint;

  std::atomic<std::size_t> pending{0};
  std::atomic<bool> closed{false};
  // Main thread only.
  bool draining = false;
  bool sending = false;  // a report between its post and its end
  bool warnedNoHost = false;
  std::thread encoder;

  std::optional<Report> Pop() {
    std::lock_guard lock(mutex);
    if (queue.empty()) return std::nullopt;
    Report report = std::move(queue.front());
    queue.pop_front();
    pending.store(queue.size(), std::memory_order_release);
    return report;
  }
};

namespace {

const char* const TAG_SEND = "[Corvantis.Core.SlackLogger.SendToRemote]";
const char* const TAG_UPLOAD = "[Corvantis.Core.SlackLogger.UploadScreenShot]";

// Whether reporting can be on, read from the settings: the endpoint, or why not.
struct Decision {
  Endpoint endpoint;
  std::string problem;
};

// A setting without the blanks around it (a value pasted from a file ends in a line break).
std::string Setting(std::string_view key) {
  const std::string value = LocalSettings::Get(key);
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

Decision ReadSettings() {
  Decision decision;
  const std::string host = Setting(SlackLogger::HOST_KEY);
  const std::string token = Setting(SlackLogger::TOKEN_KEY);
  std::string channel = Setting(SlackLogger::CHANNEL_KEY);
  if (channel.empty()) channel = BuildTools::BuildSetting::SLACK();

  std::string missing;
  const auto need = [&missing](const std::string& value, std::string_view key) {
    if (!value.empty()) return;
    if (!missing.empty()) missing += ", ";
    missing += key;
  };
  need(host, SlackLogger::HOST_KEY);
  need(token, SlackLogger::TOKEN_KEY);
  need(channel, SlackLogger::CHANNEL_KEY);
  if (!missing.empty()) {
    decision.problem = "설정이 비어 있습니다: " + missing;
    return decision;
  }
  std::string baseUrl = BaseUrl(host, decision.problem);
  if (!baseUrl.empty()) decision.endpoint = Endpoint{std::move(baseUrl), token, std::move(channel)};
  return decision;
}

// One report: the message, then the screenshot into its thread. Holds the state, not the
// reporter, so it stays valid whichever goes first.
engine::Routine CoUploadScreenShot(std::shared_ptr<SlackLogger::State> state,
                                   std::string inCondition, std::string inStackTrace) {
  engine::World* world = engine::World::Current();
  if (world == nullptr || state->closed) co_return;
  Endpoint endpoint;
  OrderedJson attachments = OrderedJson::array();
  std::string os;
  {
    std::lock_guard lock(state->mutex);
    endpoint = state->endpoint;
    os = state->os;
    attachments.push_back(Attachment(CONDITION_COLOR, "Exception type", inCondition));
    attachments.push_back(Attachment(CALLSTACK_COLOR, "Callstack", inStackTrace));
    for (const OrderedJson& extra : state->additionalDataList) attachments.push_back(extra);
  }
  if (endpoint.baseUrl.empty()) co_return;
  const std::string product = engine::Application::ProductName();
  const std::string iconEmoji = ":" + BuildTools::BuildSetting::CODE() + ":";

  engine::HttpForm message;
  message.AddField("token", endpoint.token);
  message.AddField("channel", endpoint.channel);
  message.AddField("text",
                   "Exception Occured : " + os + " v" + engine::Application::Version() + " " + product);
  message.AddField("attachments", DumpJson(attachments));
  message.AddField("icon_emoji", iconEmoji);
  message.AddField("username", product);
  std::shared_ptr<engine::HttpRequest> post = engine::HttpClient::Of(*world).PostForm(
      endpoint.baseUrl + std::string(SlackLogger::POST_MESSAGE_PATH), message, RequestSettings());
  co_await post->Wait();

  engine::Debug::Log(post->Text().empty() ? std::string("ERROR")
                                          : Masked(post->Text(), endpoint.token));
  // A failed request was logged as a warning by the client.
  if (post->IsError() || post->Text().empty()) co_return;
  if (!IsSuccessStatus(post->StatusCode())) {
    engine::Debug::LogWarningFormat("{} 메시지 전송 응답이 HTTP {}입니다.", TAG_UPLOAD,
                                    post->StatusCode());
    co_return;
  }
  const SlackReply reply = SlackReply::Read(post->Text());
  if (!reply.parsed) {
    engine::Debug::LogWarningFormat("{} 메시지 전송 응답이 JSON이 아닙니다.", TAG_UPLOAD);
    co_return;
  }
  if (!reply.ok) {
    // No thread exists to upload into.
    engine::Debug::LogWarningFormat("{} 메시지가 거부되었습니다: {}", TAG_UPLOAD,
                                    Masked(reply.error, endpoint.token));
    co_return;
  }
  const std::string threadTs = reply.ts;

  // The frame read below must be drawn: a window passes over frames in which nothing changed,
  // and their back buffer holds nothing to read.
  if (engine::RenderSystem* drawing = world->FindSubsystem<engine::RenderSystem>()) {
    drawing->RequestRedraw();
  }
  co_await engine::WaitForEndOfFrame{};
  if (state->closed) co_return;
  engine::RenderSystem* render = world->FindSubsystem<engine::RenderSystem>();
  engine::GraphicsDevice* device = render != nullptr ? render->Device() : nullptr;
  if (device == nullptr) {
    engine::Debug::LogFormat("{} 화면이 없어 스크린샷을 올리지 않습니다.", TAG_UPLOAD);
    co_return;
  }
  const engine::ScreenInfo& screen = world->GetScreen();
  auto texture = std::make_unique<engine::Texture2D>(screen.width, screen.height);
  if (!device->ReadPixels(0, 0, screen.width, screen.height, *texture)) {
    engine::Debug::LogWarningFormat("{} 화면({} x {})을 읽지 못했습니다.", TAG_UPLOAD, screen.width,
                                    screen.height);
    co_return;
  }
  // The back buffer's alpha is whatever the frame left there; the screenshot is opaque RGB.
  for (engine::Color32& pixel : texture->MutablePixels32()) pixel.a = 255;
  texture->Apply();
  co_await engine::WaitForEndOfFrame{};
  if (state->closed) co_return;

  // Encoding a full screen takes longer than a frame: it runs on a thread of its own.
  if (state->encoder.joinable()) state->encoder.join();
  auto job = std::make_shared<EncodeJob>();
  job->texture = std::move(texture);
  job->path = std::filesystem::path(engine::Application::PersistentDataPath()) /
              std::string(SlackLogger::SCREENSHOT_FILE);
  state->encoder = std::thread([job] { RunEncodeJob(*job); });
  // The predicate holds a plain pointer: the job lives in this frame's `job` meanwhile.
  const EncodeJob* pending = job.get();
  co_await engine::WaitUntil{[pending] { return pending->done.load(std::memory_order_acquire); }};
  state->encoder.join();
  if (job->png.empty()) {
    engine::Debug::LogWarningFormat("{} 스크린샷을 PNG로 만들지 못했습니다.", TAG_UPLOAD);
    co_return;
  }
  if (!job->writeError.empty()) {
    // The upload sends the bytes of this report, not the file, so it goes ahead.
    engine::Debug::LogWarningFormat("{} {}에 쓰지 못했습니다: {}", TAG_UPLOAD,
                                    job->path.string(), job->writeError);
  }
  co_await engine::WaitForSecondsRealtime{SlackLogger::UPLOAD_DELAY_SECONDS};
  if (state->closed) co_return;

  engine::HttpForm upload;
  upload.AddField("token", endpoint.token);
  upload.AddField("thread_ts", threadTs);
  upload.AddField("channels", endpoint.channel);
  upload.AddField("icon_emoji", iconEmoji);
  upload.AddField("username", product);
  upload.AddBinaryData("file", job->png, "screenshot.png", "image/png");
  std::shared_ptr<engine::HttpRequest> file = engine::HttpClient::Of(*world).PostForm(
      endpoint.baseUrl + std::string(SlackLogger::FILES_UPLOAD_PATH), upload, RequestSettings());
  co_await file->Wait();
  if (file->IsError()) co_return;  // logged as a warning by the client
  const SlackReply uploaded = SlackReply::Read(file->Text());
  if (!IsSuccessStatus(file->StatusCode()) || (uploaded.parsed && !uploaded.ok)) {
    engine::Debug::LogWarningFormat("{} 스크린샷을 올리지 못했습니다: HTTP {} {}", TAG_UPLOAD,
                                    file->StatusCode(), Masked(uploaded.error, endpoint.token));
  }
}

// Clears the draining mark however the drain routine ends: run out, stopped with its host.
struct DrainMark {
  explicit DrainMark(std::shared_ptr<SlackLogger::State> s) : state(std::move(s)) {
    state->draining = true;
  }
  ~DrainMark() {
    state->draining = false;
    state->sending = false;
  }
  DrainMark(const DrainMark&) = delete;
  DrainMark& operator=(const DrainMark&) = delete;
  std::shared_ptr<SlackLogger::State> state;
};

// Sends the queued reports one after the other, then waits for more.
engine::Routine CoDrain(std::shared_ptr<SlackLogger::State> state) {
  const DrainMark mark(state);
  while (!state->closed) {
    std::optional<Report> report = state->Pop();
    if (!report) {
      SlackLogger::State* s = state.get();
      co_await engine::WaitUntil{[s] {
        return s->closed.load() || s->pending.load(std::memory_order_acquire) > 0;
      }};
      continue;
    }
    state->sending = true;
    co_await CoUploadScreenShot(state, std::move(report->condition),
                                std::move(report->stackTrace));
    state->sending = false;
  }
}

}  // namespace

SlackLogger::SlackLogger()
    : _state(std::make_shared<State>()), _mainThread(std::this_thread::get_id()) {}

SlackLogger::~SlackLogger() {
  _state->closed = true;
  std::lock_guard lock(_state->mutex);
  _state->queue.clear();
  _state->pending = 0;
}

void SlackLogger::SetupAdditionalData(std::string_view inTitle, std::string_view inContents) {
  std::lock_guard lock(_state->mutex);
  _state->additionalDataList.push_back(Attachment(ADDITIONAL_COLOR, inTitle, inContents));
}

std::optional<bool> SlackLogger::Enabled() const {
  std::lock_guard lock(_state->mutex);
  return _state->_enabled;
}

bool SlackLogger::Busy() const {
  return _state->sending || _state->pending.load(std::memory_order_acquire) > 0;
}

std::string SlackLogger::ServiceUrl(std::string_view hostSetting) {
  std::string problem;
  return BaseUrl(hostSetting, problem);
}

std::uint32_t SlackLogger::StackTraceHash(std::string_view stackTrace) {
  std::uint32_t hash = 2166136261u;
  for (const char c : stackTrace) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

void SlackLogger::SendToRemote(std::string_view inCondition, std::string_view inStackTrace) {
  // The settings are read, and anything is logged, outside the lock: a message logged on
  // another thread reaches this method while holding the log, so the log must never be
  // entered while holding the lock.
  if (!Enabled()) {
    Decision decision = ReadSettings();
    bool decidedHere = false;
    {
      std::lock_guard lock(_state->mutex);
      if (!_state->_enabled) {
        decidedHere = true;
        _state->_enabled = !decision.endpoint.baseUrl.empty();
        if (*_state->_enabled) _state->endpoint = std::move(decision.endpoint);
      }
    }
    if (decidedHere && !decision.problem.empty()) {
      engine::Debug::LogWarningFormat("{} 오류를 보고하지 않습니다. {}", TAG_SEND, decision.problem);
    }
  }
  {
    std::lock_guard lock(_state->mutex);
    if (!*_state->_enabled) return;
    const std::uint32_t hash = StackTraceHash(inStackTrace);
    if (std::find(_state->reportHashValue.begin(), _state->reportHashValue.end(), hash) !=
        _state->reportHashValue.end()) {
      return;
    }
    _state->reportHashValue.push_back(hash);
    _state->queue.push_back(Report{std::string(inCondition), std::string(inStackTrace)});
    _state->pending.store(_state->queue.size(), std::memory_order_release);
  }
  if (std::this_thread::get_id() == _mainThread) StartDrain();
}

void SlackLogger::StartDrain() {
  if (_state->draining) return;
  if (App::Singleton() == nullptr) {
    // The reports stay queued and go out once a report finds App.
    if (!_state->warnedNoHost) {
      _state->warnedNoHost = true;
      engine::Debug::LogWarningFormat("{} App이 없어 보고를 아직 보내지 못합니다.", TAG_SEND);
    }
    return;
  }
  (void)App::Coroutine(CoDrain(_state));
}

engine::Routine SlackLogger::UploadScreenShot(std::string inCondition, std::string inStackTrace) {
  return CoUploadScreenShot(_state, std::move(inCondition), std::move(inStackTrace));
}

}  // namespace Corvantis::Core
