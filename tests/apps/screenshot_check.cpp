// Colours are compared by their proportions, which a lit surface keeps while its brightness
// follows the light.
#include "screenshot_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/temp_dir.h"

namespace apptest {

// An empty or missing-content read and a failed decode both end in nullptr, so callers test one
// result.
std::unique_ptr<engine::Texture2D> LoadPng(const std::filesystem::path& file) {
  const std::string bytes = test::ReadFileText(file);
  if (bytes.empty()) return nullptr;
  auto image = std::make_unique<engine::Texture2D>(1, 1);
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  if (!image->LoadImage(data)) return nullptr;
  return image;
}

bool ShowsColour(engine::Color32 pixel, engine::Color painted, float tolerance) {
  const engine::Color seen = engine::ToColor(pixel);
  const float seenMax = std::max({seen.r, seen.g, seen.b});
  const float paintedMax = std::max({painted.r, painted.g, painted.b});
  // Below 0.08 (about 20 of 255) rounding would distort the proportions. The second test keeps a
  // black paint from dividing by zero.
  if (seenMax < 0.08f || paintedMax <= 0.0f) return false;
  // Paint (0.8, 0.4, 0.2) seen at half brightness is (0.4, 0.2, 0.1); both scale to (1, 0.5, 0.25)
  // and match.
  return std::abs(seen.r / seenMax - painted.r / paintedMax) <= tolerance &&
         std::abs(seen.g / seenMax - painted.g / paintedMax) <= tolerance &&
         std::abs(seen.b / seenMax - painted.b / paintedMax) <= tolerance;
}

bool ShowsNear(const engine::Texture2D& image, int x, int y, int radius,
               const std::vector<engine::Color>& painted) {
  // The area is a square: radius 3 covers 7 by 7 pixels.
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = x + dx;
      const int py = y + dy;
      // Points near an edge are tested on the part of the square inside the image.
      if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
      for (const engine::Color& colour : painted) {
        if (ShowsColour(image.GetPixel32(px, py), colour)) return true;
      }
    }
  }
  return false;
}

}  // namespace apptest
