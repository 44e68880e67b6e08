// Whole-file reads and crash-safe whole-file writes, for preferences and saves: a reader of the
// target sees either the complete old contents or the complete new ones, never a mix.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Replaces the contents of `path` with `bytes`, atomically. Missing parent directories are
/// created. The bytes go to a unique temporary file in the same directory
/// (`<name>.tmp-<pid>-<counter>`), which is written fully, synced, closed and renamed over the
/// target; the directory is then synced so the rename survives a power loss.
///
/// On failure returns false, removes the temporary and leaves the target as it was. The reason
/// (one line, with the system's error text) goes to `*error` when given, otherwise to the log
/// as an error. One exception to "as it was": if only the final directory sync fails, the
/// target already holds the new bytes; the call still returns false because they might not
/// survive a power loss. An existing target's permission bits are kept; a symbolic link at
/// `path` is replaced by the file, not followed.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

/// The whole file as bytes, or nullopt when it cannot be opened or read. The reason (one line)
/// goes to `*error` when given, otherwise to the log as an error.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

/// Removes the temporaries that writers of `path` killed mid-write left behind: files named
/// `<name>.tmp-<pid>-<counter>` next to it whose process no longer runs. Temporaries of live
/// processes (including this one) are kept. Returns how many were removed.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& path);

}  // namespace engine
