// Runs a world's HTTP requests on one curl multi handle, advanced without waiting once per
// frame. Every easy handle is limited to http and https (redirects too), verifies TLS
// certificates and host names, and has a finite time-out.
#include "engine/http/http_client.h"

#include <cmath>
#include <utility>

#include "engine/log.h"
#include "curl_library.h"

namespace engine {

namespace {

constexpr const char* ALLOWED_PROTOCOLS = "http,https";

long Milliseconds(double seconds, double fallback) {
  if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
  // A day at most: long enough for any upload, still never infinite.
  if (seconds > 86400.0) seconds = 86400.0;
  const long ms = std::lround(seconds * 1000.0);
  return ms < 1 ? 1 : ms;
}

struct UrlCheck {
  bool ok = false;
  std::string logUrl = "<invalid URL>";
  std::string error;
};

std::string UrlPart(const CurlLibrary& curl, CURLU* url, CURLUPart what,
                    unsigned int flags = 0) {
  char* part = nullptr;
  if (curl.url_get(url, what, &part, flags) != CURLUE_OK || part == nullptr) return {};
  std::string text(part);
  curl.free(part);
  return text;
}

// Parses `text` and accepts http and https only. The log form leaves out user, password,
// query and fragment: they may carry secrets.
UrlCheck CheckUrl(const CurlLibrary& curl, std::string_view text) {
  UrlCheck check;
  CURLU* url = curl.url();
  if (url == nullptr) {
    check.error = "out of memory";
    return check;
  }
  const std::string copy(text);
  const CURLUcode rc = curl.url_set(url, CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    check.error = std::string("not a valid URL: ") + curl.url_strerror(rc);
    curl.url_cleanup(url);
    return check;
  }
  const std::string scheme = UrlPart(curl, url, CURLUPART_SCHEME);
  const std::string host = UrlPart(curl, url, CURLUPART_HOST);
  const std::string port = UrlPart(curl, url, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  const std::string path = UrlPart(curl, url, CURLUPART_PATH);
  curl.url_cleanup(url);

  check.logUrl = scheme + "://" + host + (port.empty() ? "" : ":" + port) + path;
  if (scheme != "http" && scheme != "https") {
    check.error = "only http and https URLs are allowed";
  } else if (host.empty()) {
    check.error = "the URL has no host";
  } else {
    check.ok = true;
  }
  return check;
}

// A header line must be "Name: value" (or curl's "Name;" for an empty value) on one line.
// Returns the reason it is refused, or empty; never quotes the value.
std::string CheckHeader(std::string_view header) {
  const std::size_t end = header.find_first_of(":;");
  const std::string_view name = header.substr(0, end == std::string_view::npos ? 0 : end);
  if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) {
    return "an extra header is not of the form \"Name: value\"";
  }
  if (header.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return "extra header " + std::string(name) + " contains a line break";
  }
  return {};
}

}  // namespace

struct HttpClient::Transfer {
  const CurlLibrary& curl;
  std::shared_ptr<HttpRequest> request;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;  // set once the handle was added
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  bool errorOnHttpStatus = true;
  bool finished = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  explicit Transfer(const CurlLibrary& library) : curl(library) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (multi != nullptr && easy != nullptr) curl.multi_remove_handle(multi, easy);
    if (easy != nullptr) curl.easy_cleanup(easy);
    curl.mime_free(mime);  // after the easy handle that used it
    curl.slist_free_all(headers);
  }

  // curl's callbacks: C code on the other side, so nothing may be thrown through them.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (self->request->IsDone()) return 0;  // aborted: curl stops the transfer
    try {
      self->request->AppendBody(data, bytes);
    } catch (...) {
      return 0;
    }
    return bytes;
  }
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (self->request->IsDone()) return 0;
    try {
      self->request->AppendHeaderLine(std::string_view(data, bytes));
    } catch (...) {
      return 0;
    }
    return bytes;
  }
};

HttpClient::HttpClient(World& world) : _world(world) {
  const ApplicationInfo& app = world.GetApplication();
  _userAgent = (app.productName.empty() ? std::string("engine") : app.productName) + "/" +
               (app.version.empty() ? std::string("0") : app.version);
  _curl = CurlLibrary::Get(_curlError);
  if (_curl == nullptr) {
    Debug::LogErrorFormat("[HttpClient] cannot initialise curl: {}", _curlError);
  } else {
    _multi = _curl->multi_init();
    if (_multi == nullptr) Debug::LogError("[HttpClient] cannot create a curl multi handle");
  }
  _world.frameStarted.Add(Delegate<void()>(this, &HttpClient::Poll));
}

