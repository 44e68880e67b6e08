// UTF-8 decoding and encoding for text layout: malformed input never stops the decoder, each
// broken sequence comes out as one U+FFFD replacement character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// U+FFFD, shown in place of bytes that are not valid UTF-8.
inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

/// Decodes the code point that starts at `position` and moves `position` past it. Invalid
/// input gives REPLACEMENT_CHARACTER and skips the longest prefix that could have started a
/// valid sequence (at least one byte), the way the Unicode standard recommends, so "a\xE6\x97b"
/// reads as 'a', U+FFFD, 'b'. Overlong forms, surrogates and values above U+10FFFF are invalid.
/// Expects position < text.size().
[[nodiscard]] char32_t DecodeUtf8(std::string_view text, std::size_t& position);

/// Appends the code points of `text` to `out` (which is not cleared).
void DecodeUtf8(std::string_view text, std::u32string& out);

/// Appends the UTF-8 form of `codepoint`; surrogates and values above U+10FFFF are written as
/// REPLACEMENT_CHARACTER.
void AppendUtf8(std::string& out, char32_t codepoint);

/// The UTF-8 form of a run of code points.
[[nodiscard]] std::string EncodeUtf8(std::u32string_view codepoints);

}  // namespace engine
