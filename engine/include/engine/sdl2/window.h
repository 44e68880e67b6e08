// The desktop window: an SDL2 window with an OpenGL ES 3.0 context current on the creating
// thread, which the GLES3 drawing backend then draws into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math.h"

struct SDL_Window;

namespace engine {

struct WindowSettings {
  /// Shown in the title bar; empty: the current application's product name.
  std::string title;
  /// Size in window coordinates (points). On high-density displays the drawable, in pixels,
  /// may be larger.
  int width = 540;
  int height = 960;
  bool resizable = true;
  /// Asks for a full-resolution drawable on high-density displays.
  bool highDpi = true;
  /// Multisampling: 0 for none. When the system cannot give it, the window opens without it
  /// (with a logged warning).
  int msaaSamples = 0;
  /// Off by default: the frame loop paces itself to the target frame rate.
  bool vsync = false;
};

/// Ownership and order: the window owns its GL context and SDL's video subsystem. Whatever
/// holds GL objects of that context must be released while the window is still alive: clear
/// the device from RenderSystem, destroy the GlesDevice (it frees the GPU copies of assets
/// too), then the window. WindowedApp does exactly this. Destroying the last window shuts SDL down (SDL_Quit) once no other part of SDL
/// is still initialised.
class Window {
 public:
  /// Display density reported when the display does not tell.
  static constexpr float DEFAULT_DPI = 160.0f;
  /// The largest width or height a window may ask for.
  static constexpr int MAX_SIDE = 16384;

  /// Initialises SDL's video subsystem, opens the window and creates the ES 3.0 context (depth
  /// 24, double-buffered), current on this thread. nullptr on failure, with the reason (no video
  /// driver, no context, a bad size) in `*error` when given, otherwise logged as an error.
  [[nodiscard]] static std::unique_ptr<Window> Create(const WindowSettings& settings,
                                                      std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  [[nodiscard]] SDL_Window* Handle() const { return _window; }
  /// The SDL_GLContext.
  [[nodiscard]] void* GlContext() const { return _context; }
  /// SDL's id of this window, as carried by its events.
  [[nodiscard]] std::uint32_t Id() const { return _id; }

  /// Size in window coordinates, the space of mouse events.
  [[nodiscard]] Vector2Int Size() const;
  /// Size of the drawable in pixels: the size of the back buffer and of the screen.
  [[nodiscard]] Vector2Int DrawableSize() const;
  /// The density of the display the window is on; DEFAULT_DPI when unknown.
  [[nodiscard]] float Dpi() const;
  /// Samples per pixel of the back buffer actually obtained (0: no multisampling).
  [[nodiscard]] int MsaaSamples() const { return _msaaSamples; }

  /// Asks for a new size in window coordinates (each side limited to 1..MAX_SIDE); a resize
  /// event follows.
  void SetSize(int width, int height);
  void SetTitle(std::string_view title);
  /// Turns waiting for the display's refresh on swap on or off; false when not supported.
  bool SetVSync(bool enabled);
  /// Makes the context current on the calling thread; false (logged) when it cannot.
  bool MakeCurrent();
  /// Shows the back buffer. Read pixels of the finished frame before this.
  void SwapBuffers();

 private:
  Window(SDL_Window* window, void* context, int msaaSamples);
  // One attempt at a window and context with these attributes; the reason on failure.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                      std::uint32_t flags, int msaaSamples, std::string* reason);

  SDL_Window* _window;
  void* _context;
  std::uint32_t _id;
  int _msaaSamples;
};

}  // namespace engine
