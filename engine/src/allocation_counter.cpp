// Storage for the heap call counter; the hooks increment it. Constant-initialised, so a malloc
// made before any static constructor runs is counted safely.
#include "engine/allocation_counter.h"

#include <atomic>

namespace engine {
namespace {
constinit std::atomic<std::uint64_t> g_allocations{0};
constinit std::atomic<std::uint64_t> g_frees{0};
constinit std::atomic<bool> g_installed{false};
constinit std::atomic<std::uint64_t> g_driver{0};
constinit std::atomic<std::uint64_t> g_new{0};
constinit thread_local int t_driverDepth = 0;
constinit thread_local bool t_driverThread = false;
}  // namespace

bool AllocationCounter::IsInstalled() { return g_installed.load(std::memory_order_relaxed); }
std::uint64_t AllocationCounter::Count() { return g_allocations.load(std::memory_order_relaxed); }
std::uint64_t AllocationCounter::FreeCount() { return g_frees.load(std::memory_order_relaxed); }
void AllocationCounter::MarkInstalled() { g_installed.store(true, std::memory_order_relaxed); }
void AllocationCounter::Increment() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (t_driverDepth > 0 || t_driverThread) g_driver.fetch_add(1, std::memory_order_relaxed);
}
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
