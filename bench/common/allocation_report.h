// Shared by the benchmarks: heap calls per warm unit (a frame, a swipe, a rebuild), counted at
// the malloc level for the whole process, reported as counters. A benchmark whose warm units
// allocate reports an error, which fails the smoke run. The GL driver's own allocations (made
// inside the device's calls) are reported beside them, not failed on: only fewer calls reduce
// them. A benchmark whose path still allocates below operator new (Bullet, the C libraries) is
// guarded at the operator new level until it reaches zero, and reports both figures. With
// TESSELLON_BENCH_REPORT_ONLY set the figures are reported without the error, so a path that
// still allocates can be timed. With TESSELLON_ALLOC_TRACE set, the first allocation in a
// measured stretch prints its backtrace to stderr.
#pragma once

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/allocation_counter.h"

namespace bench {

inline bool ReportOnly() {
  const char* value = std::getenv("TESSELLON_BENCH_REPORT_ONLY");
  return value != nullptr && *value != '\0' && *value != '0';
}

inline bool TracesAllocations() {
  static const bool traces = [] {
    const char* value = std::getenv("TESSELLON_ALLOC_TRACE");
    return value != nullptr && *value != '\0' && *value != '0';
  }();
  return traces;
}

/// Heap calls over the measured stretches: counting from construction, or between Resume() and
/// Pause() when a benchmark leaves its set-up steps out.
class HeapTally {
 public:
  HeapTally() { Resume(); }
  void Resume() {
    if (_running) return;
    _running = true;
    if (TracesAllocations()) engine::AllocationCounter::ArmTrace();  // before the counts
    _allocations = engine::AllocationCounter::Count();
    _driver = engine::AllocationCounter::DriverCount();
    _calls = engine::AllocationCounter::HeapCalls();
    _new = engine::AllocationCounter::NewCount();
  }
  void Pause() {
    if (!_running) return;
    engine::AllocationCounter::DisarmTrace();
    _running = false;
    _totalAllocations += engine::AllocationCounter::Count() - _allocations;
    _totalDriver += engine::AllocationCounter::DriverCount() - _driver;
    _totalCalls += engine::AllocationCounter::HeapCalls() - _calls;
    _totalNew += engine::AllocationCounter::NewCount() - _new;
  }
  /// Allocations of our code and every library but the GL driver.
  [[nodiscard]] std::uint64_t Own() const { return _totalAllocations - _totalDriver; }
  [[nodiscard]] std::uint64_t Driver() const { return _totalDriver; }
  /// Every heap call, allocations and frees, the driver's included.
  [[nodiscard]] std::uint64_t Calls() const { return _totalCalls; }
  /// The allocations made through operator new.
  [[nodiscard]] std::uint64_t New() const { return _totalNew; }

 private:
  bool _running = false;
  std::uint64_t _allocations = 0;
  std::uint64_t _driver = 0;
  std::uint64_t _calls = 0;
  std::uint64_t _new = 0;
  std::uint64_t _totalAllocations = 0;
  std::uint64_t _totalDriver = 0;
  std::uint64_t _totalCalls = 0;
  std::uint64_t _totalNew = 0;
};

/// What a benchmark fails on: any allocation (the goal), or for a path not there yet, any made
/// through operator new.
enum class Guard { Malloc, OperatorNew };

/// Reports the allocations counted by `tally` over `units` units as `counter` (and the GL
/// driver's as driver_<counter> when there were any), and fails the benchmark on any of ours
/// at the level of `guard`.
inline void ReportAllocations(benchmark::State& state, HeapTally& tally, std::int64_t units,
                              const char* counter = "allocs_per_frame",
                              Guard guard = Guard::Malloc) {
  tally.Pause();
  const double perUnit = 1.0 / static_cast<double>(units > 0 ? units : 1);
  const double own = static_cast<double>(tally.Own()) * perUnit;
  state.counters[counter] = benchmark::Counter(own);
  if (tally.Driver() != 0) {
    state.counters[std::string("driver_") + counter] =
        benchmark::Counter(static_cast<double>(tally.Driver()) * perUnit);
  }
  const double byNew = static_cast<double>(tally.New()) * perUnit;
  if (guard == Guard::OperatorNew) state.counters[std::string("new_") + counter] = byNew;
  if (!engine::AllocationCounter::IsInstalled()) {
    state.SkipWithError("the allocation counter is not linked in");
  } else if (ReportOnly()) {
    return;
  } else if (guard == Guard::Malloc && tally.Own() != 0) {
    const std::string message = fmt::format("warm iterations allocated: {} {}", own, counter);
    state.SkipWithError(message.c_str());
  } else if (guard == Guard::OperatorNew && tally.New() != 0) {
    const std::string message =
        fmt::format("warm iterations allocated through operator new: {} {}", byNew, counter);
    state.SkipWithError(message.c_str());
  }
}

/// The same from an AllocationCounter::Count() taken before the measured loop, driver
/// allocations included.
inline void ReportAllocations(benchmark::State& state, std::uint64_t before, std::int64_t units,
                              const char* counter = "allocs_per_frame") {
  const std::uint64_t allocations = engine::AllocationCounter::Count() - before;
  const double perUnit =
      static_cast<double>(allocations) / static_cast<double>(units > 0 ? units : 1);
  state.counters[counter] = benchmark::Counter(perUnit);
  if (!engine::AllocationCounter::IsInstalled()) {
    state.SkipWithError("the allocation counter is not linked in");
  } else if (allocations != 0 && !ReportOnly()) {
    const std::string message = fmt::format("warm iterations allocated: {} {}", perUnit, counter);
    state.SkipWithError(message.c_str());
  }
}

}  // namespace bench
