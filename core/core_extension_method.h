// The framework's pair of text encoders for save files (Corvantis::Core::ExtensionMethod): the
// same Base64-of-UTF-16 encoding as Corvantis::Util::ExtensionMethod, from one implementation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Corvantis::Core {

class ExtensionMethod {
 public:
  ExtensionMethod() = delete;

  /// Base64 (RFC 4648, "=" fill) of the text's UTF-16 little-endian bytes, no byte-order mark.
  [[nodiscard]] static std::string EncodeToBase64(std::string_view txt);
  /// The text whose UTF-16 little-endian bytes the Base64 gives; nullopt for malformed Base64,
  /// an odd number of bytes or a broken surrogate pair.
  [[nodiscard]] static std::optional<std::string> DecodeFromBase64(std::string_view base64);
};

}  // namespace Corvantis::Core
