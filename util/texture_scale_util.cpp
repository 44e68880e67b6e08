// TextureScaleUtil: the samplers and the split of rows over threads.
#include "util/texture_scale_util.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/log.h"

namespace Corvantis::Util {

namespace {

// Resamples a pixel grid to a new size by splitting the target rows into consecutive ranges and
// filling them in parallel. ChangeScale checks its arguments, reads the texture's pixels and hands
// them to Scale, which sets up one ScaleJob on its stack and runs Sampler once per range. Samplers
// read the shared source and write disjoint rows, so the pixel work needs no lock. The workers
// have to be joined before the result leaves Scale, and the texture is resized only after that.
constexpr int MAX_SIZE = 16384;

/// The state of one ChangeScale call, shared by its samplers. Workers write disjoint rows of
/// `newColors` and lower `finishCount` under `mutex`.
struct ScaleJob {
  // A view, not a copy: the caller's pixels must stay alive and unchanged until the samplers are
  // done.
  std::span<const engine::Color32> textureColors;
  std::vector<engine::Color32> newColors;
  engine::Vector2 ratio{0.0f};
  int orgWidth = 0;
  int orgHeight = 0;
  int targetWidth = 0;
  int targetHeight = 0;
  bool bilinear = true;
  int finishCount = 0;
  std::mutex mutex;
};

/// Per channel a + (b − a) × t, unclamped, in the 0..255 scale.
struct Channels {
  float r, g, b, a;
};
Channels Of(engine::Color32 c) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
          static_cast<float>(c.a)};
}
Channels Blend(Channels x, Channels y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
// Clamping before the cast keeps the value in a byte's range; 127.5 rounds to 128.
std::uint8_t ToByte(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

// Maps target pixels back to source positions. Bilinear scaling from 4 columns to 2 has ratio 1.5,
// so x = 1 lands on 1.5 and mixes columns 1 and 2 half and half.
void SampleRows(ScaleJob& job, int start, int end) {
  const auto width = static_cast<std::size_t>(job.orgWidth);
  const int lastX = job.orgWidth - 1;
  const int lastY = job.orgHeight - 1;
  for (int y = start; y < end; ++y) {
    const float sy = job.ratio.y * static_cast<float>(y);
    const int fy = static_cast<int>(std::floor(sy));
    const float ty = sy - static_cast<float>(fy);
    // Rows past the edge read the edge row.
    const engine::Color32* row0 =
        job.textureColors.data() + static_cast<std::size_t>(std::clamp(fy, 0, lastY)) * width;
    // With a single source row, both pointers end up on row 0.
    const engine::Color32* row1 =
        job.textureColors.data() + static_cast<std::size_t>(std::clamp(fy + 1, 0, lastY)) * width;
    engine::Color32* out = job.newColors.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(job.targetWidth);
    for (int x = 0; x < job.targetWidth; ++x) {
      const float sx = job.ratio.x * static_cast<float>(x);
      const int fx = static_cast<int>(std::floor(sx));
      const auto x0 = static_cast<std::size_t>(std::clamp(fx, 0, lastX));
      if (!job.bilinear) {
        out[x] = row0[x0];
        continue;
      }
      const auto x1 = static_cast<std::size_t>(std::clamp(fx + 1, 0, lastX));
      const float tx = sx - static_cast<float>(fx);
      const Channels bottom = Blend(Of(row0[x0]), Of(row0[x1]), tx);
      const Channels top = Blend(Of(row1[x0]), Of(row1[x1]), tx);
      const Channels c = Blend(bottom, top, ty);
      out[x] = engine::Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    }
  }
}

/// One sampler: fills its rows, then counts itself finished, whatever it was handed.
void Sampler(ScaleJob& job, const TextureScaleUtil::ThreadData* data) {
  if (data == nullptr) {
    engine::Debug::Log("obj is null");
  } else if (data->start < 0 || data->end > job.targetHeight || data->start > data->end) {
    engine::Debug::Log("변환 실패!");
  } else {
    SampleRows(job, data->start, data->end);
  }
  // The count is shared by the workers, so an unguarded decrement would be a data race.
  const std::lock_guard lock(job.mutex);
  --job.finishCount;
}

// When both sizes are out of range, the message names the width.
bool ValidSize(int width, int height, const char* where) {
  if (width >= 1 && width <= MAX_SIZE && height >= 1 && height <= MAX_SIZE) return true;
  engine::Debug::LogError(std::string(where)
                              .append(width < 1 || width > MAX_SIZE ? "width" : "height")
                              .append(" 가 정상적이지 않습니다."));
  return false;
}

}  // namespace

std::vector<engine::Color32> TextureScaleUtil::Scale(std::span<const engine::Color32> source,
                                                     int sourceWidth, int sourceHeight, int width,
                                                     int height, bool useBilinear, int maxThreads,
                                                     bool log) {
  // SampleRows does not check its indexes against the source length, so a span that doesn't match
  // its stated size is turned away here. The product is taken in size_t to avoid int overflow.
  if (sourceWidth < 1 || sourceHeight < 1 || width < 1 || height < 1 ||
      source.size() != static_cast<std::size_t>(sourceWidth) * static_cast<std::size_t>(sourceHeight)) {
    return {};
  }
  ScaleJob job;
  job.textureColors = source;
  // Full size from the start: samplers write through raw pointers, so the buffer must not grow
  // later.
  job.newColors.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  job.bilinear = useBilinear;
  if (useBilinear) {
    job.ratio = engine::Vector2(static_cast<float>(sourceWidth - 1) / static_cast<float>(width),
                                static_cast<float>(sourceHeight - 1) / static_cast<float>(height));
  } else {
    // Going from 4 columns to 2 steps by 2, reading columns 0 and 2.
    job.ratio = engine::Vector2(static_cast<float>(sourceWidth) / static_cast<float>(width),
                                static_cast<float>(sourceHeight) / static_cast<float>(height));
  }
  job.orgWidth = sourceWidth;
  job.orgHeight = sourceHeight;
  job.targetWidth = width;
  job.targetHeight = height;

  int processors = maxThreads > 0 ? maxThreads
                                  : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Capping at the row count keeps every slice at least one row high.
  const int cores = std::min(processors, height);
  if (cores <= 1) {
    job.finishCount = 1;
    const ThreadData all{0, height};
    Sampler(job, &all);
    return std::move(job.newColors);
  }
  const int slice = height / cores;
  job.finishCount = cores;
  std::vector<ThreadData> ranges(static_cast<std::size_t>(cores));
  for (int i = 0; i < cores; ++i) {
    // 10 rows over 4 samplers give a slice of 2: [0, 2), [2, 4), [4, 6) and [6, 10), the last
    // taking the remainder.
    ranges[static_cast<std::size_t>(i)] = ThreadData{slice * i, i == cores - 1 ? height : slice * (i + 1)};
  }
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(cores - 1));
  for (int i = 0; i < cores - 1; ++i) {
    const ThreadData* range = &ranges[static_cast<std::size_t>(i)];
    // Caught per worker, because letting the exception out would destroy joinable threads and end
    // the program.
    try {
      workers.emplace_back(Sampler, std::ref(job), range);
    } catch (const std::system_error&) {
      Sampler(job, range);  // no thread to be had: this thread does the rows itself
    }
  }
  Sampler(job, &ranges.back());
  if (log) engine::Debug::Log("Scaleing Process Begin.");
  // Workers hold references into job and ranges, which live on this stack, so the buffer may be
  // moved out only after they finish.
  for (std::thread& worker : workers) worker.join();
  if (log) engine::Debug::Log("Scaleing Process End.");
  return std::move(job.newColors);
}

bool TextureScaleUtil::ChangeScale(engine::Texture2D* texture, int width, int height,
                                   bool useBilinear, int maxThreads) {
  static constexpr const char* WHERE = "[TextureScaleUtil.ChangeScale] ";
  if (texture == nullptr) {
    engine::Debug::LogError("[TextureScaleUtil.ChangeScale] 텍스쳐가 정상적이지 않습니다.");
    return false;
  }
  if (!ValidSize(width, height, WHERE)) return false;
  std::vector<engine::Color32> newColors =
      Scale(texture->GetPixels32(), texture->Width(), texture->Height(), width, height,
            useBilinear, maxThreads, true);
  // The resize comes before the upload, and a failed resize skips SetPixels32.
  if (!texture->Reinitialize(width, height) || !texture->SetPixels32(newColors)) return false;
  texture->Apply();
  return true;
}

}  // namespace Corvantis::Util
