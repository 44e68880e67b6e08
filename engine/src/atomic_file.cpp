// Atomic replace by write-to-temporary, fsync, rename, fsync(directory), on POSIX file
// descriptors so that every system call's result is checked and EINTR is retried. Links are
// followed by hand, so that the file a link names is replaced and the link itself is kept.
#include "engine/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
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
// The kernel's own bound on the links one lookup follows.
constexpr int MAXIMUM_LINKS_FOLLOWED = 40;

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

// Appends everything up to end of file to `bytes`. Returns 0, an errno value, or EFBIG once
// more than `limit` bytes in all have arrived (it never reads much past the limit).
int ReadAll(int fd, std::string& bytes, std::size_t limit) {
  char buffer[64 * 1024];
  for (;;) {
    std::size_t want = sizeof buffer;
    // One byte past the limit is asked for, to tell "exactly at the limit" from "over it".
    if (limit - bytes.size() < want) want = limit - bytes.size() + 1;
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (static_cast<std::size_t>(got) > limit - bytes.size()) return EFBIG;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

int FsyncRetrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? errno : 0;
}

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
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

// Keeps SIGPIPE from this thread while it lives, so that a FIFO or pipe whose reader went away
// fails the write with EPIPE instead of ending the process. A SIGPIPE raised meanwhile is
// consumed; one that was already pending before is left for the thread to receive.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack() {
    sigemptyset(&_pipeOnly);
    sigaddset(&_pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &_pipeOnly, &_previous);
    sigset_t pending;
    _wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHeldBack() {
    sigset_t pending;
    if (!_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec noWait{};
      while (sigtimedwait(&_pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &_previous, nullptr);
  }
  SigpipeHeldBack(const SigpipeHeldBack&) = delete;
  SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

 private:
  sigset_t _pipeOnly{};
  sigset_t _previous{};
  bool _wasPending = false;
};

// What a write to a path lands on once its links are followed.
enum class TargetKind { Missing, Regular, Other };

struct Target {
  TargetKind kind = TargetKind::Missing;
  // The file written or replaced: the path itself unless links lead elsewhere.
  fs::path file;
  // The st_mode of what is there (Regular and Other).
  mode_t mode = 0;
  // Other: a descriptor of this process that the path names in /proc (/dev/stdout), or -1.
  int descriptor = -1;
};

std::string_view TypeName(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

// Links in /proc (what /dev/stdout and /dev/fd/N lead to) name open descriptors: their text,
// such as "pipe:[1234]", is not a path that could be replaced.
bool OnProcfs(const fs::path& link) {
  struct statfs info {};
  return ::statfs(FolderOf(link).c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The descriptor of this process that `link`, a link in /proc, names (/proc/self/fd/N,
// /proc/thread-self/fd/N, /proc/<our pid>/fd/N), or -1 for any other link there.
int OwnDescriptor(const fs::path& link) {
  std::error_code ec;
  const fs::path folder = fs::canonical(FolderOf(link), ec);
  if (ec || folder.filename() != "fd") return -1;
  // /proc/<pid>/fd or /proc/<pid>/task/<tid>/fd.
  fs::path process = folder.parent_path();
  if (process.parent_path().filename() == "task") process = process.parent_path().parent_path();
  if (process.filename() != std::to_string(::getpid())) return -1;
  const std::string name = link.filename().string();
  int fd = -1;
  const auto [end, problem] = std::from_chars(name.data(), name.data() + name.size(), fd);
  return problem == std::errc{} && end == name.data() + name.size() ? fd : -1;
}

// Follows the links at `path` to what a write lands on. Returns 0 or an errno value; a folder
// (reached through links or not) is EISDIR.
int ResolveTarget(const fs::path& path, Target& target) {
  fs::path current = path;
  for (int followed = 0; followed <= MAXIMUM_LINKS_FOLLOWED; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      target = {TargetKind::Missing, current, 0, -1};
      return 0;
    }
    if (S_ISLNK(info.st_mode)) {
      if (OnProcfs(current)) {
        struct stat reached {};
        if (::stat(current.c_str(), &reached) != 0) return errno;
        if (S_ISDIR(reached.st_mode)) return EISDIR;
        target = {TargetKind::Other, current, reached.st_mode, OwnDescriptor(current)};
        return 0;
      }
      std::error_code ec;
      const fs::path next = fs::read_symlink(current, ec);
      if (ec) return ec.value();
      current = next.is_absolute() ? next : current.parent_path() / next;
      continue;
    }
    if (S_ISDIR(info.st_mode)) return EISDIR;
    target = {S_ISREG(info.st_mode) ? TargetKind::Regular : TargetKind::Other, current,
              info.st_mode, -1};
    return 0;
  }
  return ELOOP;
}

// "'given'", or "'given' (linked to 'file')" when links lead elsewhere.
std::string Shown(const fs::path& given, const fs::path& file) {
  if (file == given) return fmt::format("'{}'", given.string());
  return fmt::format("'{}' (linked to '{}')", given.string(), file.string());
}

// Where a write of `path` lands, or false with the one-line reason.
bool PlanWrite(const fs::path& path, Target& target, std::string& reason) {
  if (!path.has_filename()) {
    reason = fmt::format("cannot write '{}': the path names no file", path.string());
    return false;
  }
  if (const int code = ResolveTarget(path, target); code != 0) {
    reason = code == EISDIR
                 ? fmt::format("cannot write '{}': it is a folder, not a file", path.string())
                 : fmt::format("cannot write '{}': {}", path.string(), ErrnoText(code));
    return false;
  }
  if (!target.file.has_filename()) {
    reason = fmt::format("cannot write {}: the path names no file", Shown(path, target.file));
    return false;
  }
  return true;
}

// 0 when `folder` exists and is a folder, else ENOENT, ENOTDIR or another errno value.
int FolderState(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

std::string FolderProblem(const std::string& shown, const fs::path& folder, int code) {
  if (code == ENOENT) {
    return fmt::format("cannot write {}: the folder '{}' does not exist", shown, folder.string());
  }
  return fmt::format("cannot write {}: folder '{}': {}", shown, folder.string(), ErrnoText(code));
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

std::size_t RemoveStaleTemporariesOf(const fs::path& file) {
  const std::string targetName = file.filename().string();
  if (targetName.empty()) return 0;
  std::size_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(FolderOf(file), ec);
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

// A device, a FIFO or a descriptor in /proc: written to, never replaced.
bool WriteThrough(const Target& target, std::string_view bytes, const std::string& shown,
                  std::string* error) {
  // A descriptor of our own (/dev/stdout) is written through a duplicate, as a shell does:
  // the bytes go where the descriptor stands and its later writes continue after them.
  const bool own = target.descriptor >= 0;
  const int fd = own ? ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0)
                     : OpenRetrying(target.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(error, fmt::format("cannot write {}: {}", shown, ErrnoText(errno)));
  struct stat opened {};
  const bool hasStat = ::fstat(fd, &opened) == 0;
  const bool regular = hasStat && S_ISREG(opened.st_mode);
  // Another process's descriptor in /proc, opened anew, leads to a regular file: what is
  // there already is that program's output, so the bytes go after it.
  if (regular && !own) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags | O_APPEND);
  }
  int code = 0;
  {
    SigpipeHeldBack held;
    code = WriteAll(fd, bytes);
  }
  // Pipes and terminals have nothing to sync (fsync answers EINVAL); files and disks do.
  if (code == 0 && hasStat && (regular || S_ISBLK(opened.st_mode))) code = FsyncRetrying(fd);
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) return Fail(error, fmt::format("cannot write {}: {}", shown, ErrnoText(code)));
  return true;
}

// Nothing or a regular file: a temporary beside it, renamed over it.
bool Replace(const Target& target, std::string_view bytes, const std::string& shown,
             bool createFolders, std::string* error) {
  const fs::path directory = FolderOf(target.file);
  if (target.kind == TargetKind::Missing) {
    if (createFolders) {
      std::error_code ec;
      fs::create_directories(directory, ec);
      if (ec) {
        return Fail(error, fmt::format("cannot write {}: creating folder '{}': {}", shown,
                                       directory.string(), ec.message()));
      }
    } else if (const int code = FolderState(directory); code != 0) {
      return Fail(error, FolderProblem(shown, directory, code));
    }
  }
  RemoveStaleTemporariesOf(target.file);

  // O_EXCL makes the name ours alone; a clash can only be a stale file of a dead process
  // that had our pid, so the next counter value is tried.
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && fd < 0; ++attempt) {
    temporary = directory / fmt::format("{}{}{}-{}", target.file.filename().string(),
                                        TEMPORARY_INFIX, ::getpid(),
                                        g_temporaryCounter.fetch_add(1));
    fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return Fail(error, fmt::format("cannot write {}: creating temporary file: {}", shown,
                                   ErrnoText(errno)));
  }

  // From here on every failure must remove the temporary before reporting.
  auto abandon = [&](std::string_view step, int code, bool closeFirst) {
    if (closeFirst) ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error, fmt::format("cannot write {}: {}: {}", shown, step, ErrnoText(code)));
  };

  // Keep the permission bits of the file being replaced (a failure here only loses those).
  if (target.kind == TargetKind::Regular) (void)::fchmod(fd, target.mode & 07777);

  if (const int code = WriteAll(fd, bytes); code != 0) {
    return abandon("writing temporary file", code, true);
  }
  if (const int code = FsyncRetrying(fd); code != 0) {
    return abandon("syncing temporary file", code, true);
  }
  // close() can report a deferred write error (NFS, quotas). It is not retried on EINTR:
  // on Linux the descriptor is released either way.
  if (::close(fd) != 0) return abandon("closing temporary file", errno, false);
  if (::rename(temporary.c_str(), target.file.c_str()) != 0) {
    return abandon("renaming temporary file over it", errno, false);
  }
  if (const int code = SyncDirectory(directory); code != 0) {
    return Fail(error, fmt::format("wrote {} but syncing folder '{}' failed: {}", shown,
                                   directory.string(), ErrnoText(code)));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                         AtomicWriteOptions options) {
  Target target;
  std::string reason;
  if (!PlanWrite(path, target, reason)) return Fail(error, std::move(reason));
  const std::string shown = Shown(path, target.file);
  if (target.kind != TargetKind::Other) {
    return Replace(target, bytes, shown, options.createFolders, error);
  }
  if (!options.writeThrough) {
    return Fail(error, fmt::format("cannot write {}: it is {}, not a regular file", shown,
                                   TypeName(target.mode)));
  }
  return WriteThrough(target, bytes, shown, error);
}

bool CheckOutputPath(const fs::path& path, std::string* error) {
  Target target;
  std::string reason;
  if (!PlanWrite(path, target, reason)) return Fail(error, std::move(reason));
  const std::string shown = Shown(path, target.file);
  if (target.kind == TargetKind::Other) {
    if (::access(target.file.c_str(), W_OK) != 0) {
      return Fail(error, fmt::format("cannot write {}: {}", shown, ErrnoText(errno)));
    }
    return true;
  }
  // A new file, or a replacement renamed in: either way the folder must take new names.
  const fs::path directory = FolderOf(target.file);
  if (target.kind == TargetKind::Missing) {
    if (const int code = FolderState(directory); code != 0) {
      return Fail(error, FolderProblem(shown, directory, code));
    }
  }
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    return Fail(error, FolderProblem(shown, directory, errno));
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
  const int code = ReadAll(fd, bytes, SIZE_MAX);
  ::close(fd);
  if (code != 0) {
    Fail(error, fmt::format("cannot read '{}': {}", path.string(), ErrnoText(code)));
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> ReadRegularFile(const fs::path& path, std::size_t maxBytes,
                                           std::string* error) {
  auto refuse = [&](std::string_view why) -> std::optional<std::string> {
    Fail(error, fmt::format("cannot read '{}': {}", path.string(), why));
    return std::nullopt;
  };
  auto tooLarge = [&](std::uintmax_t size) {
    return refuse(fmt::format("it is {} bytes, more than the {} allowed", size, maxBytes));
  };
  // Looked at before opening: opening a device can act on it, and a FIFO would wait.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return refuse(ErrnoText(errno));
  if (!S_ISREG(info.st_mode)) {
    return refuse(fmt::format("it is {}, not a regular file", TypeName(info.st_mode)));
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    return tooLarge(static_cast<std::uintmax_t>(info.st_size));
  }
  // Without blocking, in case it was swapped for a FIFO since; checked again once open.
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(ErrnoText(errno));
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return refuse("it is not a regular file");
  }
  std::string bytes;
  bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes));
  const int code = ReadAll(fd, bytes, maxBytes);
  ::close(fd);
  if (code == EFBIG) return refuse(fmt::format("it grew past {} bytes while being read", maxBytes));
  if (code != 0) return refuse(ErrnoText(code));
  return bytes;
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& path) {
  Target target;
  if (!path.has_filename()) return 0;
  return RemoveStaleTemporariesOf(ResolveTarget(path, target) == 0 ? target.file : path);
}

}  // namespace engine
