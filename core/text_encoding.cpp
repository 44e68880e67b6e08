// UTF-8/UTF-16 conversion by hand (small and strict); Base64 and MD5 through OpenSSL's EVP
// layer. EVP_DecodeBlock accepts misplaced "=" and reports fill bytes as data, so the text is
// checked and the fill counted here before it is handed over.
#include "core/text_encoding.h"

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Corvantis::Core::TextEncoding {
namespace {

constexpr char16_t REPLACEMENT = u'\uFFFD';

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
  if (cp < 0x10000u) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000u;
    out.push_back(static_cast<char16_t>(0xD800u + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00u + (cp & 0x3FFu)));
  }
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80u) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800u) {
    out.push_back(static_cast<char>(0xC0u | (cp >> 6)));
    out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
  } else if (cp < 0x10000u) {
    out.push_back(static_cast<char>(0xE0u | (cp >> 12)));
    out.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
    out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
  } else {
    out.push_back(static_cast<char>(0xF0u | (cp >> 18)));
    out.push_back(static_cast<char>(0x80u | ((cp >> 12) & 0x3Fu)));
    out.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
    out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
  }
}

// Value of a Base64 character, or -1 outside the alphabet.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsBase64Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80u) {
      out.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    } else if ((lead & 0xE0u) == 0xC0u) {
      length = 2, cp = lead & 0x1Fu, minimum = 0x80u;
    } else if ((lead & 0xF0u) == 0xE0u) {
      length = 3, cp = lead & 0x0Fu, minimum = 0x800u;
    } else if ((lead & 0xF8u) == 0xF0u) {
      length = 4, cp = lead & 0x07u, minimum = 0x10000u;
    }
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      valid = IsContinuation(byte);
      cp = (cp << 6) | (byte & 0x3Fu);
    }
    valid = valid && cp >= minimum && cp <= 0x10FFFFu && !(cp >= 0xD800u && cp <= 0xDFFFu);
    if (!valid) {
      out.push_back(REPLACEMENT);
      ++i;  // resynchronise at the next byte
      continue;
    }
    AppendCodePoint(out, cp);
    i += length;
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800u && unit <= 0xDBFFu) {
      if (i + 1 >= units.size()) return std::nullopt;
      const std::uint32_t low = units[i + 1];
      if (low < 0xDC00u || low > 0xDFFFu) return std::nullopt;
      AppendUtf8(out, 0x10000u + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
      ++i;
    } else if (unit >= 0xDC00u && unit <= 0xDFFFu) {
      return std::nullopt;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string Utf16ToLittleEndianBytes(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFFu));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::optional<std::u16string> LittleEndianBytesToUtf16(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  return units;
}

std::string Base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::string out;
  out.resize(4 * ((bytes.size() + 2) / 3) + 1);  // EVP_EncodeBlock adds a terminating zero
  // EVP_EncodeBlock takes an int length; encode in chunks that are a multiple of 3 bytes.
  constexpr std::size_t CHUNK = 3u * (1u << 24);
  std::size_t written = 0;
  for (std::size_t at = 0; at < bytes.size(); at += CHUNK) {
    const std::size_t n = bytes.size() - at < CHUNK ? bytes.size() - at : CHUNK;
    const int produced = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                         reinterpret_cast<const unsigned char*>(bytes.data() + at),
                                         static_cast<int>(n));
    written += static_cast<std::size_t>(produced);
  }
  out.resize(written);
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    if (!IsBase64Blank(c)) clean.push_back(c);
  }
  if (clean.size() % 4 != 0) return std::nullopt;
  std::size_t fill = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (clean[i] == '=') {
      // Fill only in the last one or two places, and nothing but fill after it.
      if (i + 2 < clean.size()) return std::nullopt;
      ++fill;
    } else if (fill > 0 || Base64Value(clean[i]) < 0) {
      return std::nullopt;
    }
  }
  if (clean.empty()) return std::string{};

  std::string out;
  out.resize(clean.size() / 4 * 3);
  constexpr std::size_t CHUNK = 4u * (1u << 24);
  std::size_t written = 0;
  for (std::size_t at = 0; at < clean.size(); at += CHUNK) {
    const std::size_t n = clean.size() - at < CHUNK ? clean.size() - at : CHUNK;
    const int produced = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                         reinterpret_cast<const unsigned char*>(clean.data() + at),
                                         static_cast<int>(n));
    if (produced < 0) return std::nullopt;
    written += static_cast<std::size_t>(produced);
  }
  out.resize(written - fill);  // EVP_DecodeBlock counts the fill as decoded zero bytes
  return out;
}

std::string EncodeUtf16Base64(std::string_view text) {
  return Base64Encode(Utf16ToLittleEndianBytes(Utf8ToUtf16(text)));
}

std::optional<std::string> DecodeUtf16Base64(std::string_view base64) {
  const std::optional<std::string> bytes = Base64Decode(base64);
  if (!bytes) return std::nullopt;
  const std::optional<std::u16string> units = LittleEndianBytesToUtf16(*bytes);
  if (!units) return std::nullopt;
  return Utf16ToUtf8(*units);
}

std::string Md5Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
    return {};
  }
  constexpr std::string_view HEX = "0123456789abcdef";
  std::string out;
  out.reserve(2u * length);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 0x0Fu]);
  }
  return out;
}

}  // namespace Corvantis::Core::TextEncoding
