// Runs part of a test in a forked child, for code that may hang, crash or change process-wide
// state (limits, signal dispositions): the child is bounded in time and dies with the parent.
#pragma once

#include <chrono>
#include <string>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/pipe_io.h"

namespace test {

/// Runs `body` (returning a std::string) in a child and returns that text, or "<timeout>" when
/// it did not finish within `limit`, or "<crash>" when it did not exit normally.
template <class F>
std::string RunInChild(F body, std::chrono::seconds limit = std::chrono::seconds(60)) {
  int fds[2];
  if (::pipe(fds) != 0) return "<pipe failed>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    WriteToPipe(fds[1], body());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  const bool done = ReadFromPipe(fds[0], report, std::chrono::steady_clock::now() + limit);
  ::close(fds[0]);
  if (!done) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!done) return "<timeout>";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<crash>";
  return report;
}

}  // namespace test
