// Whole-file reads and atomic writes: contents, failure reporting without leftovers, and a
// writer killed at arbitrary moments, which must never leave a torn or empty target.
#include "engine/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/pipe_io.h"
#include "common/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::ReadWholeFile;
using engine::WriteFileAtomically;

// Every entry of a directory tree, relative to its root, sorted.
std::vector<std::string> ListTree(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    names.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a forked child and returns the text it produced, or "<timeout>" / "<crash>".
// The child is bounded in time and dies with the parent.
template <class F>
std::string RunInChild(F body) {
  int fds[2];
  if (::pipe(fds) != 0) return "<pipe failed>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    test::WriteToPipe(fds[1], body());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  const bool done =
      test::ReadFromPipe(fds[0], report, std::chrono::steady_clock::now() + std::chrono::seconds(60));
  ::close(fds[0]);
  if (!done) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!done) return "<timeout>";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<crash>";
  return report;
}

TEST(AtomicFileTest, WritesAndReadsBackExactBytes) {
  const std::string binary("a\0b\xff\xfe\n\r\x01z", 9);
  const std::string large(3 * 1024 * 1024 + 17, 'q');
  struct Case {
    const char* name;
    const char* relativePath;
    const char* previous;  // nullptr: no file before the write
    std::string bytes;
  };
  const Case cases[] = {
      {"new file", "a.txt", nullptr, "hello\n"},
      {"replaces a longer file", "b.txt", "a much longer previous content", "short"},
      {"empty contents", "c.txt", "something", ""},
      {"binary bytes", "d.bin", nullptr, binary},
      {"large contents", "e.bin", "x", large},
      {"creates missing folders", "one/two/three/f.txt", nullptr, "deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path target = dir / c.relativePath;
    if (c.previous != nullptr) test::WriteFileText(target, c.previous);

    std::string error = "untouched";
    ASSERT_TRUE(WriteFileAtomically(target, c.bytes, &error)) << error;
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(test::ReadFileText(target), c.bytes);
    const std::optional<std::string> read = ReadWholeFile(target);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.bytes);

    // Nothing but the target (and its folders) is left behind.
    std::vector<std::string> expected;
    for (fs::path p = fs::path(c.relativePath); !p.empty(); p = p.parent_path()) {
      expected.push_back(p.string());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListTree(dir.Path()), expected);
  }
}

