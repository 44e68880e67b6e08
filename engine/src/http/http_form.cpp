// Form entries and their URL-encoded form; the multipart body is built by the client on curl.
#include "engine/http/http_form.h"

#include <utility>

namespace engine {

namespace {

// Collects form entries in one ordered list and renders the text ones as name=value pairs joined
// by '&'. File entries share the list, are marked by isFile and stay out of that body. Names and
// values both go through AppendPercentEncoded, which keeps the ASCII letters, digits and four
// marks accepted here and escapes every other byte.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

void HttpForm::AddField(std::string name, std::string value) {
  _entries.push_back({std::move(name), std::move(value), {}, {}, false});
}

void HttpForm::AddBinaryData(std::string fieldName, std::span<const std::uint8_t> bytes,
                             std::string fileName, std::string mimeType) {
  Entry entry;
  entry.name = std::move(fieldName);
  entry.data.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) entry.data[i] = static_cast<char>(bytes[i]);
  entry.fileName = std::move(fileName);
  entry.mimeType = mimeType.empty() ? std::string(DEFAULT_MIME_TYPE) : std::move(mimeType);
  entry.isFile = true;
  _entries.push_back(std::move(entry));
  _hasFile = true;
}

std::string HttpForm::UrlEncodedBody() const {
  std::string body;
  for (const Entry& entry : _entries) {
    if (entry.isFile) continue;
    // Tests the body, not the index, so skipped file entries leave no stray '&'.
    if (!body.empty()) body += '&';
    AppendPercentEncoded(body, entry.name);
    body += '=';
    AppendPercentEncoded(body, entry.data);
  }
  return body;
}

std::string HttpForm::PercentEncode(std::string_view text) {
  std::string out;
  AppendPercentEncoded(out, text);
  return out;
}

void HttpForm::AppendPercentEncoded(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  out.reserve(out.size() + text.size());
  for (const char ch : text) {
    // A plain char may be signed; unsigned keeps the shift within HEX's 0 to 15. Byte 0xE9 becomes
    // %E9, a space %20.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0x0Fu];
    }
  }
}

}  // namespace engine
