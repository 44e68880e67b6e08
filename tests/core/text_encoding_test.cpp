// MD5 and Base64 against the RFCs' test vectors, the UTF-16 codec on surrogate pairs and
// malformed input, and the Base64-of-UTF-16 pair shared by both ExtensionMethod classes.
#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/core_extension_method.h"
#include "core/extension_method.h"

namespace {

namespace Encoding = Corvantis::Core::TextEncoding;
using UtilExtension = Corvantis::Util::ExtensionMethod;
using CoreExtension = Corvantis::Core::ExtensionMethod;

// Runs fixed inputs through the digest and the codecs, and sends encoded text back through its
// decoder to show that nothing is lost. The decoders answer malformed input with an empty
// optional, while Utf8ToUtf16 returns units for it too, with U+FFFD in place of bad bytes. The
// last test covers the whole chain from UTF-8 to Base64 of little-endian UTF-16, where a failure
// at either level must surface as an empty optional. The tests share no state, so their order does
// not matter.
struct DigestCase {
  std::string_view input;
  std::string_view md5;
};

// RFC 1321, appendix A.5.
constexpr DigestCase RFC1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(ExtensionMethodEncoding, Md5SumMatchesRfc1321) {
  for (const auto& c : RFC1321) {
    EXPECT_EQ(UtilExtension::Md5Sum(c.input), c.md5) << '"' << c.input << '"';
  }
  // UTF-8 bytes are digested: "é" is C3 A9.
  EXPECT_EQ(UtilExtension::Md5Sum("\xC3\xA9"), Encoding::Md5Hex(std::string("\xC3\xA9")));
}

struct Base64Case {
  std::string_view bytes;
  std::string_view base64;
};

// RFC 4648, section 10.
constexpr Base64Case RFC4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(ExtensionMethodEncoding, Base64MatchesRfc4648BothWays) {
  for (const auto& c : RFC4648) {
    // For "f" (0x66) the first six bits are 25, 'Z', and the other two padded with zeros are 32,
    // 'g', hence "Zg==".
    EXPECT_EQ(Encoding::Base64Encode(c.bytes), c.base64);
    // Empty text must decode to a present but empty string, so it stays distinct from a failure.
    const auto decoded = Encoding::Base64Decode(c.base64);
    ASSERT_TRUE(decoded.has_value()) << c.base64;
    EXPECT_EQ(*decoded, c.bytes) << "fill characters are not data: " << c.base64;
  }
  // Every byte value survives, including those giving '+' and '/'.
  std::string all;
  // 256 bytes are 85 groups of three and one byte over, so the round trip also passes through "=="
  // fill.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(Encoding::Base64Decode(Encoding::Base64Encode(all)), all);
  EXPECT_EQ(Encoding::Base64Decode("Zm9v\r\nYmFy\n"), "foobar") << "line breaks are skipped";
}

TEST(ExtensionMethodEncoding, Base64RejectsMalformedText) {
  // Most rows have a length divisible by four, so a length check alone would let them through:
  // they fail on data after or before the fill, a lone data character, or a character outside the
  // alphabet.
  for (const std::string_view bad : {"Zg=", "Zg", "Z===", "Zg=A", "Zm9v!mFy", "Zg==Zg==", "=Zm9",
                                     "Zm9vY-==", "\xC3\xA9\xC3\xA9"}) {
    EXPECT_FALSE(Encoding::Base64Decode(bad).has_value()) << bad;
  }
}

TEST(ExtensionMethodEncoding, Utf16KeepsSurrogatePairsAndRejectsLoneOnes) {
  const std::string text = "a\xC3\xA9\xEA\xB0\x80\xF0\x9F\x8E\xAE";  // a é 가 🎮
  const std::u16string units = Encoding::Utf8ToUtf16(text);
  // U+1F3AE less 0x10000 is 0xF3AE; its top ten bits, 0x3C, give D83C and its low ten, 0x3AE, give
  // DFAE.
  EXPECT_EQ(units, (std::u16string{u'a', 0x00E9, 0xAC00, 0xD83C, 0xDFAE}));
  EXPECT_EQ(Encoding::Utf16ToUtf8(units), text);
  // The explicit length keeps the zero bytes, which would otherwise end the string after "A".
  EXPECT_EQ(Encoding::Utf16ToLittleEndianBytes(u"A\u00E9"), std::string("A\0\xE9\0", 4));

  EXPECT_FALSE(Encoding::Utf16ToUtf8(std::u16string{0xD83C}).has_value()) << "high alone";
  EXPECT_FALSE(Encoding::Utf16ToUtf8(std::u16string{0xDFAE, 0xD83C}).has_value()) << "reversed";
  EXPECT_FALSE(Encoding::Utf16ToUtf8(std::u16string{0xD83C, u'x'}).has_value());
  EXPECT_FALSE(Encoding::LittleEndianBytesToUtf16(std::string("A\0B", 3)).has_value())
      << "odd byte count";
}

TEST(ExtensionMethodEncoding, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string_view bytes;
    std::u16string units;
  };
  // Each malformed byte here yields its own U+FFFD, so three bad bytes give three units, and the
  // valid 'a' before a truncated sequence is kept.
  const Case cases[] = {
      {"\x80", u"\uFFFD"},                                // stray continuation
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xE2\x82", u"a\uFFFD\uFFFD"},                    // truncated
  };
  for (const auto& c : cases) EXPECT_EQ(Encoding::Utf8ToUtf16(c.bytes), c.units);
}

TEST(ExtensionMethodEncoding, Utf16Base64PairIsSharedAndReversible) {
  EXPECT_EQ(CoreExtension::EncodeToBase64("UserData"), "VQBzAGUAcgBEAGEAdABhAA==");
  EXPECT_EQ(UtilExtension::EncodeToBase64("UserData"), "VQBzAGUAcgBEAGEAdABhAA==");
  EXPECT_EQ(CoreExtension::EncodeToBase64(""), "");
  for (const std::string text :
       {"", "UserData", "\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98", "\xF0\x9F\x8E\xAE x"}) {
    EXPECT_EQ(CoreExtension::DecodeFromBase64(CoreExtension::EncodeToBase64(text)), text);
    EXPECT_EQ(UtilExtension::DecodeFromBase64(UtilExtension::EncodeToBase64(text)), text);
  }
  EXPECT_FALSE(CoreExtension::DecodeFromBase64("QQ==").has_value()) << "one byte, not UTF-16";
  // The text decodes to the bytes 3C D8, an even count, so the refusal has to come from the UTF-16
  // step and not from the length.
  EXPECT_FALSE(CoreExtension::DecodeFromBase64("PNg=").has_value()) << "lone surrogate D83C";
  EXPECT_FALSE(UtilExtension::DecodeFromBase64("not base64").has_value());
}

}  // namespace
