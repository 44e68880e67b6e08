// Paths that are not a plain new file, for tests of writers that must respect them: a terminal
// (a pseudo-terminal of the test's own), a device node, a FIFO, and links to each and to files.
// What reaches a device or FIFO is read on a thread, so a writer never waits on a full buffer.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>

namespace test {

/// Reads what arrives at a descriptor (a FIFO's read end, a terminal's master side) on a thread.
class ReadEnd {
 public:
  /// Takes `fd` (made non-blocking here) and starts reading it.
  explicit ReadEnd(int fd);
  ~ReadEnd();
  ReadEnd(const ReadEnd&) = delete;
  ReadEnd& operator=(const ReadEnd&) = delete;

  /// Everything that arrived, once nothing more has come for a moment (the bytes of a write to
  /// a terminal reach its master side a little after the write returns). Stops reading.
  std::string Received();

 private:
  void Read();

  int _fd;
  std::atomic<bool> _stop{false};
  std::string _bytes;
  std::thread _thread;
};

/// Something to write an output onto, made in (or, for a terminal, next to) a test's folder.
class OutputTarget {
 public:
  enum class Kind {
    Terminal,            // /dev/pts/N of a raw-mode pseudo-terminal
    DeviceNode,          // a character device node made in the folder (needs CAP_MKNOD)
    Fifo,                // a FIFO in the folder, held open for reading
    LinkToFile,          // a relative link into a subfolder, to a file with other contents
    LinkChain,           // a link to a link to that file, by its absolute path
    DanglingLink,        // a link to a file not made yet, in an existing subfolder
    LinkToTerminal,      // a link to the terminal
    LinkToFifo,          // a link to a FIFO in the folder
  };

  /// Makes `kind` at `folder / name` (the terminal itself has a path of its own).
  OutputTarget(Kind kind, const std::filesystem::path& folder, const std::string& name = "out");
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  /// Empty when the target could be made here, else why not (the test is then skipped).
  [[nodiscard]] const std::string& Unavailable() const { return _unavailable; }
  /// The path to give the writer.
  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }
  /// What reached the end of the target: the terminal's or the FIFO's bytes, or the contents of
  /// the file a link leads to (empty if there is none). Stops the reading.
  std::string Received();
  /// False for the device node, whose device (the null device's numbers, as nothing else needs
  /// no hardware) takes the bytes and shows none: Received() is then empty.
  [[nodiscard]] bool Delivers() const { return _kind != Kind::DeviceNode; }
  /// Empty when the path is still what it was made as (the same device, the same FIFO, the same
  /// link to the same place, the linked file with its permission bits) and no temporary file is
  /// left in the folder; else what changed.
  [[nodiscard]] std::string Changed() const;
  /// The linked file's contents before anything was written.
  static constexpr const char* OLD_CONTENTS = "old contents of the linked file\n";

 private:
  Kind _kind;
  std::filesystem::path _folder;
  std::filesystem::path _path;
  std::filesystem::path _end;  // the device, FIFO or file the path leads to
  std::string _linkText;
  dev_t _device = 0;
  ino_t _inode = 0;
  int _master = -1;
  int _slave = -1;
  std::unique_ptr<ReadEnd> _reader;
  std::string _unavailable;
};

/// A readable name for a Kind, for test names.
const char* KindName(OutputTarget::Kind kind);

}  // namespace test
