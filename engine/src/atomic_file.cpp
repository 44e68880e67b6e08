// Atomic replace by write-to-temporary, fsync, rename, fsync(directory), on POSIX file
// descriptors so that every system call's result is checked and EINTR is retried.
#include "engine/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TEMPORARY_INFIX = ".tmp-";
// A single write() is kept well below SSIZE_MAX; the loop covers the rest.
constexpr std::size_t MAXIMUM_WRITE_CHUNK = std::size_t{1} << 30;
// How many temporary names to try when a stale one with the same pid and counter exists.
constexpr int TEMPORARY_NAME_ATTEMPTS = 16;

std::atomic<unsigned> g_temporaryCounter{0};

std::string ErrnoText(int code) { return std::generic_category().message(code); }

// Reports through *error when the caller wants it, else logs; always returns false.
bool Fail(std::string* error, std::string message) {
  if (error != nullptr) {
    *error = std::move(message);
  } else {
    Debug::LogError(message);
  }
  return false;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes all bytes, resuming after EINTR and short writes. Returns 0 or an errno value.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min(bytes.size() - done, MAXIMUM_WRITE_CHUNK);
    const ssize_t written = ::write(fd, bytes.data() + done, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero-byte write for a non-empty request means no space will come; do not spin.
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

int FsyncRetrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? errno : 0;
}

// Syncs the directory entry of a completed rename. Filesystems that cannot sync directories
// answer EINVAL or ENOTSUP; nothing more can be done there, so that counts as success.
int SyncDirectory(const fs::path& directory) {
  const int fd = OpenRetrying(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int code = FsyncRetrying(fd);
  ::close(fd);
  if (code == EINVAL || code == ENOTSUP || code == EOPNOTSUPP) code = 0;
  return code;
}

// The pid in a `<name>.tmp-<pid>-<counter>` file name of a writer of `name`, or 0.
pid_t TemporaryOwner(std::string_view fileName, std::string_view targetName) {
  if (fileName.size() <= targetName.size() + TEMPORARY_INFIX.size()) return 0;
  if (fileName.substr(0, targetName.size()) != targetName) return 0;
  std::string_view rest = fileName.substr(targetName.size());
  if (rest.substr(0, TEMPORARY_INFIX.size()) != TEMPORARY_INFIX) return 0;
  rest.remove_prefix(TEMPORARY_INFIX.size());

  long pid = 0;
  auto [pidEnd, pidError] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (pidError != std::errc{} || pid <= 0 || pid > INT_MAX) return 0;
  rest.remove_prefix(static_cast<std::size_t>(pidEnd - rest.data()));
  if (rest.size() < 2 || rest.front() != '-') return 0;
  rest.remove_prefix(1);
  unsigned long counter = 0;
  const char* end = rest.data() + rest.size();
  auto [counterEnd, counterError] = std::from_chars(rest.data(), end, counter);
  if (counterError != std::errc{} || counterEnd != end) return 0;
  return static_cast<pid_t>(pid);
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
  const std::string shown = path.string();
  if (!path.has_filename()) {
    return Fail(error, fmt::format("cannot write '{}': the path names no file", shown));
  }

  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) {
    return Fail(error, fmt::format("cannot write '{}': creating folder '{}': {}", shown,
                                   directory.string(), ec.message()));
  }

  // O_EXCL makes the name ours alone; a clash can only be a stale file of a dead process
  // that had our pid, so the next counter value is tried.
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && fd < 0; ++attempt) {
    temporary = directory / fmt::format("{}{}{}-{}", path.filename().string(), TEMPORARY_INFIX,
                                        ::getpid(), g_temporaryCounter.fetch_add(1));
    fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return Fail(error, fmt::format("cannot write '{}': creating temporary file: {}", shown,
                                   ErrnoText(errno)));
  }

  // From here on every failure must remove the temporary before reporting.
  auto abandon = [&](std::string_view step, int code, bool closeFirst) {
    if (closeFirst) ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error, fmt::format("cannot write '{}': {}: {}", shown, step, ErrnoText(code)));
  };

  // Keep the permission bits of the file being replaced (a failure here only loses those).
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(fd, existing.st_mode & 07777);
  }

  if (const int code = WriteAll(fd, bytes); code != 0) {
    return abandon("writing temporary file", code, true);
  }
  if (const int code = FsyncRetrying(fd); code != 0) {
    return abandon("syncing temporary file", code, true);
  }
  // close() can report a deferred write error (NFS, quotas). It is not retried on EINTR:
  // on Linux the descriptor is released either way.
  if (::close(fd) != 0) return abandon("closing temporary file", errno, false);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return abandon("renaming temporary file over it", errno, false);
  }
  if (const int code = SyncDirectory(directory); code != 0) {
    return Fail(error, fmt::format("wrote '{}' but syncing folder '{}' failed: {}", shown,
                                   directory.string(), ErrnoText(code)));
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::string* error) {
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, fmt::format("cannot read '{}': {}", path.string(), ErrnoText(errno)));
    return std::nullopt;
  }

  std::string bytes;
  struct stat info {};
  // The size is only a hint: files in /proc and /sys report 0 and are read to the end anyway.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      Fail(error, fmt::format("cannot read '{}': {}", path.string(), ErrnoText(code)));
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& path) {
  const std::string targetName = path.filename().string();
  if (targetName.empty()) return 0;
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");

  std::size_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string(), targetName);
    if (owner == 0) continue;
    // ESRCH: no such process. EPERM means it exists under another user: leave it alone.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace engine
