// Whole-file reads and crash-safe whole-file writes, for preferences, saves and the outputs the
// user names: a reader of a replaced file sees either the complete old contents or the complete
// new ones, never a mix; a device or FIFO the user names gets the bytes written to it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// How WriteFileAtomically treats the path it is given.
struct AtomicWriteOptions {
  /// Missing parent folders are created: right for the program's own files (the data folder's
  /// preferences and saves). A path the user gave passes false, so that a mistyped folder is an
  /// error rather than a new folder.
  bool createFolders = true;
  /// A target that is not a regular file (a device node, a FIFO) gets the bytes written through
  /// to it, as a shell's redirection would. False refuses such a target and leaves it alone: a
  /// store whose file must be its own passes false.
  bool writeThrough = true;
};

/// Replaces the contents of `path` with `bytes`. What is at `path` decides how:
///
/// - Nothing, or a regular file: the bytes go to a unique temporary file in the same folder
///   (`<name>.tmp-<pid>-<counter>`), which is written fully, synced, closed and renamed over the
///   target; the folder is then synced so the rename survives a power loss. An existing file's
///   permission bits are kept. Temporaries that killed writers of the same file left beside it
///   are removed first.
/// - A symbolic link (or a chain of them): followed to the file it names, which is replaced as
///   above, beside itself; the link stays a link. A link to nothing makes the file it names.
/// - Anything else (a device node, a FIFO, or a link in /proc such as /dev/stdout, which names
///   an open descriptor): written through, never renamed over. Opening a FIFO waits for its
///   reader, as a shell's redirection does. A descriptor of this process (/dev/stdout,
///   /dev/fd/N) is written through a duplicate, so the bytes land where its own writes would
///   and its later writes follow them. A reader that goes away makes the write fail with EPIPE
///   instead of raising SIGPIPE.
///
/// On failure returns false, removes the temporary and leaves the target as it was. The reason
/// (one line, with the system's error text) goes to `*error` when given, otherwise to the log
/// as an error. Two exceptions to "as it was": if only the final folder sync fails, the target
/// already holds the new bytes; a write through may have delivered part of them. A target that
/// is a folder is refused.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, AtomicWriteOptions options = {});

/// Whether WriteFileAtomically(path, ..., {.createFolders = false}) can be expected to succeed:
/// the path names a file, its folder exists, it is not a folder, and this process may write
/// there. Nothing is created, opened or changed (a FIFO is not opened, so this never waits). For
/// checking an output path the user gave before a long run rather than after it. False with the
/// reason (one line, naming the path) in `*error` when given, otherwise in the log.
bool CheckOutputPath(const std::filesystem::path& path, std::string* error = nullptr);

/// The whole file as bytes, or nullopt when it cannot be opened or read. The reason (one line)
/// goes to `*error` when given, otherwise to the log as an error.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

/// The whole of a regular file (links followed) of at most `maxBytes` bytes. Anything else is
/// refused without waiting and without reading past the limit: a FIFO or device is never read
/// (a FIFO never blocks the call), and a file larger than `maxBytes`, or one that grows past it
/// while being read, is refused. The reason (one line) goes to `*error` or the log.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path,
                                           std::size_t maxBytes, std::string* error = nullptr);

/// Removes the temporaries that writers of `path` killed mid-write left behind: files named
/// `<name>.tmp-<pid>-<counter>` next to it (next to the file it links to, for a link) whose
/// process no longer runs. Temporaries of live processes (including this one) are kept. Returns
/// how many were removed.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& path);

}  // namespace engine
