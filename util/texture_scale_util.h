// Rescales a texture's pixels with point or bilinear sampling, splitting the rows over worker
// threads (one per processor, at most one per row). Every call keeps its own state and joins
// its threads before it touches the texture, so the result is the same on any thread count.
#pragma once

#include <span>
#include <vector>

#include "engine/math.h"
#include "engine/render/texture.h"

namespace Corvantis::Util {

class TextureScaleUtil {
 public:
  TextureScaleUtil() = delete;

  /// The rows [start, end) of the result one sampler fills.
  struct ThreadData {
    int start = 0;
    int end = 0;
  };

  /// Gives `texture` the size width × height with its content resampled, and applies it.
  /// Bilinear steps (source size − 1) / target size, point sampling source size / target
  /// size; samples past the last row or column read the edge pixel. `maxThreads` ≤ 0 uses
  /// every processor. False, with an error and the texture unchanged, for a missing texture or
  /// a size outside 1..16384.
  static bool ChangeScale(engine::Texture2D* texture, int width, int height,
                          bool useBilinear = true, int maxThreads = 0);

  /// The resampled pixels of a width × height source at the target size, without a texture
  /// (what ChangeScale writes). Sizes must be valid; the result is empty otherwise.
  [[nodiscard]] static std::vector<engine::Color32> Scale(std::span<const engine::Color32> source,
                                                          int sourceWidth, int sourceHeight,
                                                          int width, int height, bool useBilinear,
                                                          int maxThreads = 0, bool log = false);
};

}  // namespace Corvantis::Util
