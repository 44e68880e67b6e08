/*
 * Collects engine log messages through a handler added in the constructor and removed in the
 * destructor, with standard error switched off in between.
 */
#include "common/log_capture.h"

namespace test {

LogCapture::LogCapture() : _stderrWas(engine::Debug::StderrEnabled()) {
  engine::Debug::SetStderrEnabled(false);
  engine::Debug::LogMessageReceived().Add({this, &LogCapture::OnMessage});
}

LogCapture::~LogCapture() {
  engine::Debug::LogMessageReceived().Remove({this, &LogCapture::OnMessage});
  // The earlier setting returns, so an inner capture leaves an outer one silent.
  engine::Debug::SetStderrEnabled(_stderrWas);
}

void LogCapture::OnMessage(const std::string& condition, const std::string& stackTrace,
                           engine::LogType type) {
  _entries.push_back({condition, stackTrace, type});
}

int LogCapture::Count(engine::LogType type, std::string_view text) const {
  int n = 0;
  for (const Entry& e : _entries) {
    // An empty text is found in every message, so the default counts by type alone.
    if (e.type == type && e.condition.find(text) != std::string::npos) ++n;
  }
  return n;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const Entry& e : _entries) {
    if (e.condition.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace test
