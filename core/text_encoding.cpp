// UTF-8/UTF-16 conversion and Base64 by hand (small and strict); the digests through
// OpenSSL's EVP layer, loaded at the first digest.
#include "core/text_encoding.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/crypto_library.h"
#include "engine/log.h"

namespace Corvantis::Core::TextEncoding {
namespace {

// Converts text between UTF-8, UTF-16, little-endian bytes and Base64, and takes digests as
// hexadecimal text. The two UTF-16 Base64 calls chain the single steps: encoding goes from UTF-8
// to units to bytes to Base64, and decoding walks the same path back, stopping at the first step
// that gives nullopt. Reading UTF-8 cannot fail, since malformed bytes turn into this replacement
// unit, while the other decoders refuse bad input outright. Both digests share one helper, whose
// log-once flag is the one piece of state kept here between calls.
constexpr char16_t REPLACEMENT = u'\uFFFD';

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// Expects a code point already checked to be at most 0x10FFFF and no surrogate. Above 0xFFFF it
// splits the offset into two ten-bit halves: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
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
    // The smallest value that needs this sequence length. Without it C0 80 would decode to 0, a
    // second spelling of the one-byte form.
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
    // A length of 0 marks a byte that cannot lead a sequence. The size test comes first so that
    // the loop does not read past the end of a truncated one.
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      valid = IsContinuation(byte);
      cp = (cp << 6) | (byte & 0x3Fu);
    }
    valid = valid && cp >= minimum && cp <= 0x10FFFFu && !(cp >= 0xD800u && cp <= 0xDFFFu);
    // One byte is consumed per failure, so E2 82 41 gives two replacements and then the letter A,
    // which would be lost if the whole expected length were skipped.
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
      // Reverses the split made by AppendCodePoint: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
      // 0x200, which is U+1F600.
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
    // Read through unsigned char, since a signed char of 0x80 or more would widen to a negative
    // int and set the bits of the high byte.
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  return units;
}

std::string Base64Encode(std::string_view bytes) {
  constexpr std::string_view ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto byte = [bytes](std::size_t i) {
    return i < bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) : 0u;
  };
  std::string out;
  out.reserve(4 * ((bytes.size() + 2) / 3));
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    // For "Ma" the group is 0x4D6100, cut into 19, 22, 4 and 0; with two bytes taken the last
    // place becomes fill, giving TWE=.
    const std::uint32_t group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
    const std::size_t taken = bytes.size() - at;  // 1 or 2 in the last group: "=" fill
    out.push_back(ALPHABET[group >> 18]);
    out.push_back(ALPHABET[(group >> 12) & 0x3Fu]);
    out.push_back(taken > 1 ? ALPHABET[(group >> 6) & 0x3Fu] : '=');
    out.push_back(taken > 2 ? ALPHABET[group & 0x3Fu] : '=');
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    if (!IsBase64Blank(c)) clean.push_back(c);
  }
  // Counted after the blanks are gone, so line breaks do not upset the length. Empty or blank text
  // passes and decodes to an empty string.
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
  // Checked above: every character is in the alphabet or trailing fill, which reads as zero
  // bits and is dropped from the end.
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t at = 0; at < clean.size(); at += 4) {
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int value = clean[at + i] == '=' ? 0 : Base64Value(clean[at + i]);
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    out.push_back(static_cast<char>(group >> 16));
    out.push_back(static_cast<char>((group >> 8) & 0xFFu));
    out.push_back(static_cast<char>(group & 0xFFu));
  }
  // Each fill character stands for one byte that was not in the input: TWE= yields 4D 61 00 above
  // and loses the final zero here.
  out.resize(out.size() - fill);
  return out;
}

// Each UTF-16 unit takes two bytes, so the letter A is encoded as 41 00 and gives QQA=, not the
// Base64 of its UTF-8 byte.
std::string EncodeUtf16Base64(std::string_view text) {
  return Base64Encode(Utf16ToLittleEndianBytes(Utf8ToUtf16(text)));
}

std::optional<std::string> DecodeUtf16Base64(std::string_view base64) {
  const std::optional<std::string> bytes = Base64Decode(base64);
  if (!bytes) return std::nullopt;
  // Valid Base64 can still fail here: QQ== decodes to a single byte, which is half a unit.
  const std::optional<std::u16string> units = LittleEndianBytesToUtf16(*bytes);
  if (!units) return std::nullopt;
  return Utf16ToUtf8(*units);
}

namespace {

enum class Digest { Md5, Sha256 };

// The digest as lowercase hexadecimal; empty, with the reason logged once, when libcrypto is
// missing.
std::string DigestHex(std::string_view bytes, Digest which) {
  std::string error;
  const CryptoLibrary* crypto = CryptoLibrary::Get(error);
  if (crypto == nullptr) {
    static std::atomic<bool> reported{false};
    // The exchange lets one caller through even when several threads fail at once; later calls
    // return the empty string silently.
    if (!reported.exchange(true)) {
      engine::Debug::LogErrorFormat("[TextEncoding] no digest can be taken: {}", error);
    }
    return {};
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const EVP_MD* type = which == Digest::Md5 ? crypto->Md5() : crypto->Sha256();
  // Any result but 1 gives an empty string, so callers must treat empty as no digest.
  if (crypto->Digest(bytes.data(), bytes.size(), digest.data(), &length, type, nullptr) != 1) {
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

}  // namespace

std::string Md5Hex(std::string_view bytes) { return DigestHex(bytes, Digest::Md5); }

std::string Sha256Hex(std::string_view bytes) { return DigestHex(bytes, Digest::Sha256); }

}  // namespace Corvantis::Core::TextEncoding
