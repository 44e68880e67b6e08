// Fonts: loading and sharing by file, the default-font search, metrics, fallback faces, and
// the glyph cache in front of FreeType's rasteriser and the atlas.
#include "engine/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "font_face.h"
#include "font_locator.h"

namespace engine {
namespace {

// Must be a power of two: GlyphMap wraps its indexes with a mask of size - 1, and doubling keeps
// that true.
constexpr std::size_t INITIAL_GLYPH_SLOTS = 1024;
// 21 bits hold each Unicode code point, as the highest, 0x10FFFF, is below 0x200000.
constexpr std::uint32_t CODEPOINT_BITS = 21;
constexpr std::uint32_t SIZE_BITS = 9;
// A larger pixel size would spill into the bold bit and make different glyphs share a key.
static_assert(Font::MAX_PIXEL_SIZE < (1 << SIZE_BITS));

// What the cache keeps of a rasterised glyph; the texture coordinates are derived on lookup
// because atlas growth changes them.
struct GlyphEntry {
  std::uint32_t key = 0;  // 0: empty slot (a real key has a pixel size of at least 1)
  float advance = 0.0f;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  AtlasRect rect;
  bool found = false;
};

// Packs code point, size and weight into bits 0-20, 21-29 and 30. 'A' (0x41) at 16 px gives
// 0x02000041, and 0x42000041 in bold.
std::uint32_t GlyphKey(char32_t codepoint, int pixelSize, bool bold) {
  return (static_cast<std::uint32_t>(codepoint) & ((1u << CODEPOINT_BITS) - 1)) |
         (static_cast<std::uint32_t>(pixelSize) << CODEPOINT_BITS) |
         (bold ? 1u << (CODEPOINT_BITS + SIZE_BITS) : 0u);
}

// Open addressing with linear probing in a power-of-two table that is at most half full: a
// lookup is a multiply, a mask and usually one compare, and never allocates.
class GlyphMap {
 public:
  GlyphMap() { _slots.resize(INITIAL_GLYPH_SLOTS); }

  // The probe ends because the table keeps at least half its slots empty. The returned pointer
  // holds until the next Insert or Clear, since Insert may move the slots.
  [[nodiscard]] const GlyphEntry* Find(std::uint32_t key) const {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const GlyphEntry& slot = _slots[i];
      if (slot.key == key) return &slot;
      if (slot.key == 0) return nullptr;
    }
  }

  void Insert(const GlyphEntry& entry) {
    // With 1024 slots the 512th entry still fits (512 * 2 = 1024); the 513th first doubles the
    // table to 2048.
    if ((_count + 1) * 2 > _slots.size()) Rehash(_slots.size() * 2);
    Place(entry);
    // Each call counts as a new key, so callers insert only after Find has missed.
    ++_count;
  }

  // Keeps the grown table, so refilling it after an atlas restart does not have to rehash again.
  void Clear() {
    std::fill(_slots.begin(), _slots.end(), GlyphEntry{});
    _count = 0;
  }

 private:
  // The multiplication carries the low key bits upwards; the shift then takes bits that depend on
  // the whole key, so neighbouring code points spread out under the mask.
  static std::size_t Hash(std::uint32_t key) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32);
  }

  void Place(const GlyphEntry& entry) {
    const std::size_t mask = _slots.size() - 1;
    std::size_t i = Hash(entry.key) & mask;
    while (_slots[i].key != 0 && _slots[i].key != entry.key) i = (i + 1) & mask;
    _slots[i] = entry;
  }

  // Slot positions depend on the mask, so entries are placed afresh instead of copied. After the
  // swap _slots is the new, empty table that Place fills.
  void Rehash(std::size_t slots) {
    std::vector<GlyphEntry> old(slots);
    old.swap(_slots);
    for (const GlyphEntry& entry : old) {
      if (entry.key != 0) Place(entry);
    }
  }

  std::vector<GlyphEntry> _slots;
  std::size_t _count = 0;
};

// Process-wide font state. Never destroyed, so fonts held by statics elsewhere can still be
// released during static destruction.
struct FontRegistry {
  // Keyed by file path and face index. The weak pointers let a font die once its last user drops
  // it, while live ones are shared.
  std::map<std::pair<std::string, int>, std::weak_ptr<Font>> fonts;
  std::filesystem::path defaultFile;
  // Also set when the search found nothing, so a missing default font is searched for and reported
  // once, not on each call.
  bool defaultSearched = false;
  std::shared_ptr<Font> defaultFont;
  Event<const Font&> atlasRebuilt;
};

