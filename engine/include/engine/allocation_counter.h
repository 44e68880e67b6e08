// Heap call counter for benchmarks, the debug overlay and --stats. The counting itself lives in
// the engine_allocation_hooks object library, which replaces the malloc family for the whole
// process (every library included); without it linked in, IsInstalled() is false and the counts
// stay at zero.
#pragma once

#include <cstdint>

namespace engine {

class AllocationCounter {
 public:
  /// True when the counting hooks are linked into this executable.
  [[nodiscard]] static bool IsInstalled();
  /// Allocations since the process started, from any thread and any library: malloc, calloc,
  /// realloc, the aligned forms and operator new (which goes through malloc).
  [[nodiscard]] static std::uint64_t Count();
  /// The part of Count() made through operator new (zero under AddressSanitizer, which
  /// replaces operator new itself).
  [[nodiscard]] static std::uint64_t NewCount();
  /// Frees of a non-null pointer since the process started.
  [[nodiscard]] static std::uint64_t FreeCount();
  /// Every heap call so far: allocations and frees.
  [[nodiscard]] static std::uint64_t HeapCalls() { return Count() + FreeCount(); }
  /// The part of Count() that is the GL driver's own, which our code cannot avoid other than
  /// by calling it less: made inside a DriverScope, or on a thread the driver started (one
  /// created inside a DriverScope, or by such a thread), such as llvmpipe's rasterizer
  /// threads, which go on working while our thread has left the driver's call.
  [[nodiscard]] static std::uint64_t DriverCount();
  /// True on a thread the driver started (see DriverCount).
  [[nodiscard]] static bool IsDriverThread();

  /// Marks the calling thread as inside a graphics driver call while it lives; threads it
  /// creates meanwhile are the driver's.
  class DriverScope {
   public:
    DriverScope() { Enter(); }
    ~DriverScope() { Leave(); }
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;
  };

  /// While armed, the first allocation outside the driver prints a backtrace of the thread
  /// that made it to stderr (once per process; the printing itself does not allocate). Used by
  /// the benchmarks around warm stretches when TESSELLON_ALLOC_TRACE is set.
  static void ArmTrace();
  static void DisarmTrace();

  // Called by the hooks only; safe before static initialisation and from any thread.
  static void MarkInstalled();
  static void Increment();
  static void IncrementFrees();
  static void IncrementNew();
  /// Whether a thread created now by the calling thread is the driver's.
  static bool CreatesDriverThreads();
  /// Marks the calling thread as one the driver started, for the rest of its life.
  static void MarkDriverThread();

 private:
  static void Enter();
  static void Leave();
};

}  // namespace engine
