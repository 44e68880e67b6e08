// Shared by the benchmarks: heap allocations per steady-state frame, reported as a counter.
// A benchmark whose warm frames allocate reports an error, which fails the smoke run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/allocation_counter.h"

namespace bench {

inline void ReportAllocations(benchmark::State& state, std::uint64_t before, std::int64_t frames) {
  const std::uint64_t allocations = engine::AllocationCounter::Count() - before;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
  if (!engine::AllocationCounter::IsInstalled()) {
    state.SkipWithError("the allocation counter is not linked in");
  } else if (allocations != 0) {
    state.SkipWithError("steady-state frames allocated");
  }
}

}  // namespace bench
