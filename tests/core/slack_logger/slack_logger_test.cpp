// SlackLogger against a local chat-service double, driven by errors logged in a running world:
// what each post carries and in which order, the screenshot of an offscreen GL screen, and how
// replies, failures and settings stop a report without ever reporting the reporter itself.
#include "core/slack_logger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat_double.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "core/app.h"
#include "core/build_setting.h"
#include "engine/headless_driver.h"
#include "engine/application.h"
#include "engine/gles3/egl_offscreen_context.h"
#include "engine/gles3/gles_device.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"

namespace {

using Corvantis::Core::SlackLogger;
using engine::LogType;
using test::ChatDouble;

constexpr const char* TOKEN = "xoxb-000000000000-0000000000000-TESTTOKENabcdefghijklmnopq";
constexpr const char* CHANNEL = "C0ERRORS";
const std::vector<std::string> POST_FIELDS = {"token",       "channel",    "text",
                                              "attachments", "icon_emoji", "username"};
const std::vector<std::string> UPLOAD_FIELDS = {"token",      "thread_ts", "channels",
                                                "icon_emoji", "username",  "file"};

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (_old) {
      ::setenv(_name, _old->c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* _name;
  std::optional<std::string> _old;
};

// Everything the log prints while alive, messages logged inside log handlers included (those
// reach the printed output but no second handler).
class PrintedLog {
 public:
  explicit PrintedLog(std::filesystem::path file) : _file(std::move(file)) {
    std::fflush(stderr);
    _saved = ::dup(STDERR_FILENO);
    const int fd = ::open(_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    _stderrWas = engine::Debug::StderrEnabled();
    engine::Debug::SetStderrEnabled(true);
  }
  ~PrintedLog() {
    engine::Debug::SetStderrEnabled(_stderrWas);
    std::fflush(stderr);
    ::dup2(_saved, STDERR_FILENO);
    ::close(_saved);
  }
  PrintedLog(const PrintedLog&) = delete;
  PrintedLog& operator=(const PrintedLog&) = delete;

  [[nodiscard]] std::string Text() const {
    std::fflush(stderr);
    return test::ReadFileText(_file);
  }

 private:
  std::filesystem::path _file;
  int _saved = -1;
  bool _stderrWas = true;
};

// Hands errors and exceptions to the reporter, as App's log receiver does.
class ErrorForwarder {
 public:
  explicit ErrorForwarder(SlackLogger& logger) : _logger(logger) {
    engine::Debug::LogMessageReceived().Add({this, &ErrorForwarder::OnMessage});
  }
  ~ErrorForwarder() { engine::Debug::LogMessageReceived().Remove({this, &ErrorForwarder::OnMessage}); }
  ErrorForwarder(const ErrorForwarder&) = delete;
  ErrorForwarder& operator=(const ErrorForwarder&) = delete;

 private:
  void OnMessage(const std::string& condition, const std::string& stackTrace, LogType type) {
    if (type == LogType::Error || type == LogType::Exception) {
      _logger.SendToRemote(condition, stackTrace);
    }
  }
  SlackLogger& _logger;
};

// Two places that fail: the same place gives the same stack trace, another place another one.
[[gnu::noinline]] void FailToLoadLevel(const std::string& condition) {
  engine::Debug::LogError(condition);
}
[[gnu::noinline]] void FailToSave(const std::string& condition) {
  engine::Debug::LogError(condition);
}
// Both from one call site: a loop the optimiser unrolls would make two, and two stack traces.
[[gnu::noinline]] void FailToLoadLevelEach(const std::vector<std::string>& conditions) {
  for (const std::string& condition : conditions) FailToLoadLevel(condition);
}

class SlackLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(chat.Bound());
    chat.Start();
  }

  // The settings, and a world with App whose build setting names `buildChannel`; call once
  // per test, before any error.
  void Open(const std::string& host, std::string channel = CHANNEL, std::string token = TOKEN,
            const std::string& buildChannel = "C0BUILD", bool developmentApp = false) {
    env.emplace_back(std::make_unique<ScopedEnv>("TESSELLON_SLACK_HOST", host));
    env.emplace_back(std::make_unique<ScopedEnv>("TESSELLON_SLACK_TOKEN", token));
    env.emplace_back(std::make_unique<ScopedEnv>("TESSELLON_SLACK_CHANNEL", channel));
    std::filesystem::create_directories(assets / "Corvantis");
    // A release build's App only hosts the routines: a development build's App would create
    // a reporter of its own next to the one under test. A release build also filters the log
    // to errors, which these tests read in full: the filter is opened again.
    // With `developmentApp`, App's own reporter is the one under test.
    nlohmann::json setting = {{"_dev", developmentApp}, {"_code", "tessellon"},
                              {"_slack", buildChannel}, {"_record_calls", false}};
    test::WriteFileText(assets / "Corvantis/BuildSetting.json", setting.dump());
    tw = std::make_unique<test::TestWorld>(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
    OpenScreen();
    W().CreateGameObject("App")->AddComponent<Corvantis::Core::App>();
    engine::Debug::SetFilterLogType(LogType::Log);
    if (developmentApp) return;
    logger = std::make_unique<SlackLogger>();
    logger->SetupAdditionalData("Device Name", "test-host");
    logger->SetupAdditionalData("Device Model", "x86_64 \"box\"");
    logger->SetupAdditionalData("Operating System", "Linux 6.1 등급 等级");
    forwarder = std::make_unique<ErrorForwarder>(*logger);
  }
  void Open() { Open(chat.BaseUrl()); }

  engine::World& W() { return **tw; }
  engine::HeadlessDriver& Driver() { return *tw->driver; }
  std::filesystem::path DataFile(const std::string& name) const { return tw->dataDir / name; }

  // Headless: no screen to capture.
  virtual void OpenScreen() {}

  void TearDown() override {
    forwarder.reset();
    logger.reset();
    tw.reset();
  }

  // Runs frames, letting wall time pass between them, until `done` holds (10 s at most).
  template <class Predicate>
  bool RunUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Driver().RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Runs frames enough for a report to have run to its end (the wait before the upload is
  // 2 s of real time, which the headless driver advances by its step).
  void RunOut() {
    for (int i = 0; i < 400; ++i) {
      Driver().RunFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  bool RunUntilRequests(std::size_t count) {
    return RunUntil([&] { return chat.Count() >= count; });
  }

  // The stack trace the log gave the error `condition`.
  std::string StackTraceOf(const std::string& condition) const {
    for (const auto& entry : log.Entries()) {
      if (entry.condition == condition) return entry.stackTrace;
    }
    return {};
  }

  ChatDouble chat;  // first: stops after the world
  test::LogCapture log;
  test::TempDir assets;
  std::vector<std::unique_ptr<ScopedEnv>> env;
  std::unique_ptr<test::TestWorld> tw;
  std::unique_ptr<SlackLogger> logger;
  std::unique_ptr<ErrorForwarder> forwarder;
};

// An offscreen GL screen whose every frame is cleared to one colour by a camera.
class SlackLoggerScreenTest : public SlackLoggerTest {
 protected:
  static constexpr int WIDTH = 96;
  static constexpr int HEIGHT = 160;
  static constexpr engine::Color32 BACKGROUND{40, 120, 200, 255};

  void OpenScreen() override {
    std::string error;
    context = engine::EglOffscreenContext::Create(WIDTH, HEIGHT, &error);
    ASSERT_NE(context, nullptr) << error;
    device = engine::GlesDevice::Create(&error);
    ASSERT_NE(device, nullptr) << error;
    W().GetScreen().width = WIDTH;
    W().GetScreen().height = HEIGHT;
    engine::RenderSystem::Of(W()).SetDevice(device.get());
    engine::Camera* camera = W().CreateGameObject("Camera")->AddComponent<engine::Camera>();
    camera->SetBackgroundColor(engine::ToColor(BACKGROUND));
    camera->SetIsMain(true);
  }

  void TearDown() override {
    SlackLoggerTest::TearDown();
    device.reset();
    context.reset();
  }

  std::unique_ptr<engine::EglOffscreenContext> context;
  std::unique_ptr<engine::GlesDevice> device;
};

nlohmann::json Attachments(const ChatDouble::Request& post) {
  return nlohmann::json::parse(post.Value("attachments"));
}

TEST_F(SlackLoggerScreenTest, ReportPostsTheMessageThenItsScreenshotIntoTheThread) {
  Open();
  FailToLoadLevel("[GameManager - Start] LevelInfo is null");
  ASSERT_TRUE(RunUntilRequests(2));
  RunOut();
  const std::vector<ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 2u);

  const ChatDouble::Request& post = requests[0];
  EXPECT_EQ(post.target, "/api/chat.postMessage");
  EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(post.Names(), POST_FIELDS);
  EXPECT_EQ(post.Value("token"), TOKEN);
  EXPECT_EQ(post.Value("channel"), CHANNEL);
  const std::string product = engine::Application::ProductName();
  EXPECT_EQ(post.Value("text"),
            "Exception Occured : aos v" + engine::Application::Version() + " " + product);
  const std::string emoji = ":" + Corvantis::BuildTools::BuildSetting::CODE() + ":";
  EXPECT_EQ(post.Value("icon_emoji"), emoji);
  EXPECT_EQ(post.Value("username"), product);

  const nlohmann::json attachments = Attachments(post);
  const std::string stackTrace = StackTraceOf("[GameManager - Start] LevelInfo is null");
  ASSERT_FALSE(stackTrace.empty());
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"color": "ff5040", "title": "Exception type", "text": "[GameManager - Start] LevelInfo is null"},
    {"color": "50ff40", "title": "Callstack", "text": ""},
    {"color": "5040ff", "title": "Device Name", "text": "test-host"},
    {"color": "5040ff", "title": "Device Model", "text": "x86_64 \"box\""},
    {"color": "5040ff", "title": "Operating System", "text": "Linux 6.1 등급 等级"}])");
  nlohmann::json withTrace = expected;
  withTrace[1]["text"] = stackTrace;
  EXPECT_EQ(attachments, withTrace);
  // Members in the order color, title, text.
  EXPECT_EQ(post.Value("attachments").find(R"({"color":"ff5040","title":"Exception type","text":)"),
            1u);

  const ChatDouble::Request& upload = requests[1];
  EXPECT_EQ(upload.target, "/api/files.upload");
  EXPECT_EQ(upload.contentType.rfind("multipart/form-data; boundary=", 0), 0u) << upload.contentType;
  EXPECT_EQ(upload.Names(), UPLOAD_FIELDS);
  EXPECT_EQ(upload.Value("token"), TOKEN);
  ASSERT_EQ(chat.StampsSent().size(), 1u);
  EXPECT_EQ(upload.Value("thread_ts"), chat.StampsSent()[0]);
  EXPECT_EQ(upload.Value("channels"), CHANNEL);
  EXPECT_EQ(upload.Value("icon_emoji"), emoji);
  EXPECT_EQ(upload.Value("username"), product);

  const ChatDouble::Field* file = upload.Find("file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->fileName, "screenshot.png");
  EXPECT_EQ(file->contentType, "image/png");
  engine::Texture2D shot(1, 1);
  const std::vector<std::uint8_t> bytes(file->value.begin(), file->value.end());
  std::string error;
  ASSERT_TRUE(shot.LoadImage(bytes, error)) << error;
  EXPECT_EQ(shot.Width(), WIDTH);
  EXPECT_EQ(shot.Height(), HEIGHT);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{WIDTH / 2, HEIGHT / 2},
                            std::pair{WIDTH - 1, HEIGHT - 1}}) {
    const engine::Color32 pixel = shot.GetPixel32(x, y);
    EXPECT_NEAR(pixel.r, BACKGROUND.r, 2) << x << "," << y;
    EXPECT_NEAR(pixel.g, BACKGROUND.g, 2);
    EXPECT_NEAR(pixel.b, BACKGROUND.b, 2);
    EXPECT_EQ(pixel.a, 255);
  }
  // The copy in the data folder holds the same picture.
  EXPECT_EQ(test::ReadFileText(DataFile("screen_shot.png")), file->value);
  EXPECT_EQ(log.Count(LogType::Error), 1);
  EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(SlackLoggerScreenTest, ScreenshotIsWrittenThenUploadedTwoSecondsAfterThePostReturned) {
  Open();
  FailToLoadLevel("the level failed");
  // The game-clock time of the frame that logged the post's reply, and whether the screenshot
  // was on disk before the upload reached the service.
  std::optional<double> replied;
  bool writtenBeforeUpload = false;
  ASSERT_TRUE(RunUntil([&] {
    if (!replied && log.Count(LogType::Log, "\"ok\":true") > 0) {
      replied = W().GetClock().UnscaledTime();
    }
    if (chat.Count() < 2 && std::filesystem::exists(DataFile("screen_shot.png"))) {
      writtenBeforeUpload = true;
    }
    return chat.Count() >= 2;
  }));
  const double uploaded = W().GetClock().UnscaledTime();
  ASSERT_TRUE(replied.has_value());
  EXPECT_TRUE(writtenBeforeUpload);
  EXPECT_GE(uploaded - *replied, double{SlackLogger::UPLOAD_DELAY_SECONDS} - 1e-3)
      << "the upload went out " << uploaded - *replied << " s after the reply";
}

TEST_F(SlackLoggerScreenTest, RepeatedStackTraceIsReportedOnceAndReportsGoOneAtATime) {
  Open();
  FailToLoadLevelEach({"first: the level failed", "second: same place, other text"});
  FailToSave("[FileSaveUtil - Save] disk full");
  ASSERT_EQ(StackTraceOf("first: the level failed"), StackTraceOf("second: same place, other text"));
  ASSERT_TRUE(RunUntilRequests(4));
  RunOut();
  const std::vector<ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Each report finishes before the next one starts, and uploads into its own thread.
  EXPECT_EQ(requests[0].path, "/api/chat.postMessage");
  EXPECT_EQ(requests[1].path, "/api/files.upload");
  EXPECT_EQ(requests[2].path, "/api/chat.postMessage");
  EXPECT_EQ(requests[3].path, "/api/files.upload");
  EXPECT_EQ(Attachments(requests[0])[0]["text"], "first: the level failed");
  EXPECT_EQ(Attachments(requests[2])[0]["text"], "[FileSaveUtil - Save] disk full");
  const std::vector<std::string> stamps = chat.StampsSent();
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_NE(stamps[0], stamps[1]);
  EXPECT_EQ(requests[1].Value("thread_ts"), stamps[0]);
  EXPECT_EQ(requests[3].Value("thread_ts"), stamps[1]);
  EXPECT_FALSE(requests[3].Value("file").empty());
}

// A first reply that does not describe a posted message ends the report before the screenshot.
struct ReplyCase {
  const char* name;
  ChatDouble::Reply reply;
  bool uploads;
  const char* uploadThread;  // when it uploads
  int warnings;              // besides the client's own for an HTTP error status
};

class SlackLoggerReplyTest : public SlackLoggerScreenTest,
                             public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SlackLoggerReplyTest, OnlyAPostedMessageGetsAScreenshot) {
  const ReplyCase& c = GetParam();
  chat.SetPostReply(c.reply);
  Open();
  FailToLoadLevel("the level failed");
  ASSERT_TRUE(RunUntilRequests(1));
  RunOut();
  const std::vector<ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), c.uploads ? 2u : 1u);
  EXPECT_EQ(requests[0].path, "/api/chat.postMessage");
  if (c.uploads) {
    EXPECT_EQ(requests[1].Value("thread_ts"), c.uploadThread);
  }
  // The reply, or "ERROR" without one, is logged as a plain line.
  EXPECT_EQ(log.Count(LogType::Log, c.reply.body.empty() ? "ERROR" : c.reply.body), 1);
  EXPECT_EQ(log.Count(LogType::Warning), c.warnings);
  EXPECT_EQ(log.Count(LogType::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SlackLoggerReplyTest,
    ::testing::Values(
        ReplyCase{"NotOk", {200, R"({"ok":false,"error":"channel_not_found"})", {}}, false, "", 1},
        ReplyCase{"ServerError", {500, R"({"ok":false,"error":"fatal_error"})", {}}, false, "", 1},
        ReplyCase{"NotJson", {200, "<html>maintenance</html>", {}}, false, "", 1},
        ReplyCase{"Empty", {200, "", {}}, false, "", 0},
        ReplyCase{"Redirect", {302, R"({"moved":true})", "/elsewhere"}, false, "", 1},
        ReplyCase{"NoStamp", {200, R"({"ok":true})", {}}, true, "", 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SlackLoggerScreenTest, FailedUploadIsOneWarningAndNothingMore) {
  chat.SetUploadReply({500, R"({"ok":false,"error":"internal"})", {}});
  Open();
  FailToLoadLevel("the level failed");
  ASSERT_TRUE(RunUntilRequests(2));
  RunOut();
  EXPECT_EQ(chat.Count(), 2u);
  EXPECT_EQ(log.Count(LogType::Warning), 1);
  EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(SlackLoggerTest, HeadlessReportSendsTheMessageWithoutScreenshot) {
  Open();
  FailToLoadLevel("the level failed");
  ASSERT_TRUE(RunUntilRequests(1));
  RunOut();
  const std::vector<ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Names(), POST_FIELDS);
  EXPECT_EQ(Attachments(requests[0]).size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(DataFile("screen_shot.png")));
  EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(SlackLoggerTest, DevelopmentAppReportsEveryDistinctErrorWithTheDevice) {
  Open(chat.BaseUrl(), CHANNEL, TOKEN, "C0BUILD", true);
  FailToLoadLevelEach({"the level failed", "the level failed again"});
  FailToSave("the save failed");
  ASSERT_TRUE(RunUntilRequests(2));
  RunOut();
  const std::vector<ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string device[][2] = {
      {"Device Name", engine::SystemInfo::DeviceName()},
      {"Device Model", engine::SystemInfo::DeviceModel()},
      {"Operating System", engine::SystemInfo::OperatingSystem()}};
  for (const ChatDouble::Request& post : requests) {
    EXPECT_EQ(post.path, "/api/chat.postMessage");
    const nlohmann::json attachments = Attachments(post);
    ASSERT_EQ(attachments.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(attachments[2 + i]["color"], "5040ff");
      EXPECT_EQ(attachments[2 + i]["title"], device[i][0]);
      EXPECT_EQ(attachments[2 + i]["text"], device[i][1]);
    }
  }
  EXPECT_EQ(Attachments(requests[0])[0]["text"], "the level failed");
  EXPECT_EQ(Attachments(requests[1])[0]["text"], "the save failed");
  EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(SlackLoggerTest, DeadServerGivesOneWarningAndNoLoop) {
  Open("http://127.0.0.1:" + std::to_string(test::UnusedPort()));
  FailToLoadLevel("the level failed");
  ASSERT_TRUE(RunUntil([&] { return log.Count(LogType::Log, "ERROR") > 0; }));
  RunOut();
  EXPECT_EQ(log.Count(LogType::Warning), 1);
  EXPECT_EQ(log.Count(LogType::Error), 1);
  EXPECT_EQ(log.Count(LogType::Log, "ERROR"), 1);
  // The next distinct error is still reported, once.
  FailToSave("the save failed");
  ASSERT_TRUE(RunUntil([&] { return log.Count(LogType::Log, "ERROR") > 1; }));
  RunOut();
  EXPECT_EQ(log.Count(LogType::Warning), 2);
  EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST_F(SlackLoggerTest, ErrorLoggedOnAnotherThreadIsReported) {
  Open();
  FailToLoadLevel("main thread");  // starts the report routine
  std::thread worker([] { FailToSave("worker thread"); });
  worker.join();
  ASSERT_TRUE(RunUntilRequests(2));
  RunOut();
  const std::vector<ChatDouble::Request> requests = chat.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(Attachments(requests[1])[0]["text"], "worker thread");
}

TEST_F(SlackLoggerTest, ReporterGoneMidReportLeavesTheWorldRunning) {
  Open();
  FailToLoadLevel("the level failed");  // its post starts at once
  FailToSave("the save failed");         // waits in the queue
  forwarder.reset();
  logger.reset();
  ASSERT_TRUE(RunUntilRequests(1));
  RunOut();
  EXPECT_EQ(chat.Count(), 1u);
  EXPECT_TRUE(W().Validate());
}

// Settings that switch reporting off: one warning, naming what is wrong, and nothing sent.
struct SettingsCase {
  const char* name;
  const char* host;  // "" for none; "$" for the double's address
  const char* channel;
  const char* token;
  const char* warning;
  const char* buildChannel = "C0BUILD";
};

class SlackLoggerSettingsTest : public SlackLoggerTest,
                                public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SlackLoggerSettingsTest, ReportingStaysOffAndSendsNothing) {
  const SettingsCase& c = GetParam();
  const PrintedLog printed(assets / "stderr.txt");
  Open(std::string(c.host) == "$" ? chat.BaseUrl() : c.host, c.channel, c.token, c.buildChannel);
  for (int i = 0; i < 3; ++i) {
    FailToLoadLevel("error " + std::to_string(i));
    FailToSave("other error " + std::to_string(i));
  }
  RunOut();
  EXPECT_EQ(chat.Count(), 0u);
  EXPECT_EQ(logger->Enabled(), std::optional<bool>(false));
  const std::string text = printed.Text();
  std::size_t warnings = 0;
  for (std::size_t at = text.find("Warning:"); at != std::string::npos;
       at = text.find("Warning:", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << text;
  EXPECT_NE(text.find(c.warning), std::string::npos) << text;
  EXPECT_EQ(text.find(TOKEN), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SlackLoggerSettingsTest,
    ::testing::Values(
        SettingsCase{"NoHost", "", CHANNEL, TOKEN, "slack_host"},
        SettingsCase{"NoToken", "$", CHANNEL, "", "slack_token"},
        SettingsCase{"NoChannelAnywhere", "$", "", TOKEN, "slack_channel", ""},
        SettingsCase{"PlainHttpToAnotherHost", "http://chat.example.com", CHANNEL, TOKEN, "https"},
        SettingsCase{"HostWithPath", "https://chat.example.com/api?token=x", CHANNEL, TOKEN,
                     "slack_host"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SlackLoggerTest, EmptyChannelSettingFallsBackToTheBuildSetting) {
  Open(chat.BaseUrl(), "");
  FailToLoadLevel("the level failed");
  ASSERT_TRUE(RunUntilRequests(1));
  EXPECT_EQ(chat.Requests()[0].Value("channel"), "C0BUILD");
}

TEST_F(SlackLoggerScreenTest, TokenStaysInRequestBodies) {
  // A service that echoes the token back in its replies must not get it into the log either.
  chat.SetUploadReply({200, std::string(R"({"ok":false,"error":"bad )") + TOKEN + R"("})", {}});
  const PrintedLog printed(assets / "stderr.txt");
  Open();
  FailToLoadLevel(std::string("the level failed"));
  ASSERT_TRUE(RunUntilRequests(2));
  RunOut();
  for (const ChatDouble::Request& request : chat.Requests()) {
    EXPECT_EQ(request.target.find(TOKEN), std::string::npos) << request.target;
    EXPECT_EQ(request.Value("token"), TOKEN);
  }
  EXPECT_EQ(log.Count(LogType::Warning), 1);
  for (const auto& entry : log.Entries()) {
    EXPECT_EQ(entry.condition.find(TOKEN), std::string::npos) << entry.condition;
  }
  EXPECT_EQ(printed.Text().find(TOKEN), std::string::npos);
}

struct HostCase {
  const char* setting;
  const char* url;  // "" when refused
};

TEST(SlackLoggerHost, OnlyHttpsOrLoopbackHttpIsAccepted) {
  const HostCase cases[] = {
      {"slack.com", "https://slack.com"},
      {"https://slack.com/", "https://slack.com"},
      {"https://chat.example.com:8443", "https://chat.example.com:8443"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:1", "http://localhost:1"},
      {"http://[::1]:80", "http://[::1]:80"},
      {"http://slack.com", ""},
      {"http://127.0.0.1.example.com", ""},
      {"http://user@127.0.0.1", ""},
      {"ftp://slack.com", ""},
      {"https://slack.com/api", ""},
      {"https://slack.com?x=1", ""},
      {"https://", ""},
      {"https://:443", ""},
      {"slack .com", ""},
      {"https://[::1", ""},
      {"https://[::1]x", ""},
  };
  for (const HostCase& c : cases) {
    EXPECT_EQ(SlackLogger::ServiceUrl(c.setting), c.url) << c.setting;
  }
}

}  // namespace
