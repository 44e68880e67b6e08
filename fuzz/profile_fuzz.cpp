// The profile decoder, as the stored file goes through it: Base64 → UTF-16 little-endian →
// UTF-8 JSON → record. A record decoded from any input, encoded and decoded again, is the same
// record; the encodings themselves round-trip on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_encoding.h"
#include "core/user.h"
#include "core/user_data.h"
#include "fuzz_check.h"

namespace Corvantis::Core {

// The record reader is private to the profile facade; its test access is this one function.
struct UserTestAccess {
  static std::optional<User::UserData> FromJson(std::string_view json) {
    return User::UserData::FromJson(json);
  }
};

}  // namespace Corvantis::Core

namespace {

namespace Encoding = Corvantis::Core::TextEncoding;
using Corvantis::Core::UserTestAccess;

void CheckEncodings(std::string_view bytes) {
  FUZZ_CHECK(Encoding::Base64Decode(Encoding::Base64Encode(bytes)) == bytes,
             "Base64 round-trips any bytes");
  const std::optional<std::u16string> units = Encoding::LittleEndianBytesToUtf16(bytes);
  FUZZ_CHECK(units.has_value() == (bytes.size() % 2 == 0), "only an odd byte count is refused");
  if (units) {
    FUZZ_CHECK(Encoding::Utf16ToLittleEndianBytes(*units) == bytes, "UTF-16 bytes round-trip");
    if (const std::optional<std::string> utf8 = Encoding::Utf16ToUtf8(*units)) {
      FUZZ_CHECK(Encoding::Utf8ToUtf16(*utf8) == *units, "well-formed UTF-16 round-trips");
    }
  }
  // Any bytes read as UTF-8 give well-formed UTF-16, whose UTF-8 is then stable.
  const std::optional<std::string> clean = Encoding::Utf16ToUtf8(Encoding::Utf8ToUtf16(bytes));
  FUZZ_CHECK(clean.has_value(), "decoded UTF-8 is well-formed UTF-16");
  FUZZ_CHECK(Encoding::Utf16ToUtf8(Encoding::Utf8ToUtf16(*clean)) == clean,
             "cleaned UTF-8 is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckEncodings(text);

  // The input as the file's contents, and as the JSON inside when it is not Base64.
  std::optional<std::string> json = Encoding::DecodeUtf16Base64(text);
  if (!json) json = std::string(text);
  const auto record = UserTestAccess::FromJson(*json);
  if (!record) return 0;

  const std::string stored = Encoding::EncodeUtf16Base64(record->ToJson());
  const std::optional<std::string> decoded = Encoding::DecodeUtf16Base64(stored);
  FUZZ_CHECK(decoded == record->ToJson(), "an encoded record decodes to its JSON");
  const auto reread = UserTestAccess::FromJson(*decoded);
  FUZZ_CHECK(reread.has_value(), "an encoded record decodes");
  FUZZ_CHECK(*reread == *record, "an encoded record decodes to the same record");
  return 0;
}
