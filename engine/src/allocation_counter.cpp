// Storage for the heap call counter; the hooks increment it. Constant-initialised, so a malloc
// made before any static constructor runs is counted safely.
#include "engine/allocation_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace engine {
namespace {
constinit std::atomic<std::uint64_t> g_allocations{0};
constinit std::atomic<std::uint64_t> g_frees{0};
constinit std::atomic<bool> g_installed{false};
constinit std::atomic<std::uint64_t> g_driver{0};
constinit std::atomic<std::uint64_t> g_new{0};
constinit thread_local int t_driverDepth = 0;
constinit thread_local bool t_driverThread = false;
constinit std::atomic<bool> g_traceArmed{false};
constinit std::atomic<bool> g_traced{false};

void WriteText(const char* text) {
  ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
  (void)written;
}

// Prints the calling thread's stack once; backtrace() was called when arming, so the unwinder
// is loaded and this makes no heap call of its own.
void TraceFirstAllocation() {
  if (g_traced.exchange(true, std::memory_order_relaxed)) return;
  void* frames[64];
  const int depth = backtrace(frames, 64);
  WriteText("allocation in a warm stretch, from:\n");
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  WriteText("(end of the allocation's backtrace)\n");
}
}  // namespace

bool AllocationCounter::IsInstalled() { return g_installed.load(std::memory_order_relaxed); }
std::uint64_t AllocationCounter::Count() { return g_allocations.load(std::memory_order_relaxed); }
std::uint64_t AllocationCounter::FreeCount() { return g_frees.load(std::memory_order_relaxed); }
void AllocationCounter::MarkInstalled() { g_installed.store(true, std::memory_order_relaxed); }
void AllocationCounter::Increment() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (t_driverDepth > 0 || t_driverThread) {
    g_driver.fetch_add(1, std::memory_order_relaxed);
  } else if (g_traceArmed.load(std::memory_order_relaxed)) {
    TraceFirstAllocation();
  }
}
void AllocationCounter::ArmTrace() {
  void* warm[1];
  (void)backtrace(warm, 1);  // loads the unwinder now, outside the traced stretch
  g_traceArmed.store(true, std::memory_order_relaxed);
}
void AllocationCounter::DisarmTrace() { g_traceArmed.store(false, std::memory_order_relaxed); }
std::uint64_t AllocationCounter::DriverCount() { return g_driver.load(std::memory_order_relaxed); }
bool AllocationCounter::IsDriverThread() { return t_driverThread; }
bool AllocationCounter::CreatesDriverThreads() { return t_driverDepth > 0 || t_driverThread; }
void AllocationCounter::MarkDriverThread() { t_driverThread = true; }
void AllocationCounter::Enter() { ++t_driverDepth; }
void AllocationCounter::Leave() { --t_driverDepth; }
std::uint64_t AllocationCounter::NewCount() { return g_new.load(std::memory_order_relaxed); }
void AllocationCounter::IncrementNew() { g_new.fetch_add(1, std::memory_order_relaxed); }
void AllocationCounter::IncrementFrees() { g_frees.fetch_add(1, std::memory_order_relaxed); }

}  // namespace engine