TEST(AtomicFileTest, KeepsPermissionBitsOfReplacedFile) {
  test::TempDir dir;
  const fs::path target = dir / "secret.json";
  test::WriteFileText(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(AtomicFileTest, FailureReportsReasonAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    const char* target;    // relative to the test folder
    const char* reason;    // expected in the error text
  };
  // The test folder holds a regular file "plain" (old contents) and a folder "folder".
  const Case cases[] = {
      {"target is a folder", "folder", "Is a directory"},
      {"parent is a file", "plain/child.txt", "Not a directory"},
      {"path names no file", "folder/", "names no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteFileText(dir / "plain", "old contents");
    fs::create_directory(dir / "folder");
    const std::vector<std::string> before = ListTree(dir.Path());

    const fs::path target = dir.Path() / c.target;
    std::string error;
    test::LogCapture log;
    EXPECT_FALSE(WriteFileAtomically(target, "new contents", &error));
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(log.Entries().empty()) << "the reason went to *error, not the log";

    EXPECT_EQ(ListTree(dir.Path()), before);
    EXPECT_EQ(test::ReadFileText(dir / "plain"), "old contents");
  }
}

TEST(AtomicFileTest, WithoutErrorOutputTheReasonIsLogged) {
  test::TempDir dir;
  fs::create_directory(dir / "folder");
  const fs::path missing = dir / "missing.txt";
  test::LogCapture log;

  EXPECT_FALSE(WriteFileAtomically(dir / "folder", "x"));
  EXPECT_EQ(log.Count(engine::LogType::Error, (dir / "folder").string()), 1);

  EXPECT_FALSE(ReadWholeFile(missing).has_value());
  EXPECT_EQ(log.Count(engine::LogType::Error, missing.string()), 1);
  EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(AtomicFileTest, ReadReportsWhyItFailed) {
  test::TempDir dir;
  fs::create_directory(dir / "folder");
  struct Case {
    fs::path path;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "missing.txt", "No such file or directory"},
      {dir / "folder", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_FALSE(ReadWholeFile(c.path, &error).has_value());
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AtomicFileTest, ReadsFilesThatReportNoSize) {
  // Files in /proc claim a size of 0; they must still be read to the end.
  const std::optional<std::string> status = ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(status->find("Pid:"), std::string::npos);
}

TEST(AtomicFileTest, RemovesOnlyTemporariesOfDeadWriters) {
  // A child that has exited and been reaped is a pid with no process behind it.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);

  test::TempDir dir;
  const std::vector<std::string> removed = {
      fmt::format("prefs.json.tmp-{}-0", dead),
      fmt::format("prefs.json.tmp-{}-17", dead),
  };
  const std::vector<std::string> kept = {
      "prefs.json",
      fmt::format("prefs.json.tmp-{}-3", ::getpid()),  // a live writer
      fmt::format("prefs.json.tmp-{}-x", dead),        // not a counter
      fmt::format("prefs.json.tmp-{}", dead),          // no counter
      fmt::format("prefs.json.tmp--{}-1", dead),       // no pid
      fmt::format("other.json.tmp-{}-0", dead),        // another file's temporary
      fmt::format("prefs.json.bak.tmp-{}-0", dead),
  };
  for (const auto& name : removed) test::WriteFileText(dir / name, "partial");
  for (const auto& name : kept) test::WriteFileText(dir / name, "keep");

  EXPECT_EQ(engine::RemoveStaleTemporaryFiles(dir / "prefs.json"), removed.size());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListTree(dir.Path()), expected);
}

// Contents of version `n`: the first line names the version, the size varies with it, so a
// torn file shows up as a mismatch against the version it claims to be.
std::string VersionContents(long n) {
  std::string text = fmt::format("version {}\n", n);
  const std::size_t size = 300 * 1024 + static_cast<std::size_t>(n % 7) * 41 * 1024;
  const std::string filler = fmt::format("<{}>", n);
  while (text.size() < size) text += filler;
  return text + "\nend\n";
}

// The version whose complete contents `text` is, or -1.
long CompleteVersion(const std::string& text) {
  long n = -1;
  if (std::sscanf(text.c_str(), "version %ld\n", &n) != 1) return -1;
  return text == VersionContents(n) ? n : -1;
}

TEST(AtomicFileTest, KilledWriterLeavesOldOrNewContents) {
  test::TempDir dir;
  const fs::path target = dir / "state.txt";
  ASSERT_TRUE(WriteFileAtomically(target, VersionContents(0)));
  long lastSeen = 0;

  constexpr int ITERATIONS = 30;
  constexpr long VERSIONS_PER_CHILD = 1'000'000;
  for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
    SCOPED_TRACE(fmt::format("iteration {}", iteration));
    const long first = (iteration + 1) * VERSIONS_PER_CHILD;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Writes versions back to back until killed; says so once the first one is complete.
      for (long n = first; n < first + VERSIONS_PER_CHILD; ++n) {
        std::string error;
        if (!WriteFileAtomically(target, VersionContents(n), &error)) {
          test::WriteToPipe(fds[1], "F" + error);
          ::_exit(1);
        }
        if (n == first) test::WriteToPipe(fds[1], "W");
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    std::string signal;
    const bool started = test::ReadFromPipe(fds[0], signal, std::chrono::steady_clock::now() +
                                                          std::chrono::seconds(30), 1);
    // Kill at a different moment each time, 0 to 22 ms after the first complete write.
    if (started && signal == "W") {
      std::this_thread::sleep_for(std::chrono::microseconds((iteration * 7919) % 23000));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    ASSERT_EQ(signal, "W") << "the child did not complete its first write";

    const std::optional<std::string> text = ReadWholeFile(target);
    ASSERT_TRUE(text.has_value());
    const long version = CompleteVersion(*text);
    ASSERT_NE(version, -1) << "torn contents of " << text->size() << " bytes";
    // The child's first write completed, so the file moved on to one of its versions.
    EXPECT_GE(version, first);
    EXPECT_LT(version, first + VERSIONS_PER_CHILD);
    lastSeen = version;
  }

  // Writers killed mid-write may have left temporaries; they are all stale now.
  engine::RemoveStaleTemporaryFiles(target);
  EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{"state.txt"});
  EXPECT_EQ(CompleteVersion(test::ReadFileText(target)), lastSeen);
}

TEST(AtomicFileTest, FileSizeLimitFailsCleanlyAndKeepsOldContents) {
  test::TempDir dir;
  const fs::path target = dir / "state.txt";
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  const std::string big(64 * 1024, 'n');

  // In a child, so that the limit and the ignored signal stay there.
  const std::string report = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{4096, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool limited = WriteFileAtomically(target, big, &error);
    const std::vector<std::string> left = ListTree(dir.Path());
    const std::string old = test::ReadFileText(target);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool lifted = WriteFileAtomically(target, big);
    return fmt::format("limited={} files={} old={} error={}\nlifted={}", limited,
                       fmt::join(left, ","), old, error, lifted);
  });

  const std::string expectedReason = std::strerror(EFBIG);
  EXPECT_NE(report.find("limited=false files=state.txt old=old error="), std::string::npos)
      << report;
  EXPECT_NE(report.find(expectedReason), std::string::npos) << report;
  EXPECT_NE(report.find("\nlifted=true"), std::string::npos) << report;
  EXPECT_EQ(test::ReadFileText(target), big);
  EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{"state.txt"});
}

}  // namespace
