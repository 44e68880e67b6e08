// Fonts and atlas measurements shared by the text tests: the WenQuanYi font that every build
// machine has, DejaVu Sans where it is installed, and coverage counts in the glyph atlas.
#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/text/font.h"
#include "engine/text/glyph_atlas.h"

namespace test {

/// WenQuanYi Micro Hei (installed with the build dependencies), or nullptr.
inline std::shared_ptr<engine::Font> WenQuanYi() {
  std::shared_ptr<engine::Font> font = engine::Font::FromFamily("WenQuanYi Micro Hei");
  return font && font->FamilyName() == "WenQuanYi Micro Hei" ? font : nullptr;
}

/// DejaVu Sans: Latin with kerning but no CJK or Hangul. Nullptr where it is not installed.
inline std::shared_ptr<engine::Font> DejaVuSans() {
  std::shared_ptr<engine::Font> font = engine::Font::FromFamily("DejaVu Sans");
  return font && font->FamilyName() == "DejaVu Sans" ? font : nullptr;
}

/// Pixels with any coverage inside `rect`.
inline int CoveredPixels(const engine::Texture2D& texture, const engine::AtlasRect& rect) {
  int covered = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) covered += texture.GetPixel32(x, y).a > 0;
  }
  return covered;
}

/// The atlas pixels a texture-coordinate rect covers.
inline engine::AtlasRect PixelsOf(const engine::Texture2D& texture, float u0, float v0, float u1,
                                  float v1) {
  const auto w = static_cast<float>(texture.Width());
  const auto h = static_cast<float>(texture.Height());
  const int x0 = static_cast<int>(u0 * w + 0.5f);
  const int y0 = static_cast<int>(v0 * h + 0.5f);
  return engine::AtlasRect{x0, y0, static_cast<int>(u1 * w + 0.5f) - x0,
                           static_cast<int>(v1 * h + 0.5f) - y0};
}

}  // namespace test
