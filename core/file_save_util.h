// FileSaveUtil: whole-text files in the persistent data folder, optionally with a Base64 file
// name and Base64 contents (both of UTF-16 little-endian text), written atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Corvantis::Core {

/// Files live at the engine's persistent data folder + "/" + name, where the name is
/// `fileName` or, with useEncodeFileName, ExtensionMethod::EncodeToBase64(fileName). A name
/// that is not a single plain path component ("", ".", "..", or containing '/' or '\0') is
/// refused with a logged error. Main thread only.
class FileSaveUtil {
 public:
  FileSaveUtil() = delete;

  /// What TryLoad found.
  enum class LoadStatus {
    Loaded,   // the file was read (and decoded)
    Missing,  // no file of that name; nothing logged
    Failed,   // a bad name, or a file that could not be read or decoded; logged as an error
  };

  /// Replaces the file's contents with `data` (Base64-encoded with useEncodeData). The write
  /// is atomic: a crash or a full disk mid-save leaves the earlier file whole. Empty data is
  /// written with a warning. A failure is logged as "[FileSaveUtil - Save] <reason>\n\n<stack
  /// trace>" and returns false; an empty name logs
  /// "[Corvantis.Core.FileSaveUtil.Save] 파일명이 비어있습니다." and returns false.
  static bool Save(std::string_view fileName, std::string_view data, bool useEncodeFileName,
                   bool useEncodeData);

  /// The file's contents (decoded with useEncodeData), or "" when the name is empty or bad,
  /// the file does not exist, or reading or decoding fails (the last two logged as
  /// "[FileSaveUtil - Load] <reason>\n\n<stack trace>").
  [[nodiscard]] static std::string Load(std::string_view fileName, bool useEncodeFileName,
                                        bool useEncodeData);

  /// Load, telling a missing file apart from one that failed. `data` is "" unless Loaded.
  /// Also removes temporaries that writers killed mid-save left next to the file.
  static LoadStatus TryLoad(std::string_view fileName, bool useEncodeFileName, bool useEncodeData,
                            std::string& data);

  /// Moves the file aside to "<name>.corrupt", or to "<name>.corrupt.1", ".corrupt.2", … the
  /// first name not taken, so an earlier kept copy is never replaced. Returns the new path;
  /// nullopt (logged) when there is no such file or it cannot be moved.
  static std::optional<std::filesystem::path> KeepAside(std::string_view fileName,
                                                        bool useEncodeFileName);

  /// The file's full path; nullopt when the name is not a single plain path component. Does
  /// not log.
  [[nodiscard]] static std::optional<std::filesystem::path> FilePath(std::string_view fileName,
                                                                     bool useEncodeFileName);
};

}  // namespace Corvantis::Core
