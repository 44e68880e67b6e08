// UTF-8 decoding with maximal-subpart replacement, and encoding.
#include "engine/text/utf8.h"

#include <cstdint>

namespace engine {
namespace {

constexpr std::uint8_t CONTINUATION_LO = 0x80;
constexpr std::uint8_t CONTINUATION_HI = 0xBF;

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<std::uint8_t>(text[position++]);
  if (lead < 0x80) return lead;

  // The lead byte fixes the sequence length and the range of the second byte; the narrower
  // second-byte ranges exclude overlong forms, surrogates and values above U+10FFFF.
  int continuations = 0;
  std::uint8_t secondLo = CONTINUATION_LO;
  std::uint8_t secondHi = CONTINUATION_HI;
  char32_t codepoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    codepoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    codepoint = lead & 0x0Fu;
    if (lead == 0xE0) secondLo = 0xA0;
    if (lead == 0xED) secondHi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    codepoint = lead & 0x07u;
    if (lead == 0xF0) secondLo = 0x90;
    if (lead == 0xF4) secondHi = 0x8F;
  } else {
    return REPLACEMENT_CHARACTER;  // a stray continuation byte, C0, C1 or F5..FF
  }

  for (int i = 0; i < continuations; ++i) {
    if (position >= text.size()) return REPLACEMENT_CHARACTER;
    const auto byte = static_cast<std::uint8_t>(text[position]);
    const std::uint8_t lo = i == 0 ? secondLo : CONTINUATION_LO;
    const std::uint8_t hi = i == 0 ? secondHi : CONTINUATION_HI;
    // The offending byte is not consumed: it may start the next sequence.
    if (byte < lo || byte > hi) return REPLACEMENT_CHARACTER;
    codepoint = (codepoint << 6) | (byte & 0x3Fu);
    ++position;
  }
  return codepoint;
}

void DecodeUtf8(std::string_view text, std::u32string& out) {
  std::size_t position = 0;
  while (position < text.size()) out.push_back(DecodeUtf8(text, position));
}

void AppendUtf8(std::string& out, char32_t codepoint) {
  if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
    codepoint = REPLACEMENT_CHARACTER;
  }
  const auto byte = [](char32_t value) { return static_cast<char>(static_cast<std::uint8_t>(value)); };
  if (codepoint < 0x80) {
    out.push_back(byte(codepoint));
  } else if (codepoint < 0x800) {
    out.push_back(byte(0xC0 | (codepoint >> 6)));
    out.push_back(byte(0x80 | (codepoint & 0x3F)));
  } else if (codepoint < 0x10000) {
    out.push_back(byte(0xE0 | (codepoint >> 12)));
    out.push_back(byte(0x80 | ((codepoint >> 6) & 0x3F)));
    out.push_back(byte(0x80 | (codepoint & 0x3F)));
  } else {
    out.push_back(byte(0xF0 | (codepoint >> 18)));
    out.push_back(byte(0x80 | ((codepoint >> 12) & 0x3F)));
    out.push_back(byte(0x80 | ((codepoint >> 6) & 0x3F)));
    out.push_back(byte(0x80 | (codepoint & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view codepoints) {
  std::string out;
  out.reserve(codepoints.size());
  for (const char32_t c : codepoints) AppendUtf8(out, c);
  return out;
}

}  // namespace engine
