// Records what the engine log says while it is alive, and keeps it off standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace test {

class LogCapture {
 public:
  struct Entry {
    std::string condition;
    std::string stackTrace;
    engine::LogType type;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<Entry>& Entries() const { return _entries; }
  /// How many messages of `type` contain `text`.
  [[nodiscard]] int Count(engine::LogType type, std::string_view text = {}) const;
  [[nodiscard]] bool Contains(std::string_view text) const;
  void Clear() { _entries.clear(); }

 private:
  void OnMessage(const std::string& condition, const std::string& stackTrace,
                 engine::LogType type);

  std::vector<Entry> _entries;
  bool _stderrWas;
};

}  // namespace test
