// Application facts: the persistent data folder's order of sources, the facade's defaults and
// forwarding, and host facts checked against the system itself.
#include "engine/application.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using engine::Application;
using engine::ApplicationInfo;
using engine::ResolvePersistentDataPath;
using engine::RuntimePlatform;
using engine::SystemInfo;

// Saves environment variables and the working directory, and puts them back at the end.
class EnvironmentGuard {
 public:
  // Takes the names by value so that each can be moved into the map as its key.
  explicit EnvironmentGuard(std::vector<std::string> names) {
    for (std::string& name : names) {
      const char* value = std::getenv(name.c_str());
      // The value is copied at once, because a later setenv or unsetenv may invalidate the pointer
      // getenv returned. An unset variable is kept as nullopt, which is not the same as one set to
      // "".
      _saved.emplace(std::move(name), value != nullptr ? std::optional<std::string>(value)
                                                       : std::nullopt);
    }
    _directory = fs::current_path();
  }
  ~EnvironmentGuard() {
    // A variable that was unset at construction is removed again rather than left empty, since Set
    // unsets on nullopt.
    for (const auto& [name, value] : _saved) Set(name, value);
    fs::current_path(_directory);
  }
  // A copy would restore the same state a second time, at its own end of scope.
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  // Static, so that tests can change variables in the middle of a test with the same rule the
  // destructor uses: nullopt unsets, and a string, even an empty one, replaces what is there. It
  // saves nothing itself, so the name must already be listed in a live guard.
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> _saved;
  fs::path _directory;
};

// Tests make a local ApplicationInfo current by its address. Clearing it here also covers a test
// that returns early from an ASSERT, so that no later test reads a pointer into a stack frame that
// is gone.
struct ApplicationGuard {
  ~ApplicationGuard() { Application::SetCurrent(nullptr); }
};

