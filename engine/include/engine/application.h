// Facts about the running application and the machine: product identity, platform, where
// persistent data lives, the frame-rate target, and host details for logs and bug reports.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, WindowsPlayer, OSXPlayer, Unknown };

/// "LinuxPlayer", "Android", ...; "Unknown" for values outside the enumeration.
[[nodiscard]] const char* RuntimePlatformName(RuntimePlatform platform);

/// The platform this binary was compiled for.
[[nodiscard]] constexpr RuntimePlatform CurrentPlatform() {
#if defined(__ANDROID__)  // Android also defines __linux__, so it is tested first.
  return RuntimePlatform::Android;
#elif defined(__linux__)
  return RuntimePlatform::LinuxPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#else
  return RuntimePlatform::Unknown;
#endif
}

/// Identity and settings of the running application; the engine's world owns one.
struct ApplicationInfo {
  std::string productName = "Tessellon";
  std::string companyName = "Corvantis";
  std::string version = "0.1.0";
  bool isDevelopmentBuild = false;
  /// Empty until resolved; Application::PersistentDataPath() resolves it on first use.
  std::filesystem::path persistentDataPath;
  /// Frames per second to aim for; -1 means the platform's default.
  int targetFrameRate = -1;
};

/// The folder for preferences and saves, first match wins:
///  1. `explicitOverride` (the executables' --data-dir),
///  2. the environment variable `<PRODUCT>_DATA_DIR` (the product name upper-cased, every
///     character other than A-Z and 0-9 replaced by '_', e.g. TESSELLON_DATA_DIR),
///  3. `$XDG_DATA_HOME/<productName>` (only when absolute, as the XDG rules require),
///  4. `$HOME/.local/share/<productName>`,
///  5. `<current directory>/<productName>-data`.
/// Empty values count as unset; relative choices are made absolute against the current
/// directory. The folder is created; if that fails an error is logged and the path is still
/// returned. A product name that is not a plain folder name ('/' or "..") is made one.
[[nodiscard]] std::filesystem::path ResolvePersistentDataPath(
    std::string_view productName, const std::optional<std::filesystem::path>& explicitOverride);

/// Static access to the current ApplicationInfo. Without one, the getters answer with the
/// defaults of ApplicationInfo and SetTargetFrameRate logs one warning and does nothing.
class Application {
 public:
  static void SetCurrent(ApplicationInfo* info);
  [[nodiscard]] static ApplicationInfo* Current();

  [[nodiscard]] static std::string Version();
  [[nodiscard]] static std::string ProductName();
  [[nodiscard]] static std::string CompanyName();
  [[nodiscard]] static RuntimePlatform Platform() { return CurrentPlatform(); }
  [[nodiscard]] static bool IsDevelopmentBuild();
  /// The persistent data folder as text. An empty path in the current info is resolved with
  /// ResolvePersistentDataPath (no override) and stored back; without current info it is
  /// resolved for the default product name on every call.
  [[nodiscard]] static std::string PersistentDataPath();
  [[nodiscard]] static int TargetFrameRate();
  /// Values of 0 or below mean "platform default" and are stored as -1.
  static void SetTargetFrameRate(int framesPerSecond);
};

/// Static facts about the host, read once on first use and cached. Safe from any thread.
class SystemInfo {
 public:
  /// The host name; "localhost" when it cannot be read.
  [[nodiscard]] static const std::string& DeviceName();
  /// On Linux the DMI product name (trimmed), else "PC".
  [[nodiscard]] static const std::string& DeviceModel();
  /// Kernel name and release, plus the distribution's PRETTY_NAME when known, e.g.
  /// "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))".
  [[nodiscard]] static const std::string& OperatingSystem();
  /// Hardware threads; at least 1.
  [[nodiscard]] static int ProcessorCount();
};

/// The PRETTY_NAME value of os-release text (KEY=VALUE lines, values optionally quoted with
/// shell-style escapes), or nullopt when absent or empty.
[[nodiscard]] std::optional<std::string> OsReleasePrettyName(std::string_view osReleaseText);

}  // namespace engine
