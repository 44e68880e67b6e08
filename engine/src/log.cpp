// The engine log. One recursive mutex serialises output and the event; a thread-local depth
// keeps a handler that logs from raising the event again.
#include "engine/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/stack_trace.h"

namespace engine {
namespace {

// The log's state is never destroyed, so logging stays safe during static destruction.
std::recursive_mutex& LogMutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

// The message as the event's handlers get it, refilled for each message under the log's mutex:
// a message that fits its capacity (any warning of usual length) is passed on without an
// allocation, so a warning repeated in play costs no heap call.
constexpr std::size_t CONDITION_RESERVE = 512;
std::string& ConditionBuffer() {
  static auto* buffer = [] {
    auto* text = new std::string;
    text->reserve(CONDITION_RESERVE);
    return text;
  }();
  return *buffer;
}

std::atomic<int> g_filter{static_cast<int>(LogType::Log)};
std::atomic<bool> g_stderr{true};
thread_local int t_dispatchDepth = 0;

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

Debug::MessageEvent& Debug::LogMessageReceived() {
  static auto* event = new MessageEvent;
  return *event;
}

void Debug::SetFilterLogType(LogType minimum) { g_filter = static_cast<int>(minimum); }
LogType Debug::FilterLogType() { return static_cast<LogType>(g_filter.load()); }
bool Debug::IsLogTypeAllowed(LogType type) { return static_cast<int>(type) >= g_filter.load(); }
void Debug::SetStderrEnabled(bool enabled) { g_stderr = enabled; }
bool Debug::StderrEnabled() { return g_stderr; }

void Debug::Write(LogType type, std::string_view message, std::string stackTrace) {
  if (!IsLogTypeAllowed(type)) return;
  std::lock_guard lock(LogMutex());
  if (g_stderr) {
    if (type == LogType::Log) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    } else {
      std::fprintf(stderr, "%s: %.*s\n", LogTypeName(type), static_cast<int>(message.size()),
                   message.data());
    }
    if (type == LogType::Exception && !stackTrace.empty()) {
      std::fputs(stackTrace.c_str(), stderr);
    }
  }
  // Without handlers there is no one to copy the message for (a warning repeated every frame
  // then allocates nothing).
  if (t_dispatchDepth > 0 || LogMessageReceived().Empty()) return;
  ++t_dispatchDepth;
  // Handlers that log again are held off by the depth above and other threads by the mutex, so
  // the buffer is not refilled while a handler reads it.
  std::string& condition = ConditionBuffer();
  condition.assign(message);
  try {
    LogMessageReceived().Invoke(condition, stackTrace, type);
  } catch (...) {
    // A failing handler must not take the caller down with it; report it on stderr only.
    std::fputs("Error: a log message handler threw\n", stderr);
  }
  --t_dispatchDepth;
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message, {}); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message, {}); }
void Debug::LogError(std::string_view message) {
  if (!IsLogTypeAllowed(LogType::Error)) return;
  Write(LogType::Error, message, CaptureStackTrace(1));
}

void Debug::LogException(const std::exception& exception) {
  if (!IsLogTypeAllowed(LogType::Exception)) return;
  const std::string condition = Demangle(typeid(exception).name()) + ": " + exception.what();
  Write(LogType::Exception, condition, CaptureStackTrace(1));
}

void Debug::LogException(const std::exception_ptr& exception) {
  if (!exception) return;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    Write(LogType::Exception, "unknown exception", CaptureStackTrace(1));
  }
}

}  // namespace engine
