// Shelf packing of glyph bitmaps into a growing single-channel (alpha) texture.
#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

constexpr int MIN_SIZE = 16;
constexpr int MAX_SIZE = 16384;
// Shelf heights are rounded up to this step so that glyphs of nearby sizes share shelves.
constexpr int SHELF_STEP = 4;
constexpr Color32 EMPTY{255, 255, 255, 0};

int RoundUp(int value, int step) { return (value + step - 1) / step * step; }

std::uint64_t anyGeneration = 0;

}  // namespace

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize, int padding)
    : _texture(std::make_shared<Texture2D>(1, 1, TextureFormat::Alpha8)),
      _initialSize(1),
      _maxSize(1),
      _padding(std::clamp(padding, 0, 8)),
      _nextShelfY(0) {
  _texture->name = "Glyph Atlas";
  _shelves.reserve(64);
  Reset(initialSize, maxSize);
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::Reset(int initialSize, int maxSize) {
  _initialSize = std::clamp(initialSize, MIN_SIZE, MAX_SIZE);
  _maxSize = std::clamp(maxSize, _initialSize, MAX_SIZE);
  if (_texture->Width() != _initialSize || _texture->Height() != _initialSize) {
    _texture->Reinitialize(_initialSize, _initialSize);
  }
  Clear();
}

void GlyphAtlas::Clear() {
  _shelves.clear();
  _nextShelfY = _padding;
  _texture->Fill(EMPTY);
  ++_generation;
  ++anyGeneration;
  _dirty = true;
}

std::optional<AtlasRect> GlyphAtlas::Allocate(int width, int height) {
  // What cannot fit even the largest atlas must not make it grow.
  if (!Fits(width, height)) return std::nullopt;
  for (;;) {
    if (std::optional<AtlasRect> rect = TryPack(width, height)) return rect;
    if (!Grow()) return std::nullopt;
  }
}

std::optional<AtlasRect> GlyphAtlas::TryPack(int width, int height) {
  const int size = Size();
  const int cellWidth = width + _padding;
  const int cellHeight = height + _padding;
  if (_padding + cellWidth > size) return std::nullopt;

  // Best fit: the open shelf that wastes the fewest rows.
  Shelf* best = nullptr;
  for (Shelf& shelf : _shelves) {
    if (shelf.height < cellHeight || shelf.cursor + cellWidth > size) continue;
    if (best == nullptr || shelf.height < best->height) best = &shelf;
  }
  if (best == nullptr) {
    const int shelfHeight = std::min(RoundUp(cellHeight, SHELF_STEP), size - _nextShelfY);
    if (shelfHeight < cellHeight) return std::nullopt;
    _shelves.push_back(Shelf{_nextShelfY, shelfHeight, _padding});
    _nextShelfY += shelfHeight;
    best = &_shelves.back();
  }
  const AtlasRect rect{best->cursor, best->y, width, height};
  best->cursor += cellWidth;
  return rect;
}

bool GlyphAtlas::Grow() {
  const int size = Size();
  if (size * 2 > _maxSize) return false;
  // Growing keeps every pixel at its place: rows start at the bottom, so the old square is
  // the bottom-left quarter of the new one.
  const std::vector<std::uint8_t> old(_texture->GetAlpha8().begin(), _texture->GetAlpha8().end());
  _texture->Reinitialize(size * 2, size * 2);
  _texture->Fill(EMPTY);
  const std::span<std::uint8_t> pixels = _texture->MutableAlpha8();
  const auto oldRow = static_cast<std::size_t>(size);
  const auto newRow = static_cast<std::size_t>(size) * 2;
  for (std::size_t y = 0; y < oldRow; ++y) {
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(y * oldRow), oldRow,
                pixels.begin() + static_cast<std::ptrdiff_t>(y * newRow));
  }
  ++_generation;
  ++anyGeneration;
  _dirty = true;
  return true;
}

void GlyphAtlas::Write(const AtlasRect& rect, const std::uint8_t* rows, int pitch) {
  if (rows == nullptr || rect.width < 1 || rect.height < 1) return;
  const int size = Size();
  if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > size || rect.y + rect.height > size) {
    return;
  }
  const std::span<std::uint8_t> pixels = _texture->MutableAlpha8();
  for (int row = 0; row < rect.height; ++row) {
    // Source row 0 is the top of the glyph; atlas rows count from the bottom.
    const std::uint8_t* source = rows + static_cast<std::ptrdiff_t>(row) * pitch;
    const int y = rect.y + rect.height - 1 - row;
    std::copy_n(source, rect.width,
                pixels.begin() + static_cast<std::ptrdiff_t>(
                                     static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                     static_cast<std::size_t>(rect.x)));
  }
  _dirty = true;
}

std::uint64_t GlyphAtlas::AnyGenerationSerial() { return anyGeneration; }

void GlyphAtlas::Apply() {
  if (!_dirty) return;
  _texture->Apply();
  _dirty = false;
}

Rect GlyphAtlas::UvRect(const AtlasRect& rect) const {
  const float size = static_cast<float>(Size());
  return Rect{static_cast<float>(rect.x) / size, static_cast<float>(rect.y) / size,
              static_cast<float>(rect.width) / size, static_cast<float>(rect.height) / size};
}

}  // namespace engine
