// Application identity, the persistent data folder and host facts. Host facts are computed in
// function-local statics: thread-safe, once per process.
#include "engine/application.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <sys/utsname.h>
#include <unistd.h>
#if defined(__ANDROID__)
#include <sys/system_properties.h>
#endif

#include "engine/atomic_file.h"
#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Stands in while no info is set, so the read-only getters below answer with the same defaults
// before the first SetCurrent and after SetCurrent(nullptr). Setters must not touch it, which is
// why SetTargetFrameRate returns early instead.
const ApplicationInfo DEFAULT_INFO{};

std::atomic<ApplicationInfo*> g_current{nullptr};
// Limits the missing-info warning to one for each SetCurrent call, which clears it again.
std::atomic<bool> g_warnedNoInfo{false};

bool IsAsciiAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Builds the override variable's name byte by byte: "Space-Run 2" gives "SPACE_RUN_2_DATA_DIR".
// Each byte of a multi-byte UTF-8 letter becomes its own underscore, and names differing only in
// case or punctuation share one variable.
std::string DataDirVariableName(std::string_view productName) {
  std::string name;
  for (const char c : productName) {
    if (!IsAsciiAlphanumeric(c)) {
      name += '_';
    } else if (c >= 'a' && c <= 'z') {
      name += static_cast<char>(c - 'a' + 'A');
    } else {
      name += c;
    }
  }
  return name + "_DATA_DIR";
}

// The product name as one path component, so that it can never climb out of or replace the
// base folder it is appended to.
std::string FolderName(std::string_view productName) {
  std::string name(productName);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
  // Separators are already replaced, so "../x" is now the harmless ".._x" and only these whole
  // names are still special. An empty name would otherwise put the data straight into the shared
  // base folder.
  if (name.empty() || name == "." || name == "..") name = "Application";
  return name;
}

// Empty variables count as unset, as the XDG rules ask.
std::optional<std::string> Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The first usable source wins. The override and the product's own variable name the data folder
// itself, so no product folder is appended; XDG_DATA_HOME and HOME are shared bases and get one.
// With HOME=/home/u and product "Demo" the result is /home/u/.local/share/Demo.
fs::path ChooseDataPath(std::string_view productName,
                        const std::optional<fs::path>& explicitOverride) {
  if (explicitOverride && !explicitOverride->empty()) return *explicitOverride;
  if (auto dir = Environment(DataDirVariableName(productName))) return fs::path(*dir);
  const std::string folder = FolderName(productName);
  // A relative XDG_DATA_HOME is skipped, as the XDG rules ask, and HOME is tried next.
  if (auto xdg = Environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    return fs::path(*xdg) / folder;
  }
  if (auto home = Environment("HOME")) return fs::path(*home) / ".local" / "share" / folder;
  return fs::path(folder + "-data");
}

std::string Trimmed(std::string_view text) {
  constexpr std::string_view SPACE = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(SPACE);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(SPACE);
  return std::string(text.substr(first, last - first + 1));
}

std::string ReadDeviceName() {
  // The last byte is withheld from gethostname and stays zero, so the text is terminated even if
  // the name was cut short.
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return "localhost";
  return buffer;
}

std::string ReadDeviceModel() {
#if defined(__ANDROID__)
  char buffer[PROP_VALUE_MAX] = {};
  if (__system_property_get("ro.product.model", buffer) > 0) return Trimmed(buffer);
#elif defined(__linux__)
  // Passing an error string keeps ReadWholeFile from logging; a machine without this file is
  // normal and just falls through to "PC".
  std::string ignored;
  if (auto text = ReadWholeFile("/sys/class/dmi/id/product_name", &ignored)) {
    std::string model = Trimmed(*text);
    if (!model.empty()) return model;
  }
#endif
  return "PC";
}

std::string ReadOperatingSystem() {
  std::string text = "Unknown";
  struct utsname names {};
  if (::uname(&names) == 0) text = std::string(names.sysname) + " " + names.release;
  // os-release lives in /etc, with /usr/lib as the vendor fallback.
  std::string ignored;
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    if (auto contents = ReadWholeFile(file, &ignored)) {
      // The first readable file settles it, even when it holds no pretty name; the text is then
      // the kernel name and release alone.
      if (auto pretty = OsReleasePrettyName(*contents)) text += " (" + *pretty + ")";
      break;
    }
  }
  return text;
}

// One os-release value: quoted with '...' (literal) or "..." (backslash escapes), or bare.
std::string UnquoteOsReleaseValue(std::string_view raw) {
  // Only bare values are trimmed; spaces inside quotes belong to the value.
  if (raw.empty() || (raw.front() != '"' && raw.front() != '\'')) return Trimmed(raw);
  const char quote = raw.front();
  std::string value;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == quote) break;
    // The escaped character is taken as it stands, so \" does not end the value. A backslash that
    // is the last character has nothing to escape and is kept.
    if (quote == '"' && c == '\\' && i + 1 < raw.size()) {
      value += raw[++i];
    } else {
      value += c;
    }
  }
  return value;
}

}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::Unknown: return "Unknown";
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets the compiler
  // warn when a new enumerator is not handled.
  return "Unknown";
}

