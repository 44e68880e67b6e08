// Checks inside fuzz targets: a broken invariant prints what broke and aborts, which libFuzzer
// reports as a crash with the input saved, and the corpus replay reports as a failed test. Also
// the scratch folder of targets that go through files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/log.h"

#define FUZZ_CHECK(condition, what)                                                     \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition);          \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)

namespace fuzz {

/// Keeps the parsers' error lines off standard error: a bad input is the normal case here and
/// printing thousands of lines a second would slow the search down.
inline void QuietLog() {
  static const bool quiet = [] {
    engine::Debug::SetStderrEnabled(false);
    return true;
  }();
  static_cast<void>(quiet);
}

/// The folder of this process's own for `target`'s files, made when missing: under
/// TESSELLON_TEST_TMP in the suite, else on the memory file system where there is one (the
/// parsers' saves sync every file, which on a disk takes most of the search's time).
inline std::filesystem::path ScratchFolder(const char* target) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TESSELLON_TEST_TMP");
  std::error_code ec;
  const fs::path base = tmp != nullptr && *tmp != '\0'       ? fs::path(tmp)
                        : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                             : fs::temp_directory_path();
  fs::path own = base / (std::string("fuzz-") + target + "-" + std::to_string(::getpid()));
  fs::create_directories(own, ec);
  return own;
}

}  // namespace fuzz