FontRegistry& Registry() {
  static FontRegistry* const registry = new FontRegistry();
  return *registry;
}

std::string Hex(char32_t codepoint) {
  return fmt::format("U+{:04X}", static_cast<std::uint32_t>(codepoint));
}

}  // namespace

struct Font::Impl {
  explicit Impl(std::shared_ptr<FontFace> primary) : face(std::move(primary)) {
    atlas.Texture()->name = fmt::format("Glyph Atlas ({})", face->Name());
  }

  // The face for `codepoint` and its glyph index there; the primary face's .notdef (index 0)
  // when no face has it.
  FontFace* Resolve(char32_t codepoint, FT_UInt& index, bool& found);
  GlyphEntry Rasterise(char32_t codepoint, int pixelSize, bool bold);
  void Rebuild(const Font& font);

  std::shared_ptr<FontFace> face;
  // Explicit fallbacks first (in the order added), then the ones fontconfig found.
  std::vector<std::shared_ptr<FontFace>> fallbacks;
  // The number of leading entries in fallbacks that came from AddFallback, and so the position
  // where the next one is inserted.
  std::size_t explicitFallbacks = 0;
  // Which fallback has a character the primary face lacks; -1 for none. Filled on misses.
  std::unordered_map<char32_t, int> fallbackOf;
  GlyphAtlas atlas;
  GlyphMap glyphs;
  std::vector<std::uint8_t> expanded;  // 1-bit bitmaps widened to 8 bits
  // Set by Rasterise when it empties a full atlas. GetGlyph clears it and raises the event once
  // the new glyph is stored.
  bool rebuilt = false;
};

// Tries the primary face, then the remembered answer, then the loaded fallbacks in order, and last
// asks the font locator for a new face.
FontFace* Font::Impl::Resolve(char32_t codepoint, FT_UInt& index, bool& found) {
  found = true;
  index = face->GlyphIndex(codepoint);
  if (index != 0) return face.get();
  // Control characters are never drawn; no font needs to be searched for them.
  if (codepoint >= 0x20 && codepoint != 0x7F) {
    int slot = -1;
    if (const auto known = fallbackOf.find(codepoint); known != fallbackOf.end()) {
      // A remembered -1 ends the search here, so a character that no font has costs the
      // system-wide search only once.
      slot = known->second;
    } else {
      for (std::size_t i = 0; i < fallbacks.size() && slot < 0; ++i) {
        if (fallbacks[i]->GlyphIndex(codepoint) != 0) slot = static_cast<int>(i);
      }
      if (slot < 0) {
        if (const std::optional<FontLocation> location = LocateFontForCharacter(codepoint)) {
          std::string error;
          if (std::shared_ptr<FontFace> extra =
                  FontFace::Open(location->file, location->index, error)) {
            // The located file may turn out to be the primary face, already known to lack the
            // character, or a face without a glyph for it. Neither is worth keeping.
            if (extra != face && extra->GlyphIndex(codepoint) != 0) {
              // Appending leaves the indexes already stored in fallbackOf valid.
              fallbacks.push_back(std::move(extra));
              slot = static_cast<int>(fallbacks.size() - 1);
            }
          } else {
            Debug::LogWarning(fmt::format("[Font] cannot load fallback font file {}: {}",
                                          location->file.string(), error));
          }
        }
      }
      fallbackOf.emplace(codepoint, slot);
    }
    if (slot >= 0) {
      FontFace* fallback = fallbacks[static_cast<std::size_t>(slot)].get();
      index = fallback->GlyphIndex(codepoint);
      return fallback;
    }
  }
  found = false;
  index = 0;
  return face.get();
}

