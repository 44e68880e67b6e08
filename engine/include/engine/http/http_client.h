// Asynchronous HTTP(S) requests for one world: form posts and GETs run side by side on curl's
// multi interface and are advanced once per frame, when the world raises frameStarted, without
// ever blocking the frame. Requests still running when the world goes away end as "aborted".
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/http_form.h"
#include "engine/http/http_request.h"
#include "engine/world.h"

namespace engine {

struct CurlLibrary;

/// How one request is made.
struct HttpRequestSettings {
  static constexpr double DEFAULT_TIMEOUT_SECONDS = 30.0;
  static constexpr double DEFAULT_CONNECT_TIMEOUT_SECONDS = 10.0;
  static constexpr int DEFAULT_MAX_REDIRECTS = 5;

  /// The whole transfer must finish within this time. Zero, negative or not finite: the
  /// default (a request never waits forever).
  double timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
  /// Connecting (DNS, TCP, TLS) must finish within this time; same rules as above.
  double connectTimeoutSeconds = DEFAULT_CONNECT_TIMEOUT_SECONDS;
  /// Extra request headers as "Name: value" lines. Values are never logged: they may carry
  /// secrets such as "Authorization: Bearer ...".
  std::vector<std::string> headers;
  /// Redirects followed at most (to http and https only); 0 follows none.
  int maxRedirects = DEFAULT_MAX_REDIRECTS;
  /// Whether an HTTP status of 400 or more counts as an error ("HTTP 500").
  bool errorOnHttpStatus = true;
};

class HttpClient : public WorldSubsystem {
 public:
  explicit HttpClient(World& world);
  /// Aborts every request still running.
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// The world's HTTP client, created on first use.
  [[nodiscard]] static HttpClient& Of(World& world) {
    return world.GetOrAddSubsystem<HttpClient>();
  }

  /// Posts `form` to `url`: URL-encoded when it holds text fields only, multipart form data
  /// when it has a file part (or forces multipart). Never null: a URL that is not http(s),
  /// or a bad header, gives a request that is already done with an error.
  std::shared_ptr<HttpRequest> PostForm(std::string_view url, const HttpForm& form,
                                        const HttpRequestSettings& settings = {});
  /// Fetches `url` with GET. Same rules as PostForm.
  std::shared_ptr<HttpRequest> Get(std::string_view url,
                                   const HttpRequestSettings& settings = {});

  /// Advances every running request and finishes the ones whose reply is complete. Called on
  /// the world's frameStarted; never waits.
  void Poll();
  /// Aborts every running request (each ends with the error "aborted").
  void AbortAll();

  /// Requests started and not yet finished by a poll.
  [[nodiscard]] std::size_t ActiveCount() const { return _transfers.size(); }

 private:
  struct Transfer;

  std::shared_ptr<HttpRequest> Start(const char* method, std::string_view url,
                                     const HttpForm* form, const HttpRequestSettings& settings);
  void Complete(Transfer& transfer, int curlResult);
  void Fail(HttpRequest& request, std::string message) const;

  World& _world;
  const CurlLibrary* _curl = nullptr;  // loaded by the first client; nullptr if it cannot be
  std::string _curlError;              // why it cannot
  void* _multi = nullptr;              // CURLM*, kept out of this header
  std::vector<std::unique_ptr<Transfer>> _transfers;
  std::string _userAgent;
};

}  // namespace engine
