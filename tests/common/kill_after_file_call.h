// Crash injection at every step of a save: a forked child, traced by the test, is killed right
// after its n-th system call that changes files has returned, for n = 1, 2, ... until the save
// runs through.
#pragma once

#include <functional>
#include <string>

namespace test {

/// How a traced child ended.
struct TracedRun {
  bool killed = false;   // killed after the n-th file call
  int fileCalls = 0;     // file calls of `act` seen (n when killed)
  std::string problem;   // why the run could not be traced or did not end as planned; empty if fine
};

/// Runs `prepare` and then `act` in a forked child. The child is killed with SIGKILL as the
/// n-th call of `act` that can change a file (open, write, sync, rename, unlink, truncate, link,
/// chmod, and their relatives) returns; when `act` makes fewer, it runs through and the child
/// exits. The child dies with the parent and never outlives a minute.
TracedRun KillAfterFileCall(int n, const std::function<void()>& prepare,
                            const std::function<void()>& act);

}  // namespace test