// Returns an entry on every path. Failures leave the width at 0, which caches the glyph as blank,
// with its advance if that was already known.
GlyphEntry Font::Impl::Rasterise(char32_t codepoint, int pixelSize, bool bold) {
  FT_UInt index = 0;
  bool found = false;
  FontFace* source = Resolve(codepoint, index, found);
  GlyphEntry entry;
  entry.key = GlyphKey(codepoint, pixelSize, bold);
  entry.found = found;

  // The pixel size is state of the FreeType face, which several sizes and fonts can share, so it
  // is set before each load.
  FT_Error error = source->SetPixelSize(pixelSize) ? 0 : FT_Err_Invalid_Pixel_Size;
  if (error == 0) {
    // Embedded bitmaps are ignored in favour of the outline, and light hinting is applied.
    error = FT_Load_Glyph(source->Handle(), index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  }
  FT_GlyphSlot slot = source->Handle()->glyph;
  if (error == 0) {
    // linearHoriAdvance is 16.16 fixed point and not rounded to whole pixels: 0x88000 / 65536 is
    // 8.5 px.
    entry.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Glyphs without an advance, such as combining marks, must not gain one from being bold.
      const bool advances = slot->advance.x != 0;
      FT_GlyphSlot_Embolden(slot);
      // The pen moves on by the strength FreeType emboldens with (a 24th of the em), taken
      // before FreeType rounds it to 1/64 pixel: rounded, bold text would measure differently
      // at each raster size and wrap where it was measured to fit.
      if (advances) {
        const FT_Size_Metrics& metrics = source->Handle()->size->metrics;
        // The em times y_scale is the em height in 1/64 pixel. At 48 px that is 3072, and 3072 /
        // (64 * 24) adds 2 px.
        entry.advance += static_cast<float>(FT_MulFix(source->Handle()->units_per_EM,
                                                      metrics.y_scale)) /
                         (64.0f * 24.0f);
      }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) error = FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT);
  }
  if (error != 0) {
    Debug::LogWarning(fmt::format("[Font] cannot render {} at {} px from {}: {}", Hex(codepoint),
                                  pixelSize, source->Path().string(), FreeTypeErrorText(error)));
    return entry;  // blank, so the failure is not retried on every lookup
  }

  const FT_Bitmap& bitmap = slot->bitmap;
  entry.left = slot->bitmap_left;
  entry.top = slot->bitmap_top;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  // Normal for a space: it has an advance but no pixels, so it takes no room in the atlas.
  if (width == 0 || height == 0 || bitmap.buffer == nullptr) return entry;

  // Rows as 8-bit coverage, top row first.
  const std::uint8_t* rows = nullptr;
  int pitch = 0;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    pitch = bitmap.pitch;
    // A negative pitch means the rows are stored bottom up, with the top row last in memory. With
    // pitch -16 and 10 rows the top row starts at buffer + 144; adding the pitch then still moves
    // down one row.
    rows = pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<std::ptrdiff_t>(height - 1) * pitch;
  } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
    expanded.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int step = bitmap.pitch;
    const std::uint8_t* top =
        step >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<std::ptrdiff_t>(height - 1) * step;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * step;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit of each byte: x = 10 is byte 1, mask 0x80 >> 2 =
        // 0x20.
        const bool on = (row[x >> 3] & (0x80 >> (x & 7))) != 0;
        expanded[static_cast<std::size_t>(y * width + x)] = on ? 255 : 0;
      }
    }
    rows = expanded.data();
    pitch = width;
  } else {
    Debug::LogWarning(fmt::format("[Font] {} from {} has an unsupported bitmap format",
                                  Hex(codepoint), source->Path().string()));
    return entry;
  }

  // Checked before allocating, because a glyph that can't fit even an empty atlas would otherwise
  // wipe it for nothing.
  if (!atlas.Fits(width, height)) {
    Debug::LogWarning(fmt::format("[Font] {} at {} px ({}x{}) does not fit the glyph atlas",
                                  Hex(codepoint), pixelSize, width, height));
    return entry;
  }
  std::optional<AtlasRect> rect = atlas.Allocate(width, height);
  if (!rect) {
    // Full at its largest size: start over with only what is asked for from now on. The
    // bitmap is still in FreeType's slot, which nothing here touches.
    atlas.Clear();
    // The cached entries point at rectangles that have just been given up, so they must go
    // together with the atlas contents.
    glyphs.Clear();
    rebuilt = true;
    rect = atlas.Allocate(width, height);
    if (!rect) return entry;
  }
  atlas.Write(*rect, rows, pitch);
  entry.width = width;
  entry.height = height;
  entry.rect = *rect;
  return entry;
}

// Atlas and cache are emptied before the event is raised, so handlers that draw text at once get
// fresh glyphs.
void Font::Impl::Rebuild(const Font& font) {
  atlas.Clear();
  glyphs.Clear();
  rebuilt = false;
  Registry().atlasRebuilt.Invoke(font);
}

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Font::~Font() = default;

