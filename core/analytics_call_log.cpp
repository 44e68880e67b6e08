// Appending to the call record without ever blocking on or replacing something that is not a
// regular file.
#include "core/analytics_call_log.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/build_setting.h"
#include "engine/application.h"
#include "engine/log.h"

namespace Corvantis::Core {
namespace {

bool& FailureReported() {
  static bool reported = false;
  return reported;
}

// Writes the whole line with O_APPEND, so concurrent processes never interleave inside a line.
// Returns "" on success, else the reason.
std::string AppendLine(const std::string& path, std::string_view line) {
  // O_NONBLOCK: a FIFO without a reader fails at once instead of stalling the frame.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  std::string error;
  if (::fstat(fd, &info) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
  } else {
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        break;
      }
      written += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return error;
}

}  // namespace

std::string AnalyticsCallLog::FilePath() {
  return engine::Application::PersistentDataPath() + "/" + FILE_NAME;
}

bool AnalyticsCallLog::Append(const nlohmann::json& call) {
  if (!BuildTools::BuildSetting::RECORD_CALLS()) return false;
  std::string line = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line.push_back('\n');
  const std::string path = FilePath();
  const std::string error = AppendLine(path, line);
  if (error.empty()) {
    FailureReported() = false;
    return true;
  }
  if (!FailureReported()) {
    FailureReported() = true;
    engine::Debug::LogWarningFormat(
        "[Corvantis.Core.AnalyticsCallLog.Append] 분석 호출 기록을 쓸 수 없습니다 ({}): {}", path,
        error);
  }
  return false;
}

void AnalyticsCallLog::ResetState() { FailureReported() = false; }

}  // namespace Corvantis::Core