// Returns the chosen path even when the folder cannot be created; the failure is only logged, so
// callers must still expect file operations there to fail.
fs::path ResolvePersistentDataPath(std::string_view productName,
                                   const std::optional<fs::path>& explicitOverride) {
  fs::path path = ChooseDataPath(productName, explicitOverride);
  // Made absolute now so that a later change of the working directory cannot move the data.
  std::error_code ec;
  if (fs::path absolute = fs::absolute(path, ec); !ec) path = std::move(absolute);

  fs::create_directories(path, ec);
  // The error code is tested, not the return value, because create_directories also returns false
  // when the folder already exists.
  if (ec) {
    Debug::LogErrorFormat("Cannot create the persistent data folder '{}': {}", path.string(),
                          ec.message());
  } else if (!fs::is_directory(path, ec)) {
    Debug::LogErrorFormat("The persistent data folder '{}' exists but is not a folder",
                          path.string());
  }
  return path;
}

std::optional<std::string> OsReleasePrettyName(std::string_view osReleaseText) {
  constexpr std::string_view KEY = "PRETTY_NAME=";
  std::optional<std::string> found;
  while (!osReleaseText.empty()) {
    const std::size_t end = osReleaseText.find('\n');
    std::string_view line = osReleaseText.substr(0, end);
    // A last line without a newline leaves the rest empty, which ends the loop.
    osReleaseText = end == std::string_view::npos ? std::string_view{}
                                                  : osReleaseText.substr(end + 1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    if (line.substr(0, KEY.size()) != KEY) continue;
    // Like the shell that may source the file, the last assignment wins.
    std::string value = UnquoteOsReleaseValue(line.substr(KEY.size()));
    // An empty assignment also overrides: after PRETTY_NAME="A" a later PRETTY_NAME= yields
    // nullopt.
    found = value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
  }
  return found;
}

// Keeps the pointer, not a copy: the object must outlive its use here, or be replaced through
// another call first. PersistentDataPath and SetTargetFrameRate write into it.
void Application::SetCurrent(ApplicationInfo* info) {
  g_current = info;
  g_warnedNoInfo = false;
}

ApplicationInfo* Application::Current() { return g_current; }

std::string Application::Version() {
  // The pointer is loaded once, so the null test and the read see the same object even if
  // SetCurrent runs in between.
  const ApplicationInfo* info = g_current;
  return (info != nullptr ? *info : DEFAULT_INFO).version;
}

std::string Application::ProductName() {
  const ApplicationInfo* info = g_current;
  return (info != nullptr ? *info : DEFAULT_INFO).productName;
}

std::string Application::CompanyName() {
  const ApplicationInfo* info = g_current;
  return (info != nullptr ? *info : DEFAULT_INFO).companyName;
}

bool Application::IsDevelopmentBuild() {
  const ApplicationInfo* info = g_current;
  return (info != nullptr ? *info : DEFAULT_INFO).isDevelopmentBuild;
}

// The first call with an info set resolves the path, creates the folder and stores the result in
// that info. Later calls return the stored path, so changing productName or the environment
// afterwards has no effect. Without an info, each call resolves anew.
std::string Application::PersistentDataPath() {
  ApplicationInfo* info = g_current;
  if (info == nullptr) {
    return ResolvePersistentDataPath(DEFAULT_INFO.productName, std::nullopt).string();
  }
  if (info->persistentDataPath.empty()) {
    info->persistentDataPath = ResolvePersistentDataPath(info->productName, std::nullopt);
  }
  return info->persistentDataPath.string();
}

int Application::TargetFrameRate() {
  const ApplicationInfo* info = g_current;
  return (info != nullptr ? *info : DEFAULT_INFO).targetFrameRate;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
  ApplicationInfo* info = g_current;
  if (info == nullptr) {
    // exchange sets the flag and returns its old value in one step, so of several threads arriving
    // together only one logs.
    if (!g_warnedNoInfo.exchange(true)) {
      Debug::LogWarning("Application.SetTargetFrameRate: no application info is set; ignored");
    }
    return;
  }
  // Zero and all negative rates are stored as -1, so readers meet a single non-positive value from
  // this setter.
  info->targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

const std::string& SystemInfo::DeviceName() {
  static const std::string NAME = ReadDeviceName();
  return NAME;
}

const std::string& SystemInfo::DeviceModel() {
  static const std::string MODEL = ReadDeviceModel();
  return MODEL;
}

const std::string& SystemInfo::OperatingSystem() {
  static const std::string SYSTEM = ReadOperatingSystem();
  return SYSTEM;
}

int SystemInfo::ProcessorCount() {
  // hardware_concurrency may return 0 when the count is unknown; callers can rely on at least 1,
  // for example when dividing work.
  static const int COUNT = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return COUNT;
}

}  // namespace engine