HttpClient::~HttpClient() {
  _world.frameStarted.Remove(Delegate<void()>(this, &HttpClient::Poll));
  for (const auto& transfer : _transfers) {
    if (transfer->request->IsDone()) continue;
    Debug::LogWarningFormat("[HttpClient] {} {} aborted: the world is shutting down",
                            transfer->request->Method(), transfer->request->Url());
  }
  AbortAll();
  if (_multi != nullptr) _curl->multi_cleanup(_multi);
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string_view url, const HttpForm& form,
                                                  const HttpRequestSettings& settings) {
  return Start("POST", url, &form, settings);
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string_view url,
                                             const HttpRequestSettings& settings) {
  return Start("GET", url, nullptr, settings);
}

void HttpClient::Fail(HttpRequest& request, std::string message) const {
  Debug::LogErrorFormat("[HttpClient] {} {} failed: {}", request.Method(), request.Url(),
                        message);
  request.Finish(0, std::move(message));
}

std::shared_ptr<HttpRequest> HttpClient::Start(const char* method, std::string_view url,
                                               const HttpForm* form,
                                               const HttpRequestSettings& settings) {
  if (_curl == nullptr) {
    // Without curl the URL cannot be parsed, so not even its log form is known.
    std::shared_ptr<HttpRequest> request(new HttpRequest(method, "<URL not parsed>"));
    Fail(*request, "the HTTP client could not be initialised: " + _curlError);
    return request;
  }
  const CurlLibrary& curl = *_curl;
  UrlCheck check = CheckUrl(curl, url);
  std::shared_ptr<HttpRequest> request(new HttpRequest(method, std::move(check.logUrl)));
  if (!check.ok) {
    Fail(*request, std::move(check.error));
    return request;
  }
  for (const std::string& header : settings.headers) {
    std::string problem = CheckHeader(header);
    if (!problem.empty()) {
      Fail(*request, std::move(problem));
      return request;
    }
  }
  if (_multi == nullptr) {
    Fail(*request, "the HTTP client could not be initialised");
    return request;
  }

  auto transfer = std::make_unique<Transfer>(curl);
  Transfer& t = *transfer;
  t.request = request;
  t.errorOnHttpStatus = settings.errorOnHttpStatus;
  t.easy = curl.easy_init();
  if (t.easy == nullptr) {
    Fail(*request, "cannot create a curl handle");
    return request;
  }

  // Every option matters (the protocol limits and TLS checks above all): one that curl
  // refuses fails the request rather than sending it with weaker settings.
  CURLcode rc = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl.easy_setopt(t.easy, option, value);
  };
  const std::string fullUrl(url);
  set(CURLOPT_URL, fullUrl.c_str());
  set(CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
  set(CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS,
      Milliseconds(settings.timeoutSeconds, HttpRequestSettings::DEFAULT_TIMEOUT_SECONDS));
  set(CURLOPT_CONNECTTIMEOUT_MS,
      Milliseconds(settings.connectTimeoutSeconds,
                   HttpRequestSettings::DEFAULT_CONNECT_TIMEOUT_SECONDS));
  const long redirects = settings.maxRedirects > 0 ? settings.maxRedirects : 0;
  set(CURLOPT_FOLLOWLOCATION, redirects > 0 ? 1L : 0L);
  set(CURLOPT_MAXREDIRS, redirects);
  set(CURLOPT_USERAGENT, _userAgent.c_str());
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_ERRORBUFFER, t.errorBuffer);
  set(CURLOPT_PRIVATE, static_cast<void*>(&t));
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
#if LIBCURL_VERSION_NUM >= 0x075700
  // Dropping a transfer whose name lookup still runs would otherwise wait for the resolver
  // thread, stalling the frame on a slow DNS server. An older curl at run time refuses the
  // option, which only costs that wait, so its answer is ignored.
  (void)curl.easy_setopt(t.easy, CURLOPT_QUICK_EXIT, 1L);
#endif

  if (form != nullptr) {
    // No "Expect: 100-continue" round trip: not every server answers it, and the body is
    // small enough to send at once.
    t.headers = curl.slist_append(t.headers, "Expect:");
    if (form->IsMultipart()) {
      t.mime = curl.mime_init(t.easy);
      for (const HttpForm::Entry& entry : form->Entries()) {
        if (rc != CURLE_OK || t.mime == nullptr) break;
        curl_mimepart* part = curl.mime_addpart(t.mime);
        if (part == nullptr) {
          rc = CURLE_OUT_OF_MEMORY;
          break;
        }
        rc = curl.mime_name(part, entry.name.c_str());
        if (rc == CURLE_OK) rc = curl.mime_data(part, entry.data.data(), entry.data.size());
        if (rc == CURLE_OK && entry.isFile) {
          if (!entry.fileName.empty()) rc = curl.mime_filename(part, entry.fileName.c_str());
          if (rc == CURLE_OK) rc = curl.mime_type(part, entry.mimeType.c_str());
        }
      }
      if (t.mime == nullptr && rc == CURLE_OK) rc = CURLE_OUT_OF_MEMORY;
      set(CURLOPT_MIMEPOST, t.mime);
    } else {
      // curl labels a POSTFIELDS body application/x-www-form-urlencoded.
      t.body = form->UrlEncodedBody();
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
      set(CURLOPT_POSTFIELDS, t.body.c_str());
    }
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  for (const std::string& header : settings.headers) {
    curl_slist* grown = curl.slist_append(t.headers, header.c_str());
    if (grown == nullptr) {
      rc = CURLE_OUT_OF_MEMORY;
      break;
    }
    t.headers = grown;
  }
  if (t.headers != nullptr) set(CURLOPT_HTTPHEADER, t.headers);
  if (rc != CURLE_OK) {
    Fail(*request, std::string("cannot set up the request: ") + curl.easy_strerror(rc));
    return request;
  }

  const CURLMcode added = curl.multi_add_handle(_multi, t.easy);
  if (added != CURLM_OK) {
    Fail(*request, std::string("cannot start the request: ") + curl.multi_strerror(added));
    return request;
  }
  t.multi = _multi;
  _transfers.push_back(std::move(transfer));
  return request;
}

void HttpClient::Poll() {
  if (_transfers.empty()) return;
  // Requests aborted by their callers since the last poll.
  std::erase_if(_transfers, [](const auto& t) { return t->request->IsDone(); });
  if (_transfers.empty()) return;

  int running = 0;
  // Transfers exist only once curl is loaded.
  const CurlLibrary& curl = *_curl;
  const CURLMcode rc = curl.multi_perform(_multi, &running);
  if (rc != CURLM_OK) {
    const std::string message = std::string("curl failed: ") + curl.multi_strerror(rc);
    for (const auto& t : _transfers) {
      Debug::LogWarningFormat("[HttpClient] {} {} failed: {}", t->request->Method(),
                              t->request->Url(), message);
      t->request->Finish(0, message);
    }
    _transfers.clear();
    return;
  }
  int queued = 0;
  while (CURLMsg* msg = curl.multi_info_read(_multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* owner = nullptr;
    curl.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
    if (owner == nullptr) continue;
    auto* transfer = reinterpret_cast<Transfer*>(owner);
    Complete(*transfer, static_cast<int>(msg->data.result));
    transfer->finished = true;
  }
  std::erase_if(_transfers, [](const auto& t) { return t->finished; });
}

void HttpClient::Complete(Transfer& transfer, int curlResult) {
  HttpRequest& request = *transfer.request;
  if (request.IsDone()) return;
  long status = 0;
  transfer.curl.easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  const auto result = static_cast<CURLcode>(curlResult);
  std::string error;
  if (result != CURLE_OK) {
    error = transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer)
                                            : std::string(transfer.curl.easy_strerror(result));
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
  } else if (transfer.errorOnHttpStatus && status >= 400) {
    error = "HTTP " + std::to_string(status);
  }
  if (!error.empty()) {
    // A warning, not an error: an unreachable host is a state of the world, not a fault.
    Debug::LogWarningFormat("[HttpClient] {} {} failed: {}", request.Method(), request.Url(),
                            error);
  }
  request.Finish(static_cast<int>(status), std::move(error));
}

void HttpClient::AbortAll() {
  for (const auto& t : _transfers) t->request->Abort();
  _transfers.clear();
}

}  // namespace engine
