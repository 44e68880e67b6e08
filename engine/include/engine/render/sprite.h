// A sprite: a region of a texture with a pivot and a pixel density, drawn by user-interface
// images (in rectangle units) and by sprite renderers (in world units).
#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/render/texture.h"

namespace engine {

struct Sprite {
  std::shared_ptr<Texture2D> texture;  // nullptr: a plain colour
  Rect rect{};                         // pixels, bottom-left origin; empty: the whole texture
  Vector4 border{0.0f};                // left, bottom, right, top in pixels (sliced images)
  /// The point a sprite renderer places at its object's position, as a fraction of the region.
  Vector2 pivot{0.5f, 0.5f};
  /// Texture pixels per world unit for sprite renderers; values ≤ 0 count as 100.
  float pixelsPerUnit = 100.0f;

  /// The region in pixels (the whole texture when `rect` is empty; zero without a texture).
  [[nodiscard]] Rect PixelRect() const;
  /// The region in texture coordinates (0..1).
  [[nodiscard]] Rect UvRect() const;
  /// The region's size in world units for a sprite renderer.
  [[nodiscard]] Vector2 WorldSize() const;
};

}  // namespace engine
