// Saves go through engine::WriteFileAtomically (temporary, sync, rename), so a reader sees the
// old file or the new one, never a torn mix. Kept-aside copies are moved with a rename that
// refuses to replace an existing name.
#include "core/file_save_util.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/core_extension_method.h"
#include "engine/application.h"
#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/stack_trace.h"

namespace Corvantis::Core {
namespace {

namespace fs = std::filesystem;

// How many "<name>.corrupt.N" names KeepAside tries before giving up.
constexpr int KEEP_ASIDE_ATTEMPTS = 1000;

// The search set is given with its length, 2, because a plain literal would end at the '\0' and
// leave only "/" in the set. A name with a '\0' inside would otherwise be cut short once the path
// is handed to the system as a C string.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void LogWithStack(std::string_view tag, std::string_view reason) {
  engine::Debug::LogError(fmt::format("{} {}\n\n{}", tag, reason, engine::CaptureStackTrace(1)));
}

// Renames `from` to `to` unless `to` exists. Returns 0 or an errno value (EEXIST when taken).
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  // RENAME_NOREPLACE makes the test for a taken name and the move one step in the kernel. A
  // separate exists() check would leave a gap in which another process could create `to` and have
  // it overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  // These codes mean that the flag or the call is unsupported, so the hard link below is tried.
  // Other errors, EEXIST among them, go straight back to KeepAside.
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
  // The filesystem cannot rename without replacing: a hard link fails on an existing name.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  // A taken name gives EEXIST here too, so KeepAside moves on to the next number whichever way was
  // used.
  return errno;
}

}  // namespace

std::optional<fs::path> FileSaveUtil::FilePath(std::string_view fileName, bool useEncodeFileName) {
  const std::string name =
      useEncodeFileName ? ExtensionMethod::EncodeToBase64(fileName) : std::string(fileName);
  // The check looks at the final name, after encoding. "a/b" is refused as it stands, but with
  // useEncodeFileName it becomes "YQAvAGIA", which has no '/' and passes.
  if (!IsPlainFileName(name)) return std::nullopt;
  return fs::path(engine::Application::PersistentDataPath()) / name;
}

bool FileSaveUtil::Save(std::string_view fileName, std::string_view data, bool useEncodeFileName,
                        bool useEncodeData) {
  // Tested ahead of FilePath so that an empty name gets its own message instead of the one for a
  // malformed name.
  if (fileName.empty()) {
    engine::Debug::LogError("[Corvantis.Core.FileSaveUtil.Save] 파일명이 비어있습니다.");
    return false;
  }
  if (data.empty()) {
    engine::Debug::LogWarning("[Corvantis.Core.FileSaveUtil.Save] 저장할 정보가 비어있습니다.");
  }
  const std::optional<fs::path> path = FilePath(fileName, useEncodeFileName);
  if (!path) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Core.FileSaveUtil.Save] 파일명이 올바르지 않습니다: \"{}\"", fileName);
    return false;
  }
  const std::string contents =
      useEncodeData ? ExtensionMethod::EncodeToBase64(data) : std::string(data);
  std::string error;
  if (!engine::WriteFileAtomically(*path, contents, &error)) {
    LogWithStack("[FileSaveUtil - Save]", error);
    return false;
  }
  return true;
}

// Drops the status, so "" can mean an empty file, a missing one or a failure. A caller that would
// write a fresh file over an unreadable one needs TryLoad instead.
std::string FileSaveUtil::Load(std::string_view fileName, bool useEncodeFileName,
                               bool useEncodeData) {
  std::string data;
  TryLoad(fileName, useEncodeFileName, useEncodeData, data);
  return data;
}

FileSaveUtil::LoadStatus FileSaveUtil::TryLoad(std::string_view fileName, bool useEncodeFileName,
                                               bool useEncodeData, std::string& data) {
  // Cleared before the first return, so every exit other than Loaded leaves "". `fileName` must
  // therefore not be a view into `data`.
  data.clear();
  if (fileName.empty()) {
    engine::Debug::LogError("[Corvantis.Core.FileSaveUtil.Load] 파일명이 비어있습니다.");
    return LoadStatus::Failed;
  }
  const std::optional<fs::path> path = FilePath(fileName, useEncodeFileName);
  if (!path) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Core.FileSaveUtil.Load] 파일명이 올바르지 않습니다: \"{}\"", fileName);
    return LoadStatus::Failed;
  }
  // Done before the existence test, so leftovers also go when the first save was killed before its
  // rename and the file itself was never created.
  engine::RemoveStaleTemporaryFiles(*path);

  std::error_code ec;
  // The link itself is examined, not its target, so a dangling symbolic link is not reported as
  // Missing.
  const fs::file_status status = fs::symlink_status(*path, ec);
  // This test has to come before the one on `ec`: a path that does not exist may set `ec` as well,
  // and a plain missing file would then be logged as a failure.
  if (status.type() == fs::file_type::not_found) return LoadStatus::Missing;
  if (ec) {
    LogWithStack("[FileSaveUtil - Load]", fmt::format("{}: {}", path->string(), ec.message()));
    return LoadStatus::Failed;
  }

  std::string error;
  std::optional<std::string> contents = engine::ReadWholeFile(*path, &error);
  if (!contents) {
    LogWithStack("[FileSaveUtil - Load]", error);
    return LoadStatus::Failed;
  }
  if (!useEncodeData) {
    data = std::move(*contents);
    return LoadStatus::Loaded;
  }
  std::optional<std::string> decoded = ExtensionMethod::DecodeFromBase64(*contents);
  if (!decoded) {
    LogWithStack("[FileSaveUtil - Load]",
                 fmt::format("{}: the contents are not Base64 of UTF-16 text", path->string()));
    return LoadStatus::Failed;
  }
  data = std::move(*decoded);
  return LoadStatus::Loaded;
}

std::optional<fs::path> FileSaveUtil::KeepAside(std::string_view fileName, bool useEncodeFileName) {
  const std::optional<fs::path> path = FilePath(fileName, useEncodeFileName);
  if (!path) {
    engine::Debug::LogErrorFormat(
        "[Corvantis.Core.FileSaveUtil.KeepAside] 파일명이 올바르지 않습니다: \"{}\"", fileName);
    return std::nullopt;
  }
  // Lives outside the loop so that the log line below can name the last error: EEXIST when all
  // 1000 names were taken, otherwise the code that ended the loop.
  int error = 0;
  for (int attempt = 0; attempt < KEEP_ASIDE_ATTEMPTS; ++attempt) {
    fs::path target = *path;
    // += appends to the file name itself, where /= would start a new path component. Attempt 0
    // gives "x.corrupt", attempt 1 "x.corrupt.1" and the last one "x.corrupt.999".
    target += attempt == 0 ? std::string(".corrupt") : fmt::format(".corrupt.{}", attempt);
    error = RenameNoReplace(*path, target);
    if (error == 0) return target;
    // Only a taken name is worth another try. Any other error, such as ENOENT for a missing
    // source, would come back for each further number.
    if (error != EEXIST) break;
  }
  engine::Debug::LogErrorFormat(
      "[Corvantis.Core.FileSaveUtil.KeepAside] 파일을 보관하지 못했습니다: {}: {}", path->string(),
      std::generic_category().message(error));
  return std::nullopt;
}

}  // namespace Corvantis::Core
