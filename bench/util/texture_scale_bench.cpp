// TextureScaleUtil: a 1024 × 1024 texture scaled to 256 × 256, bilinear and point, on one
// thread and on every processor. A rescale is a one-off job, not per-frame work: it allocates
// its result and its threads each call, reported as allocations per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "engine/allocation_counter.h"
#include "engine/render/texture.h"
#include "util/texture_scale_util.h"

namespace {

using Corvantis::Util::TextureScaleUtil;

void BM_TextureScale_1024x1024_To_256x256(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const bool bilinear = state.range(1) != 0;
  engine::Texture2D source(1024, 1024);
  auto pixels = source.MutablePixels32();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = engine::Color32{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                static_cast<std::uint8_t>(i * 7), 255};
  }
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (auto _ : state) {
    auto result = TextureScaleUtil::Scale(source.GetPixels32(), 1024, 1024, 256, 256, bilinear,
                                          threads);
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["threads"] = threads;
  state.counters["allocs_per_iteration"] = benchmark::Counter(
      static_cast<double>(engine::AllocationCounter::Count() - before) /
      static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void Threads(benchmark::internal::Benchmark* b) {
  const auto all = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (std::int64_t bilinear : {1, 0}) {
    b->Args({1, bilinear});
    if (all > 1) b->Args({all, bilinear});
  }
  b->ArgNames({"threads", "bilinear"});
}

}  // namespace

BENCHMARK(BM_TextureScale_1024x1024_To_256x256)->Apply(Threads)->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
