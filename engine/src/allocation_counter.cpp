// Storage for the allocation counter; the hooks increment it.
#include "engine/allocation_counter.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<bool> g_installed{false};
}  // namespace

bool AllocationCounter::IsInstalled() { return g_installed.load(std::memory_order_relaxed); }
std::uint64_t AllocationCounter::Count() { return g_allocations.load(std::memory_order_relaxed); }
void AllocationCounter::MarkInstalled() { g_installed.store(true, std::memory_order_relaxed); }
void AllocationCounter::Increment() { g_allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace engine