// Returns the live font for the same file and face if there is one. The face is opened first
// because the key is built from the path and index it reports, not from the arguments.
std::shared_ptr<Font> Font::Open(const std::filesystem::path& path, int faceIndex,
                                 std::string& error) {
  std::shared_ptr<FontFace> face = FontFace::Open(path, faceIndex, error);
  if (!face) return nullptr;
  FontRegistry& registry = Registry();
  const auto key = std::make_pair(face->Path().string(), face->Index());
  if (const auto found = registry.fonts.find(key); found != registry.fonts.end()) {
    if (std::shared_ptr<Font> alive = found->second.lock()) return alive;
  }
  std::shared_ptr<Font> font(new Font(std::make_unique<Impl>(std::move(face))));
  // Drops the entries of fonts that have died, so the map does not grow with each file ever
  // opened.
  std::erase_if(registry.fonts, [](const auto& entry) { return entry.second.expired(); });
  registry.fonts[key] = font;
  return font;
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& path, int faceIndex) {
  std::string error;
  std::shared_ptr<Font> font = Open(path, faceIndex, error);
  if (!font) {
    Debug::LogError(fmt::format("[Font] cannot load font file {}: {}", path.string(), error));
  }
  return font;
}

// Falls back to the default font both when the family is not installed and when its file can't be
// loaded, so the result is null only if there is no default either.
std::shared_ptr<Font> Font::FromFamily(std::string_view family) {
  std::string closest;
  if (const std::optional<FontLocation> location = LocateFontFamily(family, &closest)) {
    if (std::shared_ptr<Font> font = FromFile(location->file, location->index)) return font;
  } else {
    Debug::LogWarning(fmt::format("[Font] no installed font is \"{}\"{}; using the default font",
                                  family,
                                  closest.empty() ? std::string()
                                                  : fmt::format(" (closest: \"{}\")", closest)));
  }
  return Default();
}

// Looks in order at the file given to SetDefaultFontFile, the environment variable, DEFAULT_FAMILY
// and DEFAULT_PATTERN. A file that fails to load is logged and the search goes on.
std::shared_ptr<Font> Font::Default() {
  FontRegistry& registry = Registry();
  if (registry.defaultSearched) return registry.defaultFont;
  registry.defaultSearched = true;

  std::filesystem::path file = registry.defaultFile;
  if (file.empty()) {
    if (const char* fromEnvironment = std::getenv("TESSELLON_FONT_FILE")) file = fromEnvironment;
  }
  std::shared_ptr<Font> font;
  if (!file.empty()) font = FromFile(file);
  for (const std::string_view pattern : {DEFAULT_FAMILY, DEFAULT_PATTERN}) {
    if (font) break;
    if (const std::optional<FontLocation> location = LocateFontFamily(pattern)) {
      font = FromFile(location->file, location->index);
    }
  }
  if (!font) {
    Debug::LogError(fmt::format(
        "[Font] no default font: set TESSELLON_FONT_FILE to a font file or install \"{}\" "
        "(fonts-wqy-microhei)",
        DEFAULT_FAMILY));
  }
  registry.defaultFont = font;
  return font;
}

// Takes effect at the next Default() call, which searches again. Fonts already handed out stay as
// they are.
void Font::SetDefaultFontFile(std::filesystem::path path) {
  FontRegistry& registry = Registry();
  registry.defaultFile = std::move(path);
  registry.defaultSearched = false;
  registry.defaultFont.reset();
}

Event<const Font&>& Font::AtlasRebuilt() { return Registry().atlasRebuilt; }

const std::filesystem::path& Font::File() const { return _impl->face->Path(); }
int Font::FaceIndex() const { return _impl->face->Index(); }
const std::string& Font::FamilyName() const { return _impl->face->Family(); }

// Scales the face's design units without rounding: with 2048 units per em and size 32, an ascender
// of 1900 gives 29.6875. The descender is normally negative, as it lies below the baseline.
FontMetrics Font::Metrics(float size) const {
  const FT_Face face = _impl->face->Handle();
  const float scale = size / _impl->face->UnitsPerEm();
  return FontMetrics{static_cast<float>(face->ascender) * scale,
                     static_cast<float>(face->descender) * scale,
                     static_cast<float>(face->height) * scale};
}

// Only the primary face is consulted, so a pair with a character from a fallback gets 0. A kerning
// of -100 units in a 1000-unit em gives -2 px at size 20.
float Font::Kerning(char32_t left, char32_t right, float size) const {
  const FontFace& face = *_impl->face;
  if (!face.HasKerning()) return 0.0f;
  const FT_UInt a = face.GlyphIndex(left);
  const FT_UInt b = face.GlyphIndex(right);
  if (a == 0 || b == 0) return 0.0f;
  FT_Vector kerning{0, 0};
  if (FT_Get_Kerning(face.Handle(), a, b, FT_KERNING_UNSCALED, &kerning) != 0) return 0.0f;
  return static_cast<float>(kerning.x) * size / face.UnitsPerEm();
}

