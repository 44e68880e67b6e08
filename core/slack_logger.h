// SlackLogger: posts each logged error of a development build, once per distinct stack trace,
// to a channel of the team chat service, then uploads a screenshot into the thread of that post.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/routine.h"

namespace Corvantis::Core {

/// The reporter is configured outside the repository: LocalSettings "slack_host" (a host name,
/// or a base URL; https only, plain http only to a loopback address), "slack_token" (the bot
/// token) and "slack_channel" (falls back to BuildSetting::SLACK() when empty). It switches on
/// at the first report when all three are set and the host is acceptable; otherwise it logs
/// one warning and sends nothing for the rest of the run.
///
/// Reports are queued and sent one at a time by a routine hosted through App::Coroutine: the
/// message, then (with a screen to capture) the screenshot of the frame, two seconds later,
/// into the message's thread. Nothing the reporter does waits on the network or blocks the
/// frame, and everything it logs itself is a plain line or a warning, so it never reports its
/// own failures. The token travels in request bodies only and is never logged.
///
/// SendToRemote may be called from any thread (the engine raises log messages on the thread
/// that logged); the routine is started from the thread that created the reporter, and a
/// report queued elsewhere goes out once it runs.
class SlackLogger {
 public:
  static constexpr std::string_view HOST_KEY = "slack_host";
  static constexpr std::string_view TOKEN_KEY = "slack_token";
  static constexpr std::string_view CHANNEL_KEY = "slack_channel";
  static constexpr std::string_view POST_MESSAGE_PATH = "/api/chat.postMessage";
  static constexpr std::string_view FILES_UPLOAD_PATH = "/api/files.upload";
  static constexpr std::string_view SCREENSHOT_FILE = "screen_shot.png";
  /// Seconds between writing the screenshot and uploading it.
  static constexpr float UPLOAD_DELAY_SECONDS = 2.0f;

  /// Empty lists, `os` "aos", not yet decided whether reporting is on.
  SlackLogger();
  /// Stops the report routine at its next step; reports still queued are dropped.
  ~SlackLogger();
  SlackLogger(const SlackLogger&) = delete;
  SlackLogger& operator=(const SlackLogger&) = delete;

  /// Appends the attachment {"color": "5040ff", "title": inTitle, "text": inContents} to
  /// every later report.
  void SetupAdditionalData(std::string_view inTitle, std::string_view inContents);

  /// Queues a report of this error unless reporting is off or its stack trace was reported
  /// before (the condition is not compared). Returns at once.
  void SendToRemote(std::string_view inCondition, std::string_view inStackTrace);

  /// The report routine of one error: the message, then the screenshot into its thread.
  /// SendToRemote runs it for each queued report in turn.
  [[nodiscard]] engine::Routine UploadScreenShot(std::string inCondition, std::string inStackTrace);

  /// Whether reporting is on; empty until the first report decides it.
  [[nodiscard]] std::optional<bool> Enabled() const;
  /// True while a report waits in the queue or is being sent: a run that ends now loses it.
  [[nodiscard]] bool Busy() const;
  /// The base URL reports go to for a "slack_host" setting: "https://<setting>" for a host
  /// name (with an optional port), the setting itself for "https://host[:port]" (a trailing
  /// slash dropped), "http://" only to a loopback address. Empty when the setting is refused.
  [[nodiscard]] static std::string ServiceUrl(std::string_view hostSetting);
  /// The 32-bit hash that tells stack traces apart (FNV-1a of the text).
  [[nodiscard]] static std::uint32_t StackTraceHash(std::string_view stackTrace);

  struct State;

 private:
  void StartDrain();

  std::shared_ptr<State> _state;
  std::thread::id _mainThread;
};

}  // namespace Corvantis::Core
