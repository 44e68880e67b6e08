// Whole-file reads and atomic writes: contents, failure reporting without leftovers, a writer
// killed at arbitrary moments, which must never leave a torn or empty target, and paths that
// are not plain files: devices and FIFOs are written through, links keep linking.
#include "engine/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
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
#include "common/output_target.h"
#include "common/pipe_io.h"
#include "common/run_in_child.h"
#include "common/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::ReadWholeFile;
using engine::WriteFileAtomically;

// Every entry of a directory tree, relative to its root, sorted.
std::vector<std::string> ListTree(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().lexically_relative(root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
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
      {"target is a folder", "folder", "is a folder"},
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
  const std::string report = test::RunInChild([&] {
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

using test::OutputTarget;
using Kind = OutputTarget::Kind;

// A device or FIFO receives a stream: writes follow each other. A link's file is replaced.
bool IsStream(Kind kind) {
  return kind == Kind::Terminal || kind == Kind::DeviceNode || kind == Kind::Fifo ||
         kind == Kind::LinkToTerminal || kind == Kind::LinkToFifo;
}

// Every byte value, then more than a pipe's or a terminal's buffer holds, so that the writer
// has to wait for its reader and nothing is translated on the way.
std::string StreamBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  while (bytes.size() < 300 * 1024) bytes += fmt::format("line {}\r\n", bytes.size());
  return bytes;
}

class AtomicFileTarget : public testing::TestWithParam<Kind> {};

TEST_P(AtomicFileTarget, TheBytesReachWhatThePathNamesAndThePathStays) {
  test::TempDir dir;
  OutputTarget target(GetParam(), dir.Path());
  if (!target.Unavailable().empty()) GTEST_SKIP() << target.Unavailable();
  const std::string first = StreamBytes();
  const std::string second = "second, shorter write\n";

  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target.Path(), first, &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(target.Path(), second, &error)) << error;
  const std::string received = target.Received();
  const std::string expected = !target.Delivers()       ? ""
                               : IsStream(GetParam()) ? first + second
                                                      : second;
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the bytes differ";
  EXPECT_EQ(target.Changed(), "");
}

// A store that must only ever hold a file of its own refuses a device or FIFO, and says what
// it found; it still replaces the file a link names.
TEST_P(AtomicFileTarget, WithoutWriteThroughOnlyFilesAreWritten) {
  test::TempDir dir;
  OutputTarget target(GetParam(), dir.Path());
  if (!target.Unavailable().empty()) GTEST_SKIP() << target.Unavailable();

  std::string error;
  const bool written = WriteFileAtomically(target.Path(), "data\n", &error,
                                           {.createFolders = true, .writeThrough = false});
  if (IsStream(GetParam())) {
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(target.Path().string()), std::string::npos) << error;
    const bool fifo = GetParam() == Kind::Fifo || GetParam() == Kind::LinkToFifo;
    EXPECT_NE(error.find(fifo ? "a FIFO" : "a character device"), std::string::npos) << error;
    EXPECT_EQ(target.Received(), "");
  } else {
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(target.Received(), "data\n");
  }
  EXPECT_EQ(target.Changed(), "");
}

// The up-front check of an output path takes every such target without writing to it, or
// opening it: a FIFO with no writer would otherwise wait.
TEST_P(AtomicFileTarget, CheckOutputPathTakesItWithoutTouchingIt) {
  test::TempDir dir;
  OutputTarget target(GetParam(), dir.Path());
  if (!target.Unavailable().empty()) GTEST_SKIP() << target.Unavailable();
  std::string error;
  EXPECT_TRUE(engine::CheckOutputPath(target.Path(), &error)) << error;
  const std::string received = target.Received();
  EXPECT_EQ(received, GetParam() == Kind::LinkToFile || GetParam() == Kind::LinkChain
                          ? OutputTarget::OLD_CONTENTS
                          : "");
  EXPECT_EQ(target.Changed(), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicFileTarget,
                         testing::Values(Kind::Terminal, Kind::DeviceNode, Kind::Fifo,
                                         Kind::LinkToFile, Kind::LinkChain, Kind::DanglingLink,
                                         Kind::LinkToTerminal, Kind::LinkToFifo),
                         [](const testing::TestParamInfo<Kind>& param) {
                           return std::string(test::KindName(param.param));
                         });

// Paths an output cannot go to: the check and a write that makes no folders fail alike, with
// one line that names the path, and neither leaves anything behind.
TEST(AtomicFileTest, BadOutputPathsAreRefusedAlikeByTheCheckAndTheWrite) {
  struct Case {
    const char* name;
    const char* target;  // relative to the test folder
    const char* reason;
  };
  // The test folder holds a file "plain", a folder "folder", a link "dangling" into a missing
  // folder and a link "loop" to itself.
  const Case cases[] = {
      {"missing folders", "a/b/c/r.json", "the folder '"},
      {"parent is a file", "plain/r.json", "Not a directory"},
      {"target is a folder", "folder", "is a folder"},
      {"path names no file", "folder/", "names no file"},
      {"link into a missing folder", "dangling", "does not exist"},
      {"link to itself", "loop", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteFileText(dir / "plain", "old contents");
    fs::create_directory(dir / "folder");
    fs::create_symlink("missing/r.json", dir / "dangling");
    fs::create_symlink("loop", dir / "loop");
    const std::vector<std::string> before = ListTree(dir.Path());
    const fs::path target = dir.Path() / c.target;

    std::string checkError;
    EXPECT_FALSE(engine::CheckOutputPath(target, &checkError));
    std::string writeError;
    EXPECT_FALSE(WriteFileAtomically(target, "new", &writeError, {.createFolders = false}));
    for (const std::string& error : {checkError, writeError}) {
      EXPECT_NE(error.find(target.string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(ListTree(dir.Path()), before);
    EXPECT_EQ(test::ReadFileText(dir / "plain"), "old contents");
  }
}

TEST(AtomicFileTest, CheckOutputPathRefusesAFolderItMayNotWriteTo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  test::TempDir dir;
  fs::create_directory(dir / "locked");
  test::WriteFileText(dir / "locked" / "r.json", "old");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0500), 0);
  for (const char* name : {"new.json", "r.json"}) {
    std::string error;
    EXPECT_FALSE(engine::CheckOutputPath(dir / "locked" / name, &error)) << name;
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
  }
  ::chmod((dir / "locked").c_str(), 0700);
}

// A writer killed inside its write (here by a file-size limit with SIGXFSZ at its default)
// leaves its temporary beside the target; the next write of that target removes it, also
// when the target is reached through a link.
TEST(AtomicFileTest, TheNextWriteRemovesWhatAKilledWriterLeft) {
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
    test::TempDir dir;
    fs::create_directory(dir / "files");
    const fs::path file = dir / "files" / "out.bin";
    const fs::path written = throughLink ? dir / "link" : file;
    if (throughLink) fs::create_symlink(fs::path("files") / "out.bin", written);
    ASSERT_TRUE(WriteFileAtomically(written, "old"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      (void)WriteFileAtomically(written, std::string(64 * 1024, 'k'));
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    const std::vector<std::string> left = ListTree(dir / "files");
    ASSERT_EQ(left.size(), 2u) << "the killed writer left its temporary";

    ASSERT_TRUE(WriteFileAtomically(written, "new"));
    EXPECT_EQ(ListTree(dir / "files"), std::vector<std::string>{"out.bin"});
    EXPECT_EQ(test::ReadFileText(file), "new");
    EXPECT_EQ(fs::is_symlink(written), throughLink);
  }
}

// A FIFO's reader that goes away mid-write fails the write with EPIPE; the default SIGPIPE
// would have ended the process. The thread's signal mask is as it was afterwards.
TEST(AtomicFileTest, AReaderThatLeavesFailsTheWriteWithoutEndingTheProcess) {
  test::TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string report = test::RunInChild([&] {
    ::signal(SIGPIPE, SIG_DFL);
    std::thread reader([&] {
      const int fd = ::open(fifo.c_str(), O_RDONLY);
      char byte = 0;
      (void)::read(fd, &byte, 1);
      ::close(fd);
    });
    std::string error;
    const bool written = WriteFileAtomically(fifo, std::string(4 << 20, 'p'), &error);
    reader.join();
    sigset_t blocked;
    sigset_t pending;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    sigpending(&pending);
    return fmt::format("written={} blocked={} pending={} error={}", written,
                       sigismember(&blocked, SIGPIPE), sigismember(&pending, SIGPIPE), error);
  });
  EXPECT_NE(report.find("written=false blocked=0 pending=0 error="), std::string::npos) << report;
  EXPECT_NE(report.find(std::strerror(EPIPE)), std::string::npos) << report;
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A link to a descriptor of this process (what /dev/stdout is) writes through that descriptor:
// a pipe's reader gets the bytes, and a file keeps its inode and gets them where the
// descriptor stands, between what it wrote before and after.
TEST(AtomicFileTest, ALinkToOurOwnDescriptorWritesThroughIt) {
  test::TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  fs::create_symlink(fmt::format("/proc/self/fd/{}", fds[1]), dir / "to-pipe");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(dir / "to-pipe", "through the pipe\n", &error)) << error;
  ::close(fds[1]);
  std::string piped;
  EXPECT_TRUE(test::ReadFromPipe(fds[0], piped, std::chrono::steady_clock::now() +
                                                    std::chrono::seconds(10)));
  ::close(fds[0]);
  EXPECT_EQ(piped, "through the pipe\n");

  const fs::path log = dir / "log.txt";
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ASSERT_EQ(::fstat(fd, &before), 0);
  test::WriteToPipe(fd, "before\n");
  fs::create_symlink(fmt::format("/proc/self/fd/{}", fd), dir / "to-file");
  ASSERT_TRUE(WriteFileAtomically(dir / "to-file", "report\n", &error)) << error;
  test::WriteToPipe(fd, "after\n");
  ::close(fd);
  EXPECT_EQ(test::ReadFileText(log), "before\nreport\nafter\n");
  struct stat afterwards {};
  ASSERT_EQ(::stat(log.c_str(), &afterwards), 0);
  EXPECT_EQ(afterwards.st_ino, before.st_ino);
  EXPECT_TRUE(fs::is_symlink(dir / "to-file"));
}

TEST(AtomicFileTest, ReadRegularFileRefusesWhatIsNotOneOrIsTooLarge) {
  test::TempDir dir;
  const std::string exact(100, 'e');
  test::WriteFileText(dir / "small", "12345");
  test::WriteFileText(dir / "exact", exact);
  test::WriteFileText(dir / "large", exact + "!");
  fs::create_directory(dir / "folder");
  OutputTarget fifo(Kind::Fifo, dir.Path(), "fifo");
  OutputTarget terminal(Kind::LinkToTerminal, dir.Path(), "terminal");
  ASSERT_EQ(terminal.Unavailable(), "");

  struct Case {
    fs::path path;
    std::optional<std::string> contents;  // none: refused for `reason`
    std::string reason;
  };
  const Case cases[] = {
      {dir / "small", "12345", ""},
      {dir / "exact", exact, ""},
      {dir / "large", std::nullopt, "101 bytes, more than the 100 allowed"},
      {dir / "folder", std::nullopt, "a folder, not a regular file"},
      {fifo.Path(), std::nullopt, "a FIFO, not a regular file"},
      {terminal.Path(), std::nullopt, "a character device, not a regular file"},
      {dir / "missing", std::nullopt, std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    const std::optional<std::string> read = engine::ReadRegularFile(c.path, 100, &error);
    EXPECT_EQ(read, c.contents);
    if (!c.contents) {
      EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  EXPECT_EQ(fifo.Changed(), "");
  EXPECT_EQ(terminal.Changed(), "");
}

}  // namespace
