// Checks inside fuzz targets: a broken invariant prints what broke and aborts, which libFuzzer
// reports as a crash with the input saved, and the corpus replay reports as a failed test.
#pragma once

#include <cstdio>
#include <cstdlib>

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

}  // namespace fuzz
