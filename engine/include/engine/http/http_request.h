// One HTTP request made by HttpClient: its state while it runs and its reply once it is done.
// Read on the main thread; the client fills it in when it polls, once per frame.
//
//   auto request = engine::HttpClient::Of(world).PostForm(url, form);
//   co_await request->Wait();
//   if (!request->IsError()) Use(request->Text());
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/routine.h"

namespace engine {

class HttpClient;

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  /// What `co_await request->Wait()` waits on: resumes the routine in the frame in which the
  /// client polled the reply (at once when the request is already done). Holds the request.
  struct Awaiter {
    std::shared_ptr<const HttpRequest> request;

    [[nodiscard]] bool await_ready() const noexcept { return !request || request->IsDone(); }
    void await_suspend(Routine::Handle routine) {
      detail::SuspendOnPredicate(routine, &Test, this, true);
    }
    void await_resume() const noexcept {}

   private:
    static bool Test(void* self) { return static_cast<Awaiter*>(self)->await_ready(); }
  };

  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  /// Finished: a reply came, it failed, it was rejected or it was aborted.
  [[nodiscard]] bool IsDone() const { return _done; }
  /// Done and failed: a transport error, a rejected URL, an abort, or (unless the request's
  /// settings say otherwise) an HTTP status of 400 or more.
  [[nodiscard]] bool IsError() const { return _error; }
  /// Why it failed: curl's error text, "HTTP <status>", or "aborted". Empty without error.
  [[nodiscard]] const std::string& Error() const { return _errorText; }
  /// The HTTP status of the reply; 0 while running and when no reply came.
  [[nodiscard]] int StatusCode() const { return _status; }
  /// The reply body as received (also for error statuses).
  [[nodiscard]] const std::string& Text() const { return _text; }
  /// The value of the reply header `name` (case-insensitive; the last one when repeated),
  /// empty when absent. Valid as long as the request.
  [[nodiscard]] std::string_view ResponseHeader(std::string_view name) const;
  /// Every reply header of the final response, as (name, value) in arrival order.
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& ResponseHeaders() const {
    return _headers;
  }

  /// "GET" or "POST".
  [[nodiscard]] const std::string& Method() const { return _method; }
  /// The URL without credentials, query or fragment: safe to log.
  [[nodiscard]] const std::string& Url() const { return _logUrl; }

  /// Stops a running request: it is done at once with the error "aborted"; the transfer is
  /// dropped at the client's next poll. A finished request is left as it is.
  void Abort();

  /// For `co_await request->Wait()` inside a routine.
  [[nodiscard]] Awaiter Wait() const { return Awaiter{shared_from_this()}; }

 private:
  friend class HttpClient;

  HttpRequest(std::string method, std::string logUrl)
      : _method(std::move(method)), _logUrl(std::move(logUrl)) {}

  void Finish(int status, std::string errorText);
  void AppendBody(const char* data, std::size_t size) { _text.append(data, size); }
  /// Takes one raw header line of the reply; a status line starts a new header set, so
  /// only the headers of the final response (after redirects or "100 Continue") remain.
  void AppendHeaderLine(std::string_view line);

  std::string _method;
  std::string _logUrl;
  std::string _text;
  std::string _errorText;
  std::vector<std::pair<std::string, std::string>> _headers;
  int _status = 0;
  bool _done = false;
  bool _error = false;
};

}  // namespace engine
