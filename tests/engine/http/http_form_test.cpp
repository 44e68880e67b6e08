// HttpForm: percent-encoding and the URL-encoded body of its text fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/http/http_form.h"

namespace {

// text and encoded are std::string rather than C strings so that a case can hold a NUL byte. The
// label becomes the test's name.
struct EncodingCase {
  const char* label;
  std::string text;
  std::string encoded;
};

class PercentEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PercentEncodingTest, EncodesEveryByteButUnreservedOnes) {
  EXPECT_EQ(engine::HttpForm::PercentEncode(GetParam().text), GetParam().encoded);
}

// Encoding goes byte by byte: 等 is E7 AD 89 in UTF-8 and gives %E7%AD%89. A space becomes %20, not
// +, and 7F is escaped although it is ASCII. ControlBytes passes its length of 4, because a C
// string would end at the leading NUL and test nothing.
INSTANTIATE_TEST_SUITE_P(
    HttpForm, PercentEncodingTest,
    ::testing::Values(
        EncodingCase{"Empty", "", ""},
        EncodingCase{"Unreserved", "AZaz09-._~", "AZaz09-._~"},
        EncodingCase{"Space", "a b", "a%20b"},
        EncodingCase{"FormDelimiters", "a=1&b=2+3", "a%3D1%26b%3D2%2B3"},
        EncodingCase{"UrlDelimiters", ":/?#[]@", "%3A%2F%3F%23%5B%5D%40"},
        EncodingCase{"SubDelimiters", "!$'()*,;", "%21%24%27%28%29%2A%2C%3B"},
        EncodingCase{"PercentItself", "100%", "100%25"},
        EncodingCase{"QuotesAndBraces", "\"{}\"", "%22%7B%7D%22"},
        EncodingCase{"ControlBytes", std::string("\0\t\r\n", 4), "%00%09%0D%0A"},
        EncodingCase{"HighBytesUpperHex", "\xFF\x80\x7F", "%FF%80%7F"},
        EncodingCase{"Chinese", "等级", "%E7%AD%89%E7%BA%A7"},
        EncodingCase{"Hangul", "한", "%ED%95%9C"},
        EncodingCase{"Emoji", "\xF0\x9F\x98\x80", "%F0%9F%98%80"}),
    [](const ::testing::TestParamInfo<EncodingCase>& param) { return param.param.label; });

TEST(HttpForm, UrlEncodedBodyJoinsTextFieldsInOrderAndLeavesFilesOut) {
  engine::HttpForm form;
  EXPECT_EQ(form.UrlEncodedBody(), "");

  form.AddField("token", "bot-1");
  form.AddField("text", "Exception Occured : aos v1.0 Game");
  // An empty name with an empty value is not dropped: it adds a lone "=", seen as "&=&" in the
  // expected body.
  form.AddField("", "");
  form.AddField("a&b", "c=d");
  const std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G'};
  // Added between two text fields to show that skipping it leaves no stray "&" behind.
  form.AddBinaryData("file", bytes, "screenshot.png", "image/png");
  form.AddField("icon_emoji", ":dev:");

  EXPECT_EQ(form.UrlEncodedBody(),
            "token=bot-1&text=Exception%20Occured%20%3A%20aos%20v1.0%20Game&=&a%26b=c%3Dd"
            "&icon_emoji=%3Adev%3A");
}

TEST(HttpForm, GoesMultipartWithAFilePartOrWhenForced) {
  engine::HttpForm text;
  text.AddField("a", "1");
  EXPECT_FALSE(text.IsMultipart());
  text.SetForceMultipart(true);
  EXPECT_TRUE(text.IsMultipart());

  engine::HttpForm withFile;
  const std::vector<std::uint8_t> bytes{0, 1, 2};
  // Even an empty file name makes this a file part and so turns the form multipart. With no MIME
  // type given, application/octet-stream is filled in.
  withFile.AddBinaryData("blob", bytes, "");
  ASSERT_TRUE(withFile.IsMultipart());
  const engine::HttpForm::Entry& part = withFile.Entries().front();
  EXPECT_TRUE(part.isFile);
  // The explicit length is needed because the data begins with a NUL byte.
  EXPECT_EQ(part.data, std::string("\0\1\2", 3));
  EXPECT_EQ(part.mimeType, "application/octet-stream");
}

}  // namespace
