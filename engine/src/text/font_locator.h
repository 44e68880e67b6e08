// Finding installed fonts through fontconfig: by family pattern and by character coverage.
// Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A face of an installed font file.
struct FontLocation {
  std::filesystem::path file;
  int index = 0;
  std::string family;
};

/// The font fontconfig picks for `pattern` ("WenQuanYi Micro Hei", "sans-serif:lang=zh-cn"),
/// only when the pick really is a requested family, or the pattern names a generic family or
/// no family and the pick covers every language the pattern asks for. Fontconfig always picks
/// something; without this check "Arial" would quietly give any font at all. When the pick is
/// refused its family goes to `closest` (if given). Nullopt also for an unparsable pattern.
[[nodiscard]] std::optional<FontLocation> LocateFontFamily(std::string_view pattern,
                                                           std::string* closest = nullptr);

/// A scalable installed font that has a glyph for `codepoint`, if any.
[[nodiscard]] std::optional<FontLocation> LocateFontForCharacter(char32_t codepoint);

}  // namespace engine
