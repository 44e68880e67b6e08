// Talking to forked children over a pipe, for tests that crash or limit a child on purpose.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace test {

/// Writes all of `text`, resuming after interruptions; gives up silently on a closed pipe.
void WriteToPipe(int fd, std::string_view text);

/// Appends what arrives to `out` until end of file, `stopAfter` bytes, or `deadline`.
/// Returns false when the deadline passed first.
bool ReadFromPipe(int fd, std::string& out, std::chrono::steady_clock::time_point deadline,
                  std::size_t stopAfter = SIZE_MAX);

}  // namespace test
