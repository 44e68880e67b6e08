// Sprite: its region in pixels, texture coordinates and world units.
#include "engine/render/sprite.h"

namespace engine {

// Converts a sprite's region to pixels, texture coordinates and world units; without a positive
// width and height, the region is the whole texture.
Rect Sprite::PixelRect() const {
  if (texture == nullptr) return Rect{};
  if (rect.width > 0.0f && rect.height > 0.0f) return rect;
  return Rect{0.0f, 0.0f, static_cast<float>(texture->Width()),
              static_cast<float>(texture->Height())};
}

Rect Sprite::UvRect() const {
  if (texture == nullptr) return Rect{0.0f, 0.0f, 1.0f, 1.0f};
  const Rect pixels = PixelRect();
  const auto w = static_cast<float>(texture->Width());
  const auto h = static_cast<float>(texture->Height());
  // In a 256 pixel wide texture, x = 128 and width 64 become 0.5 and 0.25.
  return Rect{pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

Vector2 Sprite::WorldSize() const {
  // A density of zero or less falls back to 100, which also avoids dividing by zero.
  const float density = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
  return PixelRect().Size() / density;
}

}  // namespace engine
