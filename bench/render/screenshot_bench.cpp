// The two halves of an error report's screenshot on a 1080 × 1920 phone screen: reading the
// back buffer (done on the frame, through the software GL renderer) and encoding it as PNG
// (done on a worker thread, because it takes far longer than a frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/allocation_counter.h"
#include "engine/gles3/egl_offscreen_context.h"
#include "engine/gles3/gles_device.h"
#include "engine/render/texture.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// A screen-like picture: flat bands of colour with soft gradients and a grid of edges, which
// compresses about as well as a frame of the game does.
void PaintScreen(engine::Texture2D& texture) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool edge = x % 54 == 0 || y % 54 == 0;
      const auto r = static_cast<std::uint8_t>(edge ? 20 : 40 + (y * 120) / kHeight);
      const auto g = static_cast<std::uint8_t>(edge ? 20 : 90 + ((x / 54) % 3) * 40);
      const auto b = static_cast<std::uint8_t>(edge ? 30 : 160 + (x * 60) / kWidth);
      texture.SetPixel(x, y, engine::Color32{r, g, b, 255});
    }
  }
}

void BM_ScreenshotEncodePng_1080x1920(benchmark::State& state) {
  engine::Texture2D screen(kWidth, kHeight);
  PaintScreen(screen);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> png = screen.EncodeToPNG();
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_kib"] = benchmark::Counter(static_cast<double>(bytes) / 1024.0);
}
BENCHMARK(BM_ScreenshotEncodePng_1080x1920)->Unit(benchmark::kMillisecond);

void BM_ScreenshotReadPixels_1080x1920(benchmark::State& state) {
  std::string error;
  auto context = engine::EglOffscreenContext::Create(kWidth, kHeight, &error);
  std::unique_ptr<engine::GlesDevice> device =
      context != nullptr ? engine::GlesDevice::Create(&error) : nullptr;
  if (device == nullptr) {
    state.SkipWithError(("no offscreen GL: " + error).c_str());
    return;
  }
  device->Clear(true, true, engine::Color{0.2f, 0.4f, 0.8f, 1.0f});
  engine::Texture2D shot(kWidth, kHeight);
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (auto _ : state) {
    if (!device->ReadPixels(0, 0, kWidth, kHeight, shot)) {
      state.SkipWithError("ReadPixels failed");
      break;
    }
    for (engine::Color32& pixel : shot.MutablePixels32()) pixel.a = 255;
    benchmark::DoNotOptimize(shot.GetPixels32().data());
  }
  state.counters["allocs_per_read"] = benchmark::Counter(
      static_cast<double>(engine::AllocationCounter::Count() - before) /
      static_cast<double>(state.iterations()));
  device.reset();
  context.reset();
}
BENCHMARK(BM_ScreenshotReadPixels_1080x1920)->Unit(benchmark::kMillisecond);

}  // namespace
