// Heap allocation counter for benchmarks and the debug overlay. The counting itself lives in
// the engine_allocation_hooks object library, which replaces the global operator new; without
// it linked in, IsInstalled() is false and the counts stay at zero.
#pragma once

#include <cstdint>

namespace engine {

class AllocationCounter {
 public:
  /// True when the counting operator new is linked into this executable.
  [[nodiscard]] static bool IsInstalled();
  /// Allocations made through operator new since the process started.
  [[nodiscard]] static std::uint64_t Count();

  // Called by the hooks only.
  static void MarkInstalled();
  static void Increment();
};

}  // namespace engine
