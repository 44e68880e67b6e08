// Loads SDL2 with dlopen and resolves the window's entry points, once per process.
#include "sdl_library.h"

#include <dlfcn.h>

#include <cstdlib>

#include <fmt/format.h>

namespace engine {
namespace {

// Opens the SDL2 shared library at run time, looks up the entry points in SdlLibrary and keeps the
// result for the process. Library runs Load once and caches the outcome, failure included, so
// later calls do not try again. Get passes a failure to its caller, while Sdl aborts on it, so Sdl
// belongs after a successful Get.
struct Loaded {
  SdlLibrary library{};
  bool ok = false;
  std::string error;
};

// The function type is deduced from the field passed in, so the cast follows the field's
// declaration. On failure the field keeps its null value and the error names the symbol.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = fmt::format("SDL2 has no {}", name);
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
  for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
    // RTLD_NOW makes unresolved symbols fail here rather than at a first call, and RTLD_LOCAL
    // keeps SDL's symbols from satisfying lookups by libraries loaded later.
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
    // Read right after the failed dlopen, since the next dl call may replace the message. Reasons
    // from both names are joined with "; ".
    const char* why = dlerror();
    if (!tried.empty()) tried += "; ";
    tried += why != nullptr ? why : name;
  }
  if (handle == nullptr) {
    loaded.error = fmt::format("SDL2 cannot be loaded ({})", tried);
    return loaded;
  }
  SdlLibrary& s = loaded.library;
  std::string& e = loaded.error;
  // The library stays loaded for the process either way: nothing it made may outlive it.
  loaded.ok = Resolve(handle, "SDL_InitSubSystem", s.InitSubSystem, e) &&
              Resolve(handle, "SDL_QuitSubSystem", s.QuitSubSystem, e) &&
              Resolve(handle, "SDL_WasInit", s.WasInit, e) &&
              Resolve(handle, "SDL_Quit", s.Quit, e) &&
              Resolve(handle, "SDL_GetError", s.GetError, e) &&
              Resolve(handle, "SDL_CreateWindow", s.CreateWindow, e) &&
              Resolve(handle, "SDL_DestroyWindow", s.DestroyWindow, e) &&
              Resolve(handle, "SDL_GetWindowID", s.GetWindowID, e) &&
              Resolve(handle, "SDL_GetWindowSize", s.GetWindowSize, e) &&
              Resolve(handle, "SDL_SetWindowSize", s.SetWindowSize, e) &&
              Resolve(handle, "SDL_SetWindowTitle", s.SetWindowTitle, e) &&
              Resolve(handle, "SDL_GetWindowDisplayIndex", s.GetWindowDisplayIndex, e) &&
              Resolve(handle, "SDL_GetDisplayDPI", s.GetDisplayDPI, e) &&
              Resolve(handle, "SDL_GL_ResetAttributes", s.GL_ResetAttributes, e) &&
              Resolve(handle, "SDL_GL_SetAttribute", s.GL_SetAttribute, e) &&
              Resolve(handle, "SDL_GL_GetAttribute", s.GL_GetAttribute, e) &&
              Resolve(handle, "SDL_GL_CreateContext", s.GL_CreateContext, e) &&
              Resolve(handle, "SDL_GL_DeleteContext", s.GL_DeleteContext, e) &&
              Resolve(handle, "SDL_GL_MakeCurrent", s.GL_MakeCurrent, e) &&
              Resolve(handle, "SDL_GL_GetDrawableSize", s.GL_GetDrawableSize, e) &&
              Resolve(handle, "SDL_GL_SetSwapInterval", s.GL_SetSwapInterval, e) &&
              Resolve(handle, "SDL_GL_SwapWindow", s.GL_SwapWindow, e) &&
              Resolve(handle, "SDL_PollEvent", s.PollEvent, e) &&
              Resolve(handle, "SDL_WaitEventTimeout", s.WaitEventTimeout, e);
  // The chain above stops at the first missing symbol, so the error names that one and the later
  // pointers stay null.
  return loaded;
}

const Loaded& Library() {
  // A function-local static: loaded once, thread-safe.
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const SdlLibrary* SdlLibrary::Get(std::string& error) {
  const Loaded& loaded = Library();
  if (!loaded.ok) {
    // The caller's string is written only on failure.
    error = loaded.error;
    return nullptr;
  }
  // Points into the static result, so it stays valid for later calls and needs no release.
  return &loaded.library;
}

const SdlLibrary& Sdl() {
  const Loaded& loaded = Library();
  // Only reached through a window, which exists only once the library has loaded.
  if (!loaded.ok) std::abort();
  return loaded.library;
}

}  // namespace engine
