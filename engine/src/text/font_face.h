// A FreeType face opened from a font file, shared by every font that draws from it, and the
// process-wide FreeType library behind it. Main thread only.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class FontFace {
 public:
  /// Face `index` of the font file at `path`; one shared face per file and index while anyone
  /// holds it. Nullptr with the reason in `error` for a missing, unreadable, corrupt or
  /// unscalable font.
  static std::shared_ptr<FontFace> Open(const std::filesystem::path& path, int index,
                                        std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  [[nodiscard]] FT_Face Handle() const { return _face; }
  [[nodiscard]] const std::filesystem::path& Path() const { return _path; }
  [[nodiscard]] int Index() const { return _index; }
  /// "Family Style" as the face names itself.
  [[nodiscard]] const std::string& Name() const { return _name; }
  [[nodiscard]] const std::string& Family() const { return _family; }

  /// The face's glyph for `codepoint`; 0 (the .notdef glyph) when it has none.
  [[nodiscard]] FT_UInt GlyphIndex(char32_t codepoint) const {
    return FT_Get_Char_Index(_face, static_cast<FT_ULong>(codepoint));
  }
  [[nodiscard]] bool HasKerning() const { return _hasKerning; }
  /// Design units per em: multiply design units by size / UnitsPerEm to get units of `size`.
  [[nodiscard]] float UnitsPerEm() const { return _unitsPerEm; }
  /// Selects the pixel size for the next glyph load; false if FreeType refuses it.
  bool SetPixelSize(int pixels);

 private:
  // The open font file FreeType reads from (declared before the face, so it outlives it).
  struct File;

  FontFace(std::unique_ptr<File> file, FT_Face face, std::filesystem::path path, int index);

  std::unique_ptr<File> _file;
  FT_Face _face;
  std::filesystem::path _path;
  int _index;
  std::string _name;
  std::string _family;
  float _unitsPerEm;
  bool _hasKerning;
  int _pixelSize = 0;
};

/// A readable text for a FreeType error code ("unknown file format").
[[nodiscard]] std::string FreeTypeErrorText(FT_Error error);

}  // namespace engine
