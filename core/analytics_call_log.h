// AnalyticsCallLog: the record that the default analytics clients keep of every call, one JSON
// object per line in "analytics.jsonl" in the persistent data folder.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Corvantis::Core {

/// Appends one line per call. Nothing is written while the build turns call recording off.
/// A failed write is reported once as a warning and the call goes on; the next failure after
/// a write that succeeded is reported again. Main thread only.
class AnalyticsCallLog {
 public:
  static constexpr const char* FILE_NAME = "analytics.jsonl";

  AnalyticsCallLog() = delete;

  /// Writes `call` as one compact JSON line (invalid UTF-8 replaced). True when the line was
  /// written; false when recording is off or the write failed.
  static bool Append(const nlohmann::json& call);
  /// The file's full path in the current persistent data folder.
  [[nodiscard]] static std::string FilePath();

 private:
  friend struct AnalyticsTestAccess;
  /// Forgets an earlier failure report (the state of a fresh process).
  static void ResetState();
};

}  // namespace Corvantis::Core
