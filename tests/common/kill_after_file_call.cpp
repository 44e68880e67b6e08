// The tracer: PTRACE_SYSCALL stops at every system call's entry and exit; the call's number is
// read at the entry, and the child is killed at the exit of the n-th one that changes files.
#include "common/kill_after_file_call.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace test {
namespace {

// The calls that can change a file. The older ones without an "at" exist on x86-64 only.
constexpr long FILE_CALLS[] = {
    SYS_openat,    SYS_write,     SYS_writev,    SYS_pwrite64,  SYS_pwritev,  SYS_pwritev2,
    SYS_fsync,     SYS_fdatasync, SYS_sync_file_range,           SYS_renameat, SYS_renameat2,
    SYS_unlinkat,  SYS_truncate,  SYS_ftruncate, SYS_fallocate, SYS_linkat,   SYS_fchmod,
    SYS_fchmodat,  SYS_mkdirat,   SYS_symlinkat,
#ifdef SYS_open
    SYS_open,      SYS_creat,     SYS_rename,    SYS_unlink,    SYS_link,     SYS_symlink,
    SYS_chmod,
#endif
};

bool ChangesFiles(unsigned long long call) {
  return std::find(std::begin(FILE_CALLS), std::end(FILE_CALLS), static_cast<long>(call)) !=
         std::end(FILE_CALLS);
}

constexpr int NOT_TRACEABLE = 97;

}  // namespace

TracedRun KillAfterFileCall(int n, const std::function<void()>& prepare,
                            const std::function<void()>& act) {
  TracedRun run;
  const pid_t child = ::fork();
  if (child < 0) {
    run.problem = "fork failed";
    return run;
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::alarm(60);
    prepare();
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(NOT_TRACEABLE);
    ::raise(SIGSTOP);  // the tracer takes over from here
    act();
    ::_exit(0);
  }

  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    run.problem = WIFEXITED(status) && WEXITSTATUS(status) == NOT_TRACEABLE
                      ? "system calls cannot be traced here"
                      : "the child did not reach the traced part";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return run;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  int deliver = 0;
  unsigned long long call = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver))) != 0) {
      run.problem = "the child could not be resumed";
      break;
    }
    deliver = 0;
    if (::waitpid(child, &status, 0) != child) {
      run.problem = "waiting for the child failed";
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.problem = "the child ended on its own, status " + std::to_string(status);
      return run;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);  // its own signals go on
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0) {
      run.problem = "the child's system call cannot be read";
      break;
    }
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      call = info.entry.nr;
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && ChangesFiles(call) && ++run.fileCalls == n) {
      run.killed = true;
      break;
    }
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return run;
}

}  // namespace test
