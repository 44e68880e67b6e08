// Fonts for text drawing: a FreeType face found by file or by fontconfig family, its metrics,
// and glyphs rasterised on demand into the font's own atlas texture. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/render/texture.h"
#include "engine/text/glyph_atlas.h"

namespace engine {

/// Vertical metrics at one size, in the units of that size (y up from the baseline).
struct FontMetrics {
  float ascender = 0.0f;    // top of the tallest glyphs above the baseline
  float descender = 0.0f;   // bottom of the lowest glyphs, negative below the baseline
  float lineHeight = 0.0f;  // baseline-to-baseline distance of single-spaced lines
};

/// A character as rasterised at one pixel size.
struct Glyph {
  /// Pen advance in pixels at `pixelSize`, unhinted, so layout scales smoothly.
  float advance = 0.0f;
  /// The bitmap: its size in pixels and its offset from the pen on the baseline (`left` to the
  /// bitmap's left edge, `top` up to its top edge). Blank glyphs (spaces) have no bitmap.
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  int pixelSize = 0;
  /// Where the bitmap sits in the atlas, in pixels and in texture coordinates (the latter at
  /// the atlas size of the moment: valid until AtlasGeneration changes).
  AtlasRect atlasRect;
  Rect uv;
  /// False when no face, fallbacks included, has the character: the primary face's .notdef
  /// glyph stands in.
  bool found = false;
};

class Font {
 public:
  /// Raster sizes are limited to this; larger text scales the bitmaps up.
  static constexpr int MAX_PIXEL_SIZE = 256;
  /// The family Default() looks for when no font file is set.
  static constexpr std::string_view DEFAULT_FAMILY = "WenQuanYi Micro Hei";
  /// Last resort of Default(): fontconfig's choice of a Chinese sans-serif face.
  static constexpr std::string_view DEFAULT_PATTERN = "sans-serif:lang=zh-cn";

  /// Face `faceIndex` of a font file (.ttf, .otf, .ttc). One font per file and index while
  /// anyone holds it, so labels share its atlas. Nullptr, with one error "[Font] cannot load
  /// font file <path>: <reason>", for a missing, corrupt or unscalable file.
  [[nodiscard]] static std::shared_ptr<Font> FromFile(const std::filesystem::path& path,
                                                      int faceIndex = 0);
  /// An installed font by fontconfig pattern: a family name ("DejaVu Sans"), optionally with
  /// properties ("sans-serif:lang=ko"). When no installed font is that family (or, for a
  /// generic family, covers the languages asked for), logs a warning and gives Default().
  [[nodiscard]] static std::shared_ptr<Font> FromFamily(std::string_view family);
  /// The font labels use when they name none, found once and kept: the file set by
  /// SetDefaultFontFile, else the file in the environment variable TESSELLON_FONT_FILE, else
  /// DEFAULT_FAMILY, else DEFAULT_PATTERN. A set file that cannot be loaded is reported and
  /// the search goes on. Nullptr, with one error, when nothing is found; not searched again
  /// until the setting changes.
  [[nodiscard]] static std::shared_ptr<Font> Default();
  /// Sets the file Default() loads (empty: back to the environment and the families) and
  /// makes the next Default() search again.
  static void SetDefaultFontFile(std::filesystem::path path);

  /// Raised after a font's atlas was emptied to make room (see AtlasGeneration).
  [[nodiscard]] static Event<const Font&>& AtlasRebuilt();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] const std::filesystem::path& File() const;
  [[nodiscard]] int FaceIndex() const;
  [[nodiscard]] const std::string& FamilyName() const;

  /// Metrics of the primary face at `size` (any unit: results are in the same unit).
  [[nodiscard]] FontMetrics Metrics(float size) const;
  /// The kerning adjustment between two characters of the primary face at `size`, usually
  /// negative; 0 when the face has no kerning table or either character is not in it.
  [[nodiscard]] float Kerning(char32_t left, char32_t right, float size) const;
  /// True when the primary face itself has a glyph for `codepoint`.
  [[nodiscard]] bool HasCharacter(char32_t codepoint) const;

  /// The pixel size glyphs of `pixels` are rasterised at: rounded, in [1, MAX_PIXEL_SIZE].
  [[nodiscard]] static int RasterSize(float pixels);
  /// The glyph of `codepoint` at `pixelSize` (limited to [1, MAX_PIXEL_SIZE]), rasterised into
  /// the atlas the first time it is asked for. Characters the face lacks come from the
  /// fallback fonts (AddFallback first, then installed fonts that have the character). A
  /// glyph that is already cached is found without allocating. Packing a new glyph may grow
  /// the atlas or, when it is full, empty it (AtlasGeneration rises either way), so glyphs
  /// fetched earlier may have moved: compare AtlasGeneration before using them together.
  [[nodiscard]] Glyph GetGlyph(char32_t codepoint, int pixelSize, bool bold = false);

  /// Characters this font lacks are looked up in `fallback` before the installed fonts.
  void AddFallback(const std::shared_ptr<Font>& fallback);

  /// The atlas texture: white RGB, coverage in alpha; draw it alpha-only.
  [[nodiscard]] const std::shared_ptr<Texture2D>& AtlasTexture() const;
  /// Rises whenever glyph texture coordinates handed out earlier stop being valid.
  [[nodiscard]] std::uint64_t AtlasGeneration() const;
  /// Uploads the glyphs rasterised since the last call (Texture2D::Apply), if any.
  void ApplyAtlas();
  /// Empties the atlas and gives it new size limits (see GlyphAtlas); cached glyphs are
  /// rasterised again on demand.
  void SetAtlasSize(int initialSize, int maxSize);
  [[nodiscard]] const GlyphAtlas& Atlas() const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  /// FromFile without the error line: the reason goes to `error`.
  static std::shared_ptr<Font> Open(const std::filesystem::path& path, int faceIndex,
                                    std::string& error);

  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
