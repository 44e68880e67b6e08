// The body of an HTTP form post: named text fields and binary file parts, kept in the order
// they were added. Sent URL-encoded when it holds text only, as multipart otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class HttpForm {
 public:
  static constexpr std::string_view DEFAULT_MIME_TYPE = "application/octet-stream";

  /// One form entry. Text fields have `isFile` false and no file name or content type.
  struct Entry {
    std::string name;
    std::string data;  // the field's value or the file's bytes
    std::string fileName;
    std::string mimeType;
    bool isFile = false;
  };

  /// Adds a text field (UTF-8).
  void AddField(std::string name, std::string value);
  /// Adds a file part: sent as multipart form data with this file name and content type.
  /// An empty file name sends the part without one.
  void AddBinaryData(std::string fieldName, std::span<const std::uint8_t> bytes,
                     std::string fileName,
                     std::string mimeType = std::string(DEFAULT_MIME_TYPE));

  /// Sends the form as multipart form data even when it has no file part.
  void SetForceMultipart(bool force) { _forceMultipart = force; }
  [[nodiscard]] bool ForceMultipart() const { return _forceMultipart; }

  /// True when the form goes out as multipart/form-data: it has a file part, or it is forced.
  [[nodiscard]] bool IsMultipart() const { return _forceMultipart || _hasFile; }
  [[nodiscard]] const std::vector<Entry>& Entries() const { return _entries; }
  [[nodiscard]] bool Empty() const { return _entries.empty(); }

  /// The application/x-www-form-urlencoded body of the text fields: "name=value" pairs
  /// joined by '&', both sides percent-encoded. File parts are not part of it.
  [[nodiscard]] std::string UrlEncodedBody() const;

  /// RFC 3986 percent-encoding: every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~)
  /// becomes "%XX" with upper-case hexadecimal digits, so UTF-8 text goes byte by byte.
  [[nodiscard]] static std::string PercentEncode(std::string_view text);
  /// Appends the encoding of `text` to `out`.
  static void AppendPercentEncoded(std::string& out, std::string_view text);

 private:
  std::vector<Entry> _entries;
  bool _hasFile = false;
  bool _forceMultipart = false;
};

}  // namespace engine
