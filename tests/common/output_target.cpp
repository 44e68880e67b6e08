/*
 * Builds the chosen kind of output path, then lets a test ask what arrived there and whether the
 * path survived the write. The constructor records the identity of what it made (device number,
 * inode, link text), and Changed() compares the file system with that record. Terminals and FIFOs
 * hand their reading descriptor to a ReadEnd, whose thread gathers bytes until Received() stops
 * it; linked files are simply read back.
 */
#include "common/output_target.h"

#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include "common/temp_dir.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// How long nothing must arrive before Received() takes the bytes as complete.
constexpr int QUIET_MS = 200;
constexpr int POLL_MS = 20;

// Leftover temporaries of atomic writes anywhere under `folder`.
std::string Temporaries(const fs::path& folder) {
  std::string found;
  std::error_code ec;
  // An error ends the walk without a report, and the names found so far still count.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(".tmp-") != std::string::npos) found += " " + name;
  }
  return found.empty() ? std::string() : "temporaries left:" + found;
}

}  // namespace

ReadEnd::ReadEnd(int fd) : _fd(fd) {
  const int flags = ::fcntl(_fd, F_GETFL);
  ::fcntl(_fd, F_SETFL, flags | O_NONBLOCK);
  _thread = std::thread([this] { Read(); });
}

// The thread is joined before the descriptor is closed, so it cannot read from a closed or reused
// number.
ReadEnd::~ReadEnd() {
  (void)Received();
  ::close(_fd);
}

void ReadEnd::Read() {
  char buffer[16 * 1024];
  int quietMs = 0;
  // After the stop request, reading goes on until 200 ms, ten idle polls, have passed without a
  // byte. Idle time before the request counts too, so a long-quiet target ends at once, while one
  // that keeps receiving keeps the loop alive.
  while (!_stop.load() || quietMs < QUIET_MS) {
    pollfd p{_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, POLL_MS);
    ssize_t got = 0;
    if (ready > 0) got = ::read(_fd, buffer, sizeof buffer);
    if (got > 0) {
      _bytes.append(buffer, static_cast<std::size_t>(got));
      quietMs = 0;
      continue;
    }
    // A FIFO whose writer has closed polls as ready and reads 0 at once: wait as if idle.
    if (ready > 0) std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    quietMs += POLL_MS;
  }
}

// The join must come before the bytes are read, because the thread appends to them without a lock.
// A second call finds nothing to join and returns the same bytes.
std::string ReadEnd::Received() {
  _stop = true;
  if (_thread.joinable()) _thread.join();
  return _bytes;
}

const char* KindName(OutputTarget::Kind kind) {
  switch (kind) {
    case OutputTarget::Kind::Terminal: return "Terminal";
    case OutputTarget::Kind::DeviceNode: return "DeviceNode";
    case OutputTarget::Kind::Fifo: return "Fifo";
    case OutputTarget::Kind::LinkToFile: return "LinkToFile";
    case OutputTarget::Kind::LinkChain: return "LinkChain";
    case OutputTarget::Kind::DanglingLink: return "DanglingLink";
    case OutputTarget::Kind::LinkToTerminal: return "LinkToTerminal";
    case OutputTarget::Kind::LinkToFifo: return "LinkToFifo";
  }
  return "?";
}

