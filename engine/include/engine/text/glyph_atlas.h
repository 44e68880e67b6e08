// A texture that glyph bitmaps are packed into on shelves: white RGB with the coverage in
// alpha, drawn alpha-only. It grows up to a limit and is emptied when a glyph no longer fits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/render/texture.h"

namespace engine {

/// A rectangle of atlas pixels; (x, y) is its bottom-left pixel (rows run bottom to top).
struct AtlasRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend constexpr bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

class GlyphAtlas {
 public:
  static constexpr int DEFAULT_INITIAL_SIZE = 256;
  static constexpr int DEFAULT_MAX_SIZE = 2048;

  /// A square atlas of `initialSize` pixels that may double up to `maxSize`. Every packed
  /// rectangle keeps `padding` empty pixels to its neighbours and the edges, so bilinear
  /// sampling never bleeds one glyph into another. Sizes are limited to [16, 16384].
  explicit GlyphAtlas(int initialSize = DEFAULT_INITIAL_SIZE, int maxSize = DEFAULT_MAX_SIZE,
                      int padding = 1);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  /// Reserves width × height pixels. Grows the texture when needed (the pixels already packed
  /// keep their place, their normalised coordinates change, and Generation rises). Nullopt
  /// when the area does not fit even at the largest size: the caller then calls Clear and
  /// packs again what it still needs. Sizes below 1 give nullopt.
  [[nodiscard]] std::optional<AtlasRect> Allocate(int width, int height);

  /// Whether width × height fits an empty atlas at the largest size at all.
  [[nodiscard]] bool Fits(int width, int height) const {
    return width >= 1 && height >= 1 && width + 2 * _padding <= _maxSize &&
           height + 2 * _padding <= _maxSize;
  }

  /// Writes 8-bit coverage into `rect`: `rows` points at the top row, `pitch` bytes apart
  /// (negative when rows go upwards in memory). Marks the texture changed.
  void Write(const AtlasRect& rect, const std::uint8_t* rows, int pitch);

  /// Forgets every packed rectangle and clears the pixels; the size stays. Generation rises.
  void Clear();
  /// Empties the atlas and gives it new size limits.
  void Reset(int initialSize, int maxSize);

  /// Uploads the changes made since the last Apply (Texture2D::Apply), if any.
  void Apply();
  [[nodiscard]] bool Dirty() const { return _dirty; }

  /// Rises whenever rectangles handed out earlier change their normalised coordinates or
  /// stop being valid (growth, Clear): meshes built with older coordinates must be rebuilt.
  [[nodiscard]] std::uint64_t Generation() const { return _generation; }
  /// Rises whenever the Generation of any atlas of the process rises: a cache of text
  /// geometry that saw it unchanged needs no font's generation checked.
  [[nodiscard]] static std::uint64_t AnyGenerationSerial();

  [[nodiscard]] const std::shared_ptr<Texture2D>& Texture() const { return _texture; }
  [[nodiscard]] int Size() const { return _texture->Width(); }
  [[nodiscard]] int MaxSize() const { return _maxSize; }
  /// `rect` in normalised texture coordinates at the current size.
  [[nodiscard]] Rect UvRect(const AtlasRect& rect) const;

 private:
  struct Shelf {
    int y;
    int height;
    int cursor;  // first free column
  };

  std::optional<AtlasRect> TryPack(int width, int height);
  bool Grow();

  std::shared_ptr<Texture2D> _texture;
  std::vector<Shelf> _shelves;
  int _initialSize;
  int _maxSize;
  int _padding;
  int _nextShelfY;
  std::uint64_t _generation = 1;
  bool _dirty = true;
};

}  // namespace engine
