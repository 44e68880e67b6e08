// The engine log: four severities, a filter, standard-error output and a message event that
// carries a real stack trace for errors and exceptions. Safe to call from any thread; handlers
// of the message event run on the thread that logged.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/delegate.h"

namespace engine {

/// Severities in increasing order; the filter lets through its own type and the ones above.
enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3 };

[[nodiscard]] const char* LogTypeName(LogType type);

class Debug {
 public:
  /// (condition, stack trace text, type). The stack trace is empty for Log and Warning.
  using MessageEvent = Event<const std::string&, const std::string&, LogType>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  /// Logs "<exception type>: <what>" with the stack trace of the call site.
  static void LogException(const std::exception& exception);
  /// The same for an exception in flight (as caught by `catch (...)`).
  static void LogException(const std::exception_ptr& exception);

  template <class... A>
  static void LogFormat(fmt::format_string<A...> format, A&&... args) {
    Log(fmt::format(format, std::forward<A>(args)...));
  }
  template <class... A>
  static void LogWarningFormat(fmt::format_string<A...> format, A&&... args) {
    LogWarning(fmt::format(format, std::forward<A>(args)...));
  }
  template <class... A>
  static void LogErrorFormat(fmt::format_string<A...> format, A&&... args) {
    LogError(fmt::format(format, std::forward<A>(args)...));
  }

  /// Messages below `minimum` are dropped entirely: neither printed nor sent to the event.
  static void SetFilterLogType(LogType minimum);
  [[nodiscard]] static LogType FilterLogType();
  [[nodiscard]] static bool IsLogTypeAllowed(LogType type);

  /// Standard-error output is on by default; tests and tools may turn it off.
  static void SetStderrEnabled(bool enabled);
  [[nodiscard]] static bool StderrEnabled();

  /// Raised for every message that passes the filter. A message logged by a handler of this
  /// event is printed but not raised again, so a handler cannot recurse into itself.
  static MessageEvent& LogMessageReceived();

  /// Writes one message through the filter, the output and the event.
  static void Write(LogType type, std::string_view message, std::string stackTrace);
};

}  // namespace engine
