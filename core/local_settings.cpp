// The file is parsed once per version (path, size, time) and kept; a bad version is reported
// once.
#include "core/local_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/log.h"

namespace Corvantis::Core {
namespace {

// 1,048,576 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t MAXIMUM_FILE_BYTES = std::uintmax_t{1} << 20;

// Path, size and time identify the version last seen. `values` is an object at all times, empty
// for a missing or unusable file, so Get can search it without checking its type.
struct FileCache {
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool present = false;
  nlohmann::json values = nlohmann::json::object();
};

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}
FileCache& TheSettingsFileCache() {
  static FileCache cache;
  return cache;
}

void Warn(const std::filesystem::path& file, std::string_view why) {
  engine::Debug::LogWarningFormat("[Corvantis.Core.LocalSettings.Get] {} 를 사용할 수 없습니다 ({}).",
                                  file.string(), why);
}

// Brings the cache up to date with the file at `file`.
void Refresh(FileCache& cache, const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    // Resetting `present` makes a file that comes back count as new, even with the same size and
    // time. A missing file is normal and logs nothing.
    cache = FileCache{};
    cache.path = file;
    return;
  }
  const bool regular = std::filesystem::is_regular_file(status);
  const std::uintmax_t size = regular ? std::filesystem::file_size(file, ec) : 0;
  const auto time = std::filesystem::last_write_time(file, ec);
  if (cache.present && cache.path == file && cache.size == size && cache.time == time) return;
  // The version is stored with empty values before the checks. Each early return below thus leaves
  // it marked as seen, and the same bad file is neither read nor warned about again on the next
  // Get.
  cache = FileCache{file, size, time, true, nlohmann::json::object()};
  if (!regular) {
    Warn(file, "일반 파일이 아닙니다");
    return;
  }
  if (size > MAXIMUM_FILE_BYTES) {
    Warn(file, "파일이 너무 큽니다");
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) {
    Warn(file, "읽을 수 없습니다");
    return;
  }
  // With `false` as the last argument a syntax error gives a discarded value instead of an
  // exception. That value is not an object, so the one test below covers both broken text and
  // valid JSON such as [1, 2].
  nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  if (!parsed.is_object()) {
    Warn(file, "JSON 객체가 아닙니다");
    return;
  }
  cache.values = std::move(parsed);
}

}  // namespace

std::string LocalSettings::EnvironmentName(std::string_view key) {
  std::string name(ENVIRONMENT_PREFIX);
  for (char c : key) {
    // Only a-z is changed, without any locale; digits and underscores pass through. "slack_token"
    // becomes "TESSELLON_SLACK_TOKEN".
    name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name;
}

std::string LocalSettings::Get(std::string_view key) {
  // Looked up before the lock is taken, so a key set in the environment costs no file access.
  if (const char* fromEnvironment = std::getenv(EnvironmentName(key).c_str());
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return fromEnvironment;
  }
  const std::filesystem::path file =
      std::filesystem::path(engine::Application::PersistentDataPath()) / FILE_NAME;
  // Held over both the refresh and the lookup, since another thread's Refresh could replace
  // `values` in between. The result is copied out before the lock is released.
  std::lock_guard lock(CacheMutex());
  FileCache& cache = TheSettingsFileCache();
  Refresh(cache, file);
  const auto found = cache.values.find(key);
  // get<std::string>() throws on another type, so a number or null has to be turned away first.
  if (found == cache.values.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

}  // namespace Corvantis::Core