TEST(ApplicationTest, PlatformNames) {
  // The last row casts a number without an enumerator of its own, which must fall back to
  // "Unknown" like the Unknown value itself.
  const std::pair<RuntimePlatform, const char*> cases[] = {
      {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
      {RuntimePlatform::Android, "Android"},
      {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
      {RuntimePlatform::OSXPlayer, "OSXPlayer"},
      {RuntimePlatform::Unknown, "Unknown"},
      {static_cast<RuntimePlatform>(42), "Unknown"},
  };
  for (const auto& [platform, name] : cases) {
    EXPECT_STREQ(engine::RuntimePlatformName(platform), name);
  }
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(engine::CurrentPlatform(), RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(Application::Platform(), RuntimePlatform::LinuxPlayer);
#endif
}

TEST(ApplicationTest, PersistentDataPathSourcesInOrder) {
  EnvironmentGuard guard({"TESSELLON_DATA_DIR", "XDG_DATA_HOME", "HOME"});
  test::TempDir dir;
  const fs::path root = dir.Path();
  fs::create_directory(root / "cwd");
  // Relative overrides and the last fallback are resolved against the working directory, so it is
  // moved into the temporary folder to keep what they create there.
  fs::current_path(root / "cwd");
  // Read back from the system instead of reusing root / "cwd", as the two differ in spelling when
  // the temporary folder is reached through a symbolic link.
  const fs::path cwd = fs::current_path();

  // In each optional field nullopt means not given or not set, while an empty value means given
  // but empty. The resolver must treat both as absent and move on to the next source.
  struct Case {
    const char* name;
    std::optional<fs::path> override;
    std::optional<std::string> productVariable;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
  };
  const std::string xdg = (root / "xdg").string();
  const std::string home = (root / "home").string();
  const std::string product = (root / "product").string();
  // Most rows also fill the sources that rank lower, so a wrong order shows up as a wrong path.
  // The override and the product variable name the folder itself, whereas XDG_DATA_HOME and HOME
  // are bases: xdg gives xdg/Tessellon, and home gives home/.local/share/Tessellon.
  const Case cases[] = {
      {"override wins", root / "override", product, xdg, home, root / "override"},
      {"relative override is made absolute", fs::path("rel/data"), product, xdg, home,
       cwd / "rel/data"},
      {"empty override counts as none", fs::path(), product, xdg, home, root / "product"},
      {"product variable", std::nullopt, product, xdg, home, root / "product"},
      {"empty product variable skipped", std::nullopt, "", xdg, home, root / "xdg/Tessellon"},
      {"XDG data home", std::nullopt, std::nullopt, xdg, home, root / "xdg/Tessellon"},
      {"relative XDG data home ignored", std::nullopt, std::nullopt, "relative/xdg", home,
       root / "home/.local/share/Tessellon"},
      {"empty XDG data home skipped", std::nullopt, std::nullopt, "", home,
       root / "home/.local/share/Tessellon"},
      {"home", std::nullopt, std::nullopt, std::nullopt, home,
       root / "home/.local/share/Tessellon"},
      {"current directory last", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       cwd / "Tessellon-data"},
      {"empty home skipped", std::nullopt, std::nullopt, std::nullopt, "",
       cwd / "Tessellon-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three variables are set or unset for every case, so nothing carries over from the case
    // before.
    EnvironmentGuard::Set("TESSELLON_DATA_DIR", c.productVariable);
    EnvironmentGuard::Set("XDG_DATA_HOME", c.xdg);
    EnvironmentGuard::Set("HOME", c.home);
    test::LogCapture log;
    const fs::path path = ResolvePersistentDataPath("Tessellon", c.override);
    EXPECT_EQ(path, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << "the folder is created";
    // Falling through to a later source is normal and must not be logged.
    EXPECT_TRUE(log.Entries().empty());
  }
}

TEST(ApplicationTest, ProductNameShapesVariableAndFolder) {
  EnvironmentGuard guard({"XDG_DATA_HOME", "HOME", "STAR_SWIPE_2__DATA_DIR", "TESSELLON_DATA_DIR",
                          "_DATA_DIR"});
  test::TempDir dir;
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", dir.Path().c_str(), 1);
  // With XDG_DATA_HOME unset and HOME in the temporary folder, this is the base whenever no
  // product variable is set.
  const fs::path share = dir.Path() / ".local/share";

  // The variable's name comes from the product name.
  const std::pair<const char*, const char*> variables[] = {
      {"Star Swipe 2!", "STAR_SWIPE_2__DATA_DIR"},
      {"tessellon", "TESSELLON_DATA_DIR"},
  };
  // Letters are upper-cased and other characters except digits become '_', then "_DATA_DIR"
  // follows. "Star Swipe 2!" gives "STAR_SWIPE_2_" and so two underscores in a row. Each variable
  // is unset again, or it would decide the folder for the same product name in the loop below.
  for (const auto& [productName, variable] : variables) {
    SCOPED_TRACE(productName);
    const fs::path chosen = dir.Path() / variable;
    ::setenv(variable, chosen.c_str(), 1);
    EXPECT_EQ(ResolvePersistentDataPath(productName, std::nullopt), chosen);
    ::unsetenv(variable);
  }

  // The folder name never leaves the base folder, whatever the product name.
  const std::pair<const char*, const char*> folders[] = {
      {"Star Swipe 2!", "Star Swipe 2!"},
      {"../escape", ".._escape"},
      {"a/b", "a_b"},
      {"..", "Application"},
      {"", "Application"},
  };
  // A '/' becomes '_', so "../escape" turns into the single component ".._escape". A bare ".." has
  // no separator to replace yet would still climb out, so it gets the fixed name, as does an empty
  // product name.
  for (const auto& [productName, folder] : folders) {
    SCOPED_TRACE(productName);
    EXPECT_EQ(ResolvePersistentDataPath(productName, std::nullopt), share / folder);
  }
}

TEST(ApplicationTest, FolderThatCannotBeCreatedIsReportedAndStillReturned) {
  test::TempDir dir;
  test::WriteFileText(dir / "file", "not a folder");
  const std::pair<const char*, fs::path> cases[] = {
      {"under a regular file", dir / "file" / "data"},
      {"is a regular file", dir / "file"},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    test::LogCapture log;
    EXPECT_EQ(ResolvePersistentDataPath("Tessellon", path), path);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    // Together with the total above, this shows that the one error logged is the one naming the
    // path.
    EXPECT_EQ(log.Count(engine::LogType::Error, path.string()), 1);
  }
}

TEST(ApplicationTest, FacadeDefaultsWithoutCurrentInfo) {
  ApplicationGuard appGuard;
  EnvironmentGuard envGuard({"TESSELLON_DATA_DIR"});
  test::TempDir dir;
  ::setenv("TESSELLON_DATA_DIR", (dir / "data").c_str(), 1);
  // Starts from no current info, whatever ran earlier in the process.
  Application::SetCurrent(nullptr);

  EXPECT_EQ(Application::ProductName(), "Tessellon");
  EXPECT_EQ(Application::CompanyName(), "Corvantis");
  EXPECT_EQ(Application::Version(), "0.1.0");
  EXPECT_FALSE(Application::IsDevelopmentBuild());
  EXPECT_EQ(Application::TargetFrameRate(), -1);
  // The default product name leads to TESSELLON_DATA_DIR, so the facade resolves the folder even
  // with no info to store it in.
  EXPECT_EQ(Application::PersistentDataPath(), (dir / "data").string());

  test::LogCapture log;
  Application::SetTargetFrameRate(30);
  Application::SetTargetFrameRate(60);
  EXPECT_EQ(Application::TargetFrameRate(), -1);
  // Two ignored calls share a single warning, so code that sets the rate repeatedly does not flood
  // the log.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
}

TEST(ApplicationTest, FacadeReadsAndUpdatesCurrentInfo) {
  ApplicationGuard appGuard;
  EnvironmentGuard envGuard({"OTHER_GAME_DATA_DIR"});
  test::TempDir dir;
  ::setenv("OTHER_GAME_DATA_DIR", (dir / "other").c_str(), 1);

  ApplicationInfo info;
  info.productName = "Other Game";
  info.companyName = "Someone";
  info.version = "2.3.4";
  info.isDevelopmentBuild = true;
  // The facade keeps the address, not a copy: the checks below see its writes in info and it sees
  // theirs. The info must therefore outlive its time as the current one.
  Application::SetCurrent(&info);
  EXPECT_EQ(Application::Current(), &info);
  EXPECT_EQ(Application::ProductName(), "Other Game");
  EXPECT_EQ(Application::CompanyName(), "Someone");
  EXPECT_EQ(Application::Version(), "2.3.4");
  EXPECT_TRUE(Application::IsDevelopmentBuild());

  // An unresolved folder is resolved for the current product and remembered.
  EXPECT_EQ(Application::PersistentDataPath(), (dir / "other").string());
  EXPECT_EQ(info.persistentDataPath, dir / "other");
  // A folder already present in the info is returned as it is, although the environment variable
  // still names the other one.
  info.persistentDataPath = dir / "explicit";
  EXPECT_EQ(Application::PersistentDataPath(), (dir / "explicit").string());

  // Zero and negative requests are both stored as -1, the same value the facade reports when there
  // is no current info.
  const std::pair<int, int> rates[] = {{60, 60}, {1, 1}, {0, -1}, {-5, -1}, {144, 144}};
  for (const auto& [requested, stored] : rates) {
    Application::SetTargetFrameRate(requested);
    EXPECT_EQ(info.targetFrameRate, stored) << requested;
    EXPECT_EQ(Application::TargetFrameRate(), stored) << requested;
  }
}

TEST(ApplicationTest, OsReleasePrettyName) {
  // The value may be bare or in either kind of quotes, and backslash escapes are undone inside
  // double quotes. The key has to start its line, apart from indentation, which rules out the
  // comment and NOT_PRETTY_NAME. The last assignment wins, and an empty value counts as none.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME=Arch", "Arch"},
      {"PRETTY_NAME=Arch\r\n", "Arch"},
      {"PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
      {"PRETTY_NAME=\"A \\\"quoted\\\" \\\\ name\"\n", "A \"quoted\" \\ name"},
      {"  PRETTY_NAME=\"Indented\"\n", "Indented"},
      {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"last\"\n", "last"},
      {"PRETTY_NAME=\"\"\n", std::nullopt},
      {"# PRETTY_NAME=\"comment\"\n", std::nullopt},
      {"NOT_PRETTY_NAME=\"other\"\n", std::nullopt},
      {"NAME=Debian\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(engine::OsReleasePrettyName(text), expected) << text;
  }
}

TEST(ApplicationTest, SystemInfoDescribesThisHost) {
  EXPECT_GE(SystemInfo::ProcessorCount(), 1);
  EXPECT_FALSE(SystemInfo::DeviceModel().empty());

  char host[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the string even if the
  // name was cut off without a terminator.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(SystemInfo::DeviceName(), host[0] != '\0' ? std::string(host) : "localhost");

  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  std::string expected = std::string(names.sysname) + " " + names.release;
  // Passing an error output keeps a failed read out of the log; a host without this file is not a
  // test failure.
  std::string ignored;
  if (auto osRelease = engine::ReadWholeFile("/etc/os-release", &ignored)) {
    // For example, "Linux 6.1.0" becomes "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))". Without a
    // pretty name the kernel's name and release stand alone.
    if (auto pretty = engine::OsReleasePrettyName(*osRelease)) expected += " (" + *pretty + ")";
  }
  EXPECT_EQ(SystemInfo::OperatingSystem(), expected);
}

}  // namespace