// Ignores the fallbacks: GetGlyph can still find a character for which this returns false.
bool Font::HasCharacter(char32_t codepoint) const {
  return _impl->face->GlyphIndex(codepoint) != 0;
}

int Font::RasterSize(float pixels) {
  if (!(pixels >= 1.0f)) return 1;  // also NaN
  if (pixels >= static_cast<float>(MAX_PIXEL_SIZE)) return MAX_PIXEL_SIZE;
  return static_cast<int>(std::lround(pixels));
}

Glyph Font::GetGlyph(char32_t codepoint, int pixelSize, bool bold) {
  // A size of at least 1 keeps the key from being 0, the mark of an empty slot, and the upper
  // limit keeps it within its bits.
  pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
  const std::uint32_t key = GlyphKey(codepoint, pixelSize, bold);
  Impl& impl = *_impl;
  const GlyphEntry* entry = impl.glyphs.Find(key);
  if (entry == nullptr) {
    impl.glyphs.Insert(impl.Rasterise(codepoint, pixelSize, bold));
    // Looked up after Insert, which may have moved the slots to a larger table.
    entry = impl.glyphs.Find(key);
    if (impl.rebuilt) {
      // Reset before the handlers run, so a nested GetGlyph call doesn't raise the event again for
      // the same restart.
      impl.rebuilt = false;
      // Handlers may draw text again, so they run only once this glyph is stored.
      Registry().atlasRebuilt.Invoke(*this);
      // Handlers may have added glyphs or emptied the cache, so the earlier pointer can't be used.
      // If this glyph is gone, a blank one is returned.
      entry = impl.glyphs.Find(key);
    }
    if (entry == nullptr) return Glyph{};
  }
  Glyph glyph;
  glyph.advance = entry->advance;
  glyph.width = entry->width;
  glyph.height = entry->height;
  glyph.left = entry->left;
  glyph.top = entry->top;
  glyph.pixelSize = pixelSize;
  glyph.atlasRect = entry->rect;
  glyph.found = entry->found;
  // Computed from the atlas as it is now, since the cached rectangle is in pixels and the texture
  // may have grown since.
  if (entry->width > 0) glyph.uv = impl.atlas.UvRect(entry->rect);
  return glyph;
}

// Takes over only the other font's primary face, not its fallbacks. Null, the font itself and
// faces already added are ignored.
void Font::AddFallback(const std::shared_ptr<Font>& fallback) {
  if (!fallback || fallback.get() == this) return;
  Impl& impl = *_impl;
  const std::shared_ptr<FontFace>& face = fallback->_impl->face;
  if (face == impl.face) return;
  for (std::size_t i = 0; i < impl.explicitFallbacks; ++i) {
    if (impl.fallbacks[i] == face) return;
  }
  // Inserted behind the earlier explicit fallbacks but ahead of the discovered ones, which moves
  // the latter up by one. The indexes in fallbackOf are stale from here until it is cleared.
  impl.fallbacks.insert(impl.fallbacks.begin() + static_cast<std::ptrdiff_t>(impl.explicitFallbacks),
                        face);
  ++impl.explicitFallbacks;
  // Characters resolved before may now come from the new face.
  impl.fallbackOf.clear();
  // Glyphs already cached may be .notdef boxes or come from a face that now ranks lower, so all
  // are rasterised again on demand.
  impl.Rebuild(*this);
}

const std::shared_ptr<Texture2D>& Font::AtlasTexture() const { return _impl->atlas.Texture(); }
std::uint64_t Font::AtlasGeneration() const { return _impl->atlas.Generation(); }
void Font::ApplyAtlas() { _impl->atlas.Apply(); }
const GlyphAtlas& Font::Atlas() const { return _impl->atlas; }

// The glyph cache refers to places in the old atlas, so it is emptied too, and users are told to
// fetch their glyphs again.
void Font::SetAtlasSize(int initialSize, int maxSize) {
  _impl->atlas.Reset(initialSize, maxSize);
  _impl->glyphs.Clear();
  _impl->rebuilt = false;
  Registry().atlasRebuilt.Invoke(*this);
}

}  // namespace engine
