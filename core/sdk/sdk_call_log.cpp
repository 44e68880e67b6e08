// One mutex keeps lines whole when several threads record at once.
#include "core/sdk/sdk_call_log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "core/build_setting.h"
#include "engine/application.h"
#include "engine/log.h"

namespace Corvantis::Core {
namespace {

// Turns each recorded SDK call into one JSON line and appends it to the log file. Append builds
// the line without a lock, then holds one process-wide mutex while WriteLine opens, writes and
// closes the file. A failure comes back as false plus a reason, and an atomic flag decides whether
// it is logged.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}
// Set by a failed write, cleared by a good one: a broken file is reported once, not per call.
std::atomic<bool> g_failureReported{false};

bool WriteLine(const std::filesystem::path& file, const std::string& line, std::string& reason) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  // A missing file passes this test, and the append mode below creates it.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    reason = "일반 파일이 아닙니다";
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "ab");
  if (out == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  // Saved at once because fclose may overwrite errno.
  const int writeErrno = errno;
  // Output is buffered, so a full disk may show up only here; the close result counts as much as
  // the write.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    reason = std::strerror(written ? errno : writeErrno);
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path SdkCallLog::FilePath() {
  return std::filesystem::path(engine::Application::PersistentDataPath()) / FILE_NAME;
}

bool SdkCallLog::Append(std::string_view sdk, std::string_view call, const nlohmann::json& args) {
  if (!BuildTools::BuildSetting::RECORD_CALLS()) return true;
  nlohmann::json entry = nlohmann::json::object();
  entry["sdk"] = sdk;
  entry["call"] = call;
  entry["args"] = args;
  // Indent -1 keeps the entry on one line, and invalid UTF-8 is replaced where the default handler
  // would throw.
  const std::string line =
      entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::filesystem::path file = FilePath();
  std::string reason;
  bool ok = false;
  {
    std::lock_guard lock(WriteMutex());
    ok = WriteLine(file, line, reason);
  }
  if (ok) {
    g_failureReported = false;
    return true;
  }
  // The exchange lets one of several failing threads log. It runs outside the lock with the flag
  // already set, so an error line that comes back through the crash reporter neither deadlocks nor
  // logs again.
  if (!g_failureReported.exchange(true)) {
    engine::Debug::LogErrorFormat("[Corvantis.Core.SdkCallLog.Append] {} 에 기록하지 못했습니다: {}",
                                  file.string(), reason);
  }
  return false;
}

}  // namespace Corvantis::Core
