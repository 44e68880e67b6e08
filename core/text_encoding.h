// Text and byte encodings shared by the framework: UTF-8 ↔ UTF-16, UTF-16 little-endian bytes,
// standard Base64 (RFC 4648, with "=" fill) and the MD5 and SHA-256 digests. Texts are UTF-8
// std::strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Corvantis::Core::TextEncoding {

/// UTF-16 code units of UTF-8 text. A byte that does not start a well-formed sequence (stray
/// continuation bytes, overlong forms, encoded surrogates, values above U+10FFFF, a truncated
/// sequence) becomes U+FFFD, so any byte string converts.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);

/// UTF-8 text of UTF-16 code units; nullopt when a surrogate is not part of a proper pair.
[[nodiscard]] std::optional<std::string> Utf16ToUtf8(std::u16string_view units);

/// The code units as little-endian bytes, two per unit, without a byte-order mark.
[[nodiscard]] std::string Utf16ToLittleEndianBytes(std::u16string_view units);
/// The code units of little-endian bytes; nullopt for an odd number of bytes.
[[nodiscard]] std::optional<std::u16string> LittleEndianBytesToUtf16(std::string_view bytes);

/// Base64 of the bytes: RFC 4648 alphabet, "=" fill, no line breaks.
[[nodiscard]] std::string Base64Encode(std::string_view bytes);
/// The bytes of Base64 text. Blanks, tabs and line breaks are skipped; anything else outside
/// the alphabet, a length that is not a multiple of four, or "=" anywhere but in the last one
/// or two places gives nullopt.
[[nodiscard]] std::optional<std::string> Base64Decode(std::string_view text);

/// Base64 of the UTF-16 little-endian bytes of the text.
[[nodiscard]] std::string EncodeUtf16Base64(std::string_view text);
/// The text whose UTF-16 little-endian bytes the Base64 gives; nullopt when the Base64 is
/// malformed or the bytes are not well-formed UTF-16.
[[nodiscard]] std::optional<std::string> DecodeUtf16Base64(std::string_view base64);

/// MD5 of the bytes as 32 lowercase hexadecimal digits. The digests are OpenSSL's, loaded at
/// the first one: empty (with a logged error) where libcrypto cannot be loaded.
[[nodiscard]] std::string Md5Hex(std::string_view bytes);
/// SHA-256 of the bytes as 64 lowercase hexadecimal digits.
[[nodiscard]] std::string Sha256Hex(std::string_view bytes);

}  // namespace Corvantis::Core::TextEncoding
