// CrashReporter: the crash reporter's log, to which every error line is appended, and the
// default client that records each line in sdk-calls.jsonl.
#pragma once

#include <string_view>

namespace Corvantis::Core {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;

  /// Appends one entry to the crash reporter's log. Called on the main thread.
  virtual void Log(std::string_view message) = 0;
};

/// Records {"sdk": "crash", "call": "Log", "args": {"message": ...}}.
class RecordingCrashReporter final : public CrashReporter {
 public:
  void Log(std::string_view message) override;
};

}  // namespace Corvantis::Core
