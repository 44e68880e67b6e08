// The reply side of one HTTP request: status, body, headers and the error state.
#include "engine/http/http_request.h"

#include <cctype>

namespace engine {

namespace {

// Keeps the reply's headers and final state for one request. Header lines arrive one at a time and
// are stored as trimmed name and value pairs, in order and with duplicates kept. Finish records
// the outcome, and Abort goes through it too.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string_view HttpRequest::ResponseHeader(std::string_view name) const {
  // Searches from the newest entry, so the last of several equal names wins.
  for (auto it = _headers.rbegin(); it != _headers.rend(); ++it) {
    if (EqualsIgnoreCase(it->first, name)) return it->second;
  }
  return {};
}

void HttpRequest::Abort() {
  // A finished request keeps its result.
  if (_done) return;
  Finish(_status, "aborted");
}

void HttpRequest::Finish(int status, std::string errorText) {
  _done = true;
  _status = status;
  // The error flag follows the text alone: status 404 with an empty text is no error here.
  _error = !errorText.empty();
  _errorText = std::move(errorText);
}

void HttpRequest::AppendHeaderLine(std::string_view line) {
  // A status line starts another response, so headers of the earlier one are dropped.
  if (line.starts_with("HTTP/")) {
    _headers.clear();
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;  // the blank line that ends the headers
  const std::string_view name = Trim(line.substr(0, colon));
  if (name.empty()) return;
  _headers.emplace_back(std::string(name), std::string(Trim(line.substr(colon + 1))));
}

}  // namespace engine
