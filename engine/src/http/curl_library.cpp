// Loads libcurl with dlopen and resolves the HTTP client's entry points, once per process.
#include "curl_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace engine {
namespace {

// Holds the outcome of the single attempt to load libcurl: the function table, whether it is
// usable, and the reason if not. Load opens the shared library, fills the table through Resolve
// and runs curl's global initialisation, setting ok only after all of that has worked.
// CurlLibrary::Get keeps the result in a static and hands out a pointer to the table inside it, so
// callers share one table and see either a complete one or nullptr.
struct Loaded {
  CurlLibrary library{};
  bool ok = false;
  std::string error;
};

// `Function` is deduced from the table member, so the cast yields exactly the declared type,
// variadic ones such as easy_setopt included. On failure the member is left as it was and `error`
// names the missing symbol.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = fmt::format("libcurl has no {}", name);
    return false;
  }
  function = reinterpret_cast<Function>(symbol);
  return true;
}

Loaded Load() {
  Loaded loaded;
  void* handle = nullptr;
  std::string tried;
  // The versioned name is the runtime package's; the plain one is what an application bundles.
  for (const char* name : {"libcurl.so.4", "libcurl.so"}) {
    // RTLD_NOW makes unresolved function references fail here, where the next name can be tried,
    // rather than at a later call. RTLD_LOCAL keeps curl's symbols from resolving references in
    // libraries loaded afterwards.
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
    // dlerror describes the latest failure and clears it, so it is read before the next dlopen.
    // When both names fail, `tried` holds both reasons, separated by "; ".
    const char* why = dlerror();
    if (!tried.empty()) tried += "; ";
    tried += why != nullptr ? why : name;
  }
  if (handle == nullptr) {
    loaded.error = fmt::format("libcurl cannot be loaded ({})", tried);
    return loaded;
  }
  CurlLibrary& c = loaded.library;
  std::string& e = loaded.error;
  // The && chain stops at the first missing symbol, so `e` names that one, and the members after
  // it stay null from the value-initialised table.
  const bool resolved =
      Resolve(handle, "curl_global_init", c.global_init, e) &&
      Resolve(handle, "curl_easy_strerror", c.easy_strerror, e) &&
      Resolve(handle, "curl_easy_init", c.easy_init, e) &&
      Resolve(handle, "curl_easy_setopt", c.easy_setopt, e) &&
      Resolve(handle, "curl_easy_getinfo", c.easy_getinfo, e) &&
      Resolve(handle, "curl_easy_cleanup", c.easy_cleanup, e) &&
      Resolve(handle, "curl_multi_init", c.multi_init, e) &&
      Resolve(handle, "curl_multi_add_handle", c.multi_add_handle, e) &&
      Resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle, e) &&
      Resolve(handle, "curl_multi_perform", c.multi_perform, e) &&
      Resolve(handle, "curl_multi_info_read", c.multi_info_read, e) &&
      Resolve(handle, "curl_multi_strerror", c.multi_strerror, e) &&
      Resolve(handle, "curl_multi_cleanup", c.multi_cleanup, e) &&
      Resolve(handle, "curl_url", c.url, e) && Resolve(handle, "curl_url_set", c.url_set, e) &&
      Resolve(handle, "curl_url_get", c.url_get, e) &&
      Resolve(handle, "curl_url_strerror", c.url_strerror, e) &&
      Resolve(handle, "curl_url_cleanup", c.url_cleanup, e) &&
      Resolve(handle, "curl_free", c.free, e) &&
      Resolve(handle, "curl_slist_append", c.slist_append, e) &&
      Resolve(handle, "curl_slist_free_all", c.slist_free_all, e) &&
      Resolve(handle, "curl_mime_init", c.mime_init, e) &&
      Resolve(handle, "curl_mime_addpart", c.mime_addpart, e) &&
      Resolve(handle, "curl_mime_name", c.mime_name, e) &&
      Resolve(handle, "curl_mime_data", c.mime_data, e) &&
      Resolve(handle, "curl_mime_filename", c.mime_filename, e) &&
      Resolve(handle, "curl_mime_type", c.mime_type, e) &&
      Resolve(handle, "curl_mime_free", c.mime_free, e);
  // The library stays loaded for the process either way: nothing it made may outlive it.
  if (!resolved) return loaded;
  // Has to succeed before the table is handed out. Running inside the static's initialisation, it
  // happens once and never concurrently through Get.
  const CURLcode rc = c.global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) {
    e = fmt::format("curl does not initialise: {}", c.easy_strerror(rc));
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

}  // namespace

// A failure is remembered as well: later calls return nullptr with the same reason and do not try
// to load again. `error` is left untouched on success.
const CurlLibrary* CurlLibrary::Get(std::string& error) {
  // A function-local static: loaded once, thread-safe.
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace engine
