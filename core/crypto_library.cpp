// Loads libcrypto with dlopen and resolves the digest entry points, once per process.
#include "core/crypto_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace Corvantis::Core {
namespace {

struct Loaded {
  CryptoLibrary library{};
  bool ok = false;
  std::string error;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = fmt::format("libcrypto has no {}", name);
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
  for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
    const char* why = dlerror();
    if (!tried.empty()) tried += "; ";
    tried += why != nullptr ? why : name;
  }
  if (handle == nullptr) {
    loaded.error = fmt::format("libcrypto cannot be loaded ({})", tried);
    return loaded;
  }
  CryptoLibrary& c = loaded.library;
  std::string& e = loaded.error;
  // The library stays loaded for the process either way.
  loaded.ok = Resolve(handle, "EVP_Digest", c.Digest, e) && Resolve(handle, "EVP_md5", c.Md5, e) &&
              Resolve(handle, "EVP_sha256", c.Sha256, e);
  return loaded;
}

}  // namespace

const CryptoLibrary* CryptoLibrary::Get(std::string& error) {
  // A function-local static: loaded once, thread-safe.
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace Corvantis::Core