OutputTarget::OutputTarget(Kind kind, const fs::path& folder, const std::string& name)
    : _kind(kind), _folder(folder), _path(folder / name) {
  const bool terminal = kind == Kind::Terminal || kind == Kind::LinkToTerminal;
  const bool fifo = kind == Kind::Fifo || kind == Kind::LinkToFifo;
  if (kind == Kind::DeviceNode) {
    // A terminal answers only through its own node in /dev/pts, so the node made here has the
    // null device's numbers: a device that needs no hardware and takes any write.
    _end = _path;
    _device = makedev(1, 3);
    if (::mknod(_path.c_str(), S_IFCHR | 0600, _device) != 0) {
      _unavailable = fmt::format("a device node needs CAP_MKNOD: {}",
                                 std::generic_category().message(errno));
      return;
    }
  } else if (terminal) {
    // Raw: bytes pass as they are (no newline translation) and nothing is echoed back.
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&_master, &_slave, nullptr, &raw, nullptr) != 0) {
      _unavailable = fmt::format("openpty: {}", std::generic_category().message(errno));
      return;
    }
    ::fcntl(_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(_slave, F_SETFD, FD_CLOEXEC);
    _end = fs::path(::ttyname(_slave));
    struct stat info {};
    ::fstat(_slave, &info);
    _device = info.st_rdev;
    // The slave stays open here, so the master side never reads as hung up between writers.
    _reader = std::make_unique<ReadEnd>(_master);
    // The ReadEnd owns and closes the master from here on.
    _master = -1;
    if (kind == Kind::Terminal) _path = _end;
    if (kind == Kind::LinkToTerminal) fs::create_symlink(_end, _path);
  } else if (fifo) {
    _end = kind == Kind::Fifo ? _path : folder / "fifo";
    if (::mkfifo(_end.c_str(), 0600) != 0) {
      _unavailable = fmt::format("mkfifo: {}", std::generic_category().message(errno));
      return;
    }
    // Held open for reading, so a writer's open never waits, and read on a thread.
    const int readEnd = ::open(_end.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readEnd < 0) {
      _unavailable = fmt::format("opening the FIFO: {}", std::generic_category().message(errno));
      return;
    }
    _reader = std::make_unique<ReadEnd>(readEnd);
    if (kind == Kind::LinkToFifo) fs::create_symlink("fifo", _path);
  } else {
    fs::create_directories(folder / "files");
    _end = folder / "files" / "target";
    // A dangling link gets its folder but no file, so the writer has to create the target itself.
    if (kind != Kind::DanglingLink) {
      WriteFileText(_end, OLD_CONTENTS);
      // These bits are 0640, the mode Changed() expects to find again after the write.
      fs::permissions(_end, fs::perms::owner_read | fs::perms::owner_write |
                                fs::perms::group_read);
    }
    if (kind == Kind::LinkChain) {
      // The chain runs from the path to "hop" by a relative link, then to the file by the path
      // built from the folder.
      fs::create_symlink(_end, folder / "hop");
      fs::create_symlink("hop", _path);
    } else {
      fs::create_symlink(fs::path("files") / "target", _path);
    }
  }
  struct stat info {};
  // stat follows links, so this is the inode of the FIFO or file itself; it stays 0 for a dangling
  // link.
  if (::stat(_end.c_str(), &info) == 0) _inode = info.st_ino;
  // The other kinds leave the link text empty, which tells Changed() to skip its link check.
  if (kind != Kind::Terminal && kind != Kind::DeviceNode && kind != Kind::Fifo) {
    _linkText = fs::read_symlink(_path).string();
  }
}

// The reader goes first, while the slave is still open, so its last reads do not meet a hung-up
// terminal.
OutputTarget::~OutputTarget() {
  _reader.reset();
  if (_slave >= 0) ::close(_slave);
}

std::string OutputTarget::Received() {
  if (_reader != nullptr) return _reader->Received();
  std::error_code ec;
  // A device node is not a regular file, so it yields an empty string without being opened.
  return fs::is_regular_file(_end, ec) ? ReadFileText(_end) : std::string();
}

std::string OutputTarget::Changed() const {
  std::string changed = Temporaries(_folder);
  auto add = [&changed](const std::string& what) {
    changed += (changed.empty() ? "" : "; ") + what;
  };
  struct stat at {};
  // lstat looks at the path itself, so a link replaced by a plain file is noticed.
  if (::lstat(_path.c_str(), &at) != 0) {
    add(fmt::format("{} is gone", _path.string()));
    return changed;
  }
  if (!_linkText.empty()) {
    std::error_code ec;
    if (!S_ISLNK(at.st_mode)) {
      add(fmt::format("{} is no longer a link", _path.string()));
    } else if (fs::read_symlink(_path, ec).string() != _linkText) {
      add(fmt::format("{} links elsewhere now", _path.string()));
    }
  }
  struct stat end {};
  if (::stat(_end.c_str(), &end) != 0) {
    // A dangling link whose target is still absent is as it was made, so that is no change.
    if (_kind != Kind::DanglingLink) add(fmt::format("{} is gone", _end.string()));
    return changed;
  }
  switch (_kind) {
    case Kind::DeviceNode:
      if (!S_ISCHR(at.st_mode) || at.st_rdev != _device) {
        add(fmt::format("{} is no longer the device node", _path.string()));
      }
      break;
    case Kind::Terminal:
    case Kind::LinkToTerminal:
      if (!S_ISCHR(end.st_mode) || end.st_rdev != _device) add("the terminal is gone");
      break;
    case Kind::Fifo:
    case Kind::LinkToFifo:
      // The inode tells the original FIFO from a new one made under the same name.
      if (!S_ISFIFO(end.st_mode) || end.st_ino != _inode) {
        add(fmt::format("{} is no longer the FIFO", _end.string()));
      }
      break;
    case Kind::LinkToFile:
    case Kind::LinkChain:
      if (!S_ISREG(end.st_mode)) add(fmt::format("{} is not a file", _end.string()));
      // The mask keeps the permission, set-id and sticky bits. A file rewritten as 0644 is
      // reported as "has mode 644, not 640"; the inode is not compared, so a replacement file with
      // the same mode passes.
      if ((end.st_mode & 07777) != 0640) {
        add(fmt::format("{} has mode {:o}, not 640", _end.string(), end.st_mode & 07777));
      }
      break;
    case Kind::DanglingLink:
      if (!S_ISREG(end.st_mode)) add(fmt::format("{} is not a file", _end.string()));
      break;
  }
  return changed;
}

}  // namespace test
