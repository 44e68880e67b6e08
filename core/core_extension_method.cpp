// Both encoders forward to TextEncoding, which Corvantis::Util::ExtensionMethod uses as well.
#include "core/core_extension_method.h"

#include "core/text_encoding.h"

namespace Corvantis::Core {

std::string ExtensionMethod::EncodeToBase64(std::string_view txt) {
  return TextEncoding::EncodeUtf16Base64(txt);
}

std::optional<std::string> ExtensionMethod::DecodeFromBase64(std::string_view base64) {
  return TextEncoding::DecodeUtf16Base64(base64);
}

}  // namespace Corvantis::Core
