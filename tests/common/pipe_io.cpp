/*
 * Both directions loop over partial transfers and retry when a signal interrupts a call. Progress
 * lives in what remains of the view when writing and in the caller's string when reading.
 */
#include "common/pipe_io.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace test {

void WriteToPipe(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool ReadFromPipe(int fd, std::string& out, std::chrono::steady_clock::time_point deadline,
                  std::size_t stopAfter) {
  char buffer[4096];
  while (out.size() < stopAfter) {
    // Recomputed each round, so interruptions cannot extend the deadline. The cast truncates: 0.9
    // ms left counts as passed, and poll never gets a negative, endless timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Bytes already in `out` count towards `stopAfter`.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, stopAfter - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace test
