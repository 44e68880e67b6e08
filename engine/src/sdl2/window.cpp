// Opening the SDL window and its ES 3.0 context, with a retry without multisampling, and the
// matching shutdown of SDL's video subsystem.
#include "engine/sdl2/window.h"

#include <SDL.h>

#include <fmt/format.h>

#include "engine/allocation_counter.h"
#include "engine/application.h"
#include "engine/log.h"
#include "sdl_library.h"

namespace engine {
namespace {

// Opens an SDL window with an OpenGL ES 3.0 context and wraps its size, DPI, title, vsync and
// buffer swap. Create checks the settings, loads SDL, starts video and calls Open, a second time
// without multisampling if needed, and on failure gives back what it had started. The finished
// Window owns the window, the context and one use of SDL video, which its destructor releases.
// Failures go to the caller's error string, or to the log when there is none.
bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) {
    *error = std::move(reason);
  } else {
    Debug::LogError("[Window] " + reason);
  }
  return false;
}

// Video (and with it events) stays initialised once per window; the last one out shuts SDL
// down unless something else (audio, timers) still uses it.
void ReleaseVideo() {
  Sdl().QuitSubSystem(SDL_INIT_VIDEO);
  if (Sdl().WasInit(SDL_INIT_EVERYTHING) == 0) Sdl().Quit();
}

// SDL reads these attributes when it creates the window and context, so they must be set first.
// The reset keeps values from an earlier attempt out of the next one.
void SetContextAttributes(int msaaSamples) {
  Sdl().GL_ResetAttributes();
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  Sdl().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  Sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  Sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Four samples give one multisample buffer with 4 samples; zero or less turns both off.
  Sdl().GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaaSamples > 0 ? 1 : 0);
  Sdl().GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples > 0 ? msaaSamples : 0);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& settings, std::string* error) {
  // Checked before SDL is touched, so there is nothing to undo on this path.
  if (settings.width < 1 || settings.height < 1 || settings.width > MAX_SIDE ||
      settings.height > MAX_SIDE) {
    Fail(error, fmt::format("cannot open a {} x {} window: each side must be 1 to {}",
                            settings.width, settings.height, MAX_SIDE));
    return nullptr;
  }
  std::string loadError;
  // Has to succeed before the Sdl() calls below, which abort when the library could not be loaded.
  if (SdlLibrary::Get(loadError) == nullptr) {
    Fail(error, "cannot open a window: " + loadError);
    return nullptr;
  }
  if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(error, fmt::format("cannot initialise SDL video (no usable video driver?): {}",
                            Sdl().GetError()));
    // Video never started, so there is no use of it to give back through ReleaseVideo; SDL is shut
    // down only when no other subsystem is running.
    if (Sdl().WasInit(SDL_INIT_EVERYTHING) == 0) Sdl().Quit();
    return nullptr;
  }

  const std::string title = settings.title.empty() ? Application::ProductName() : settings.title;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;

  // Multisampled configurations are not offered everywhere: try once with, once without.
  const int requested = settings.msaaSamples > 0 ? settings.msaaSamples : 0;
  std::string reason;
  std::unique_ptr<Window> created = Open(title, settings.width, settings.height, flags, requested,
                                         &reason);
  if (created == nullptr && requested > 0) {
    Debug::LogWarningFormat("[Window] {}x multisampling unavailable ({}); trying without",
                            requested, reason);
    // Overwrites the first reason, which the warning has already logged, so a caller sees why the
    // plain attempt failed.
    created = Open(title, settings.width, settings.height, flags, 0, &reason);
  }
  if (created == nullptr) {
    // The attributes are global to SDL, so they are reset rather than left for the next window
    // created. The reason already holds a copy of SDL's error text, so shutting video down before
    // reporting loses nothing.
    Sdl().GL_ResetAttributes();
    ReleaseVideo();
    Fail(error, reason);
    return nullptr;
  }
  // Creating the context also made it current, which the swap interval needs. Refused vsync is not
  // fatal, and a failure to turn it off is not logged.
  if (!created->SetVSync(settings.vsync) && settings.vsync) {
    Debug::LogWarning("[Window] vsync is not supported here; frames are paced by time only");
  }
  return created;
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::uint32_t flags, int msaaSamples, std::string* reason) {
  // The driver starts its worker threads with the window and its context: they are its own.
  const AllocationCounter::DriverScope driver;
  SetContextAttributes(msaaSamples);
  SDL_Window* window = Sdl().CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (window == nullptr) {
    *reason = fmt::format("cannot create the window: {}", Sdl().GetError());
    return nullptr;
  }
  SDL_GLContext context = Sdl().GL_CreateContext(window);
  if (context == nullptr) {
    *reason = fmt::format("cannot create an OpenGL ES 3.0 context: {}", Sdl().GetError());
    // The window goes too, so a failed attempt leaves nothing behind for the retry.
    Sdl().DestroyWindow(window);
    return nullptr;
  }
  int obtained = 0;
  // The driver may grant a different count from the one asked for, so the real one is read back;
  // if that query fails, the requested count is kept. Without multisampling it stays 0.
  if (msaaSamples > 0 && Sdl().GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &obtained) != 0) {
    obtained = msaaSamples;
  }
  return std::unique_ptr<Window>(new Window(window, context, obtained));
}

Window::Window(SDL_Window* window, void* context, int msaaSamples)
    : _window(window), _context(context), _id(Sdl().GetWindowID(window)),
      _msaaSamples(msaaSamples) {}

// The context is unbound, then deleted while its window still exists, and video is released last
// because the calls before it depend on it.
Window::~Window() {
  Sdl().GL_MakeCurrent(_window, nullptr);
  Sdl().GL_DeleteContext(_context);
  Sdl().DestroyWindow(_window);
  ReleaseVideo();
}

Vector2Int Window::Size() const {
  Vector2Int size{0, 0};
  Sdl().GetWindowSize(_window, &size.x, &size.y);
  return size;
}

// In pixels, which can exceed the window coordinates from Size on a high-DPI display.
Vector2Int Window::DrawableSize() const {
  Vector2Int size{0, 0};
  Sdl().GL_GetDrawableSize(_window, &size.x, &size.y);
  return size;
}

float Window::Dpi() const {
  const int display = Sdl().GetWindowDisplayIndex(_window);
  float dpi = 0.0f;
  // An unknown display, a failed query or a value that is not positive, NaN included, falls back
  // to DEFAULT_DPI.
  if (display < 0 || Sdl().GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f)) {
    return DEFAULT_DPI;
  }
  return dpi;
}

void Window::SetSize(int width, int height) {
  // Out-of-range sides are clamped rather than refused as in Create: a width of 0 becomes 1.
  Sdl().SetWindowSize(_window, Clamp(width, 1, MAX_SIDE), Clamp(height, 1, MAX_SIDE));
}

void Window::SetTitle(std::string_view title) {
  // A string_view need not end in a null character, which SDL's C string requires, hence the copy.
  const std::string text(title);
  Sdl().SetWindowTitle(_window, text.c_str());
}

bool Window::SetVSync(bool enabled) { return Sdl().GL_SetSwapInterval(enabled ? 1 : 0) == 0; }

bool Window::MakeCurrent() {
  if (Sdl().GL_MakeCurrent(_window, _context) == 0) return true;
  Debug::LogErrorFormat("[Window] cannot make the GL context current: {}", Sdl().GetError());
  return false;
}

void Window::SwapBuffers() {
  const AllocationCounter::DriverScope driver;  // the window system's and driver's heap calls
  Sdl().GL_SwapWindow(_window);
}

}  // namespace engine
