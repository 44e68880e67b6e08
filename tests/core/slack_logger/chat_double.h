// A stand-in for the team chat service's web API on 127.0.0.1: records every request it gets
// (request line, form fields in order, file parts) and answers with replies the test chooses.
#pragma once

#include <fmt/format.h>
#include <httplib.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/local_server.h"

namespace test {

class ChatDouble {
 public:
  struct Field {
    std::string name;
    std::string value;
    std::string fileName;
    std::string contentType;  // of a multipart part
  };
  struct Request {
    std::string method;
    std::string target;  // the request line's target: path and query
    std::string path;
    std::string contentType;
    std::string body;           // URL-encoded requests only
    std::vector<Field> fields;  // in the order sent

    /// The first field called `name`; nullptr when absent.
    [[nodiscard]] const Field* Find(const std::string& name) const {
      for (const Field& f : fields) {
        if (f.name == name) return &f;
      }
      return nullptr;
    }
    /// Its value; empty when absent.
    [[nodiscard]] std::string Value(const std::string& name) const {
      const Field* f = Find(name);
      return f != nullptr ? f->value : std::string();
    }
    [[nodiscard]] std::vector<std::string> Names() const {
      std::vector<std::string> names;
      for (const Field& f : fields) names.push_back(f.name);
      return names;
    }
  };
  /// One reply: status, body and an optional redirect target.
  struct Reply {
    int status = 200;
    std::string body;
    std::string location;
  };

  ChatDouble() {
    httplib::Server& routes = _server.Routes();
    const auto handler = [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
      Request seen{req.method, req.target, req.path, req.get_header_value("Content-Type"), {}, {}};
      if (req.is_multipart_form_data()) {
        std::vector<httplib::MultipartFormData> parts;
        reader(
            [&](const httplib::MultipartFormData& part) {
              parts.push_back(part);
              return true;
            },
            [&](const char* data, std::size_t size) {
              parts.back().content.append(data, size);
              return true;
            });
        for (const auto& part : parts) {
          seen.fields.push_back({part.name, part.content, part.filename, part.content_type});
        }
      } else {
        reader([&](const char* data, std::size_t size) {
          seen.body.append(data, size);
          return true;
        });
        seen.fields = ParseUrlEncoded(seen.body);
      }
      Reply reply = Answer(seen);
      res.status = reply.status;
      if (!reply.location.empty()) res.set_header("Location", reply.location);
      res.set_content(reply.body, "application/json");
    };
    routes.Post(".*", handler);
    routes.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      Record(Request{req.method, req.target, req.path, {}, {}, {}});
      res.status = 404;
    });
  }

  /// Serves; the test's own fixture checks Bound() first.
  void Start() { _server.Start(); }
  void Stop() { _server.Stop(); }
  [[nodiscard]] bool Bound() const { return _server.Bound(); }
  [[nodiscard]] std::string BaseUrl() const { return _server.Url(""); }

  /// Replies from now on. A post's default: ok with a "ts" that counts up from
  /// "1700000000.000001"; an upload's: {"ok":true}.
  void SetPostReply(Reply reply) {
    std::lock_guard lock(_mutex);
    _postReply = std::move(reply);
    _customPost = true;
  }
  void SetUploadReply(Reply reply) {
    std::lock_guard lock(_mutex);
    _uploadReply = std::move(reply);
  }

  [[nodiscard]] std::vector<Request> Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  [[nodiscard]] std::size_t Count() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
  }
  /// The "ts" of every default post reply sent, in order.
  [[nodiscard]] std::vector<std::string> StampsSent() const {
    std::lock_guard lock(_mutex);
    return _stamps;
  }

  static std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }

 private:
  static std::vector<Field> ParseUrlEncoded(const std::string& body) {
    std::vector<Field> fields;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
      std::size_t end = body.find('&', start);
      if (end == std::string::npos) end = body.size();
      const std::string pair = body.substr(start, end - start);
      const std::size_t eq = pair.find('=');
      fields.push_back({PercentDecode(pair.substr(0, eq)),
                        eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1)),
                        {}, {}});
      start = end + 1;
    }
    return fields;
  }

  void Record(Request request) {
    std::lock_guard lock(_mutex);
    _requests.push_back(std::move(request));
  }

  Reply Answer(Request seen) {
    std::lock_guard lock(_mutex);
    Reply reply;
    if (seen.path == "/api/chat.postMessage") {
      if (_customPost) {
        reply = _postReply;
      } else {
        const std::string ts = fmt::format("1700000000.{:06}", _stamps.size() + 1);
        _stamps.push_back(ts);
        reply.body = R"({"ok":true,"channel":"C0TEST","ts":")" + ts + R"("})";
      }
    } else if (seen.path == "/api/files.upload") {
      reply = _uploadReply;
    } else {
      reply.status = 404;
      reply.body = R"({"ok":false,"error":"unknown_method"})";
    }
    _requests.push_back(std::move(seen));
    return reply;
  }

  LocalServer _server;
  mutable std::mutex _mutex;
  std::vector<Request> _requests;
  std::vector<std::string> _stamps;
  Reply _postReply;
  Reply _uploadReply{200, R"({"ok":true})", {}};
  bool _customPost = false;
};

}  // namespace test
