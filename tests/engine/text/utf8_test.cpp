// Tests for engine/text/utf8.h: decoding of CJK, Hangul and astral text, and how each kind of
// malformed input is replaced.
#include "engine/text/utf8.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks the UTF-8 decoder against a table of valid and broken byte sequences, then sends text
// through the decoder and encoder and expects the same bytes back. Broken input is not an error
// for either function: it turns into U+FFFD, and the table fixes how many replacements each kind
// of damage yields.
constexpr char32_t FFFD = REPLACEMENT_CHARACTER;

struct DecodeCase {
  const char* name;
  // Built from a plain literal, so its length ends at the first zero byte; a case with an embedded
  // NUL would need an explicit length.
  std::string_view bytes;
  std::u32string expected;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesCodePointsAndReplacesBrokenSequences) {
  const DecodeCase& c = GetParam();
  std::u32string decoded;
  DecodeUtf8(c.bytes, decoded);
  EXPECT_EQ(decoded, c.expected);
}

// The number of replacements depends on how far a sequence was still valid. E7 AD is a good start
// of a three-byte character, so it gives one. E0 80 already fails at its second byte, which must
// be at least A0, so E0, 80 and AF are replaced one by one, giving three.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(
        DecodeCase{"Ascii", "Lv 12", U"Lv 12"},
        DecodeCase{"Chinese", "等级", U"\u7B49\u7EA7"},
        DecodeCase{"Korean", "레벨", U"\uB808\uBCA8"},
        DecodeCase{"Astral", "\xF0\x9F\x98\x80", U"\U0001F600"},
        DecodeCase{"StrayContinuation", "a\x80" "b", {U'a', FFFD, U'b'}},
        // A truncated sequence is one replacement, and the byte that broke it is kept.
        DecodeCase{"TruncatedAtEnd", "\xE7\xAD", {FFFD}},
        DecodeCase{"TruncatedBeforeAscii", "\xE7\xAD" "a", {FFFD, U'a'}},
        DecodeCase{"TruncatedBeforeLead", "\xE7\xE7\xAD\x89", {FFFD, U'\u7B49'}},
        DecodeCase{"Overlong", "\xC0\xAF", {FFFD, FFFD}},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", {FFFD, FFFD, FFFD}},
        DecodeCase{"Surrogate", "\xED\xA0\x80", {FFFD, FFFD, FFFD}},
        DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", {FFFD, FFFD, FFFD, FFFD}},
        DecodeCase{"InvalidLead", "\xFF" "x", {FFFD, U'x'}},
        DecodeCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"}),
    [](const testing::TestParamInfo<DecodeCase>& c) { return std::string(c.param.name); });

TEST(Utf8Encode, RoundTripsValidTextAndReplacesUnencodableValues) {
  for (const std::string_view text : {"Lv 12", "<size=70>12</size> 等级", "레벨 😀", "\x7F"}) {
    std::u32string decoded;
    DecodeUtf8(text, decoded);
    EXPECT_EQ(EncodeUtf8(decoded), text);
  }
  // A lone surrogate and a value just past U+10FFFF have no UTF-8 form. Each becomes EF BF BD, the
  // encoding of U+FFFD.
  EXPECT_EQ(EncodeUtf8(std::u32string{char32_t{0xD800}, char32_t{0x110000}}),
            "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine
