// libcurl, loaded when the first HTTP client starts rather than with the executable: curl and
// the TLS, name and authentication libraries it pulls in cost megabytes of resident memory and
// milliseconds of start-up for a run that may never send a request.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// The libcurl entry points the HTTP client calls, resolved from the shared library.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  const char* (*easy_strerror)(CURLcode code);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* handle);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
  const char* (*multi_strerror)(CURLMcode code);
  CURLMcode (*multi_cleanup)(CURLM* multi);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU* url, CURLUPart what, const char* part, unsigned int flags);
  CURLUcode (*url_get)(const CURLU* url, CURLUPart what, char** part, unsigned int flags);
  const char* (*url_strerror)(CURLUcode code);
  void (*url_cleanup)(CURLU* url);
  void (*free)(void* pointer);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  curl_mime* (*mime_init)(CURL* easy);
  curl_mimepart* (*mime_addpart)(curl_mime* mime);
  CURLcode (*mime_name)(curl_mimepart* part, const char* name);
  CURLcode (*mime_data)(curl_mimepart* part, const char* data, std::size_t size);
  CURLcode (*mime_filename)(curl_mimepart* part, const char* name);
  CURLcode (*mime_type)(curl_mimepart* part, const char* type);
  void (*mime_free)(curl_mime* mime);

  /// The library, loaded and initialised (curl_global_init) on the first call and kept for the
  /// process; nullptr with the reason in `error` when it cannot be loaded or lacks an entry
  /// point. Thread-safe.
  static const CurlLibrary* Get(std::string& error);
};

}  // namespace engine
