// An OpenGL ES 3 context without any window, on Mesa's surfaceless EGL platform, drawing into
// a framebuffer object that stands in for the back buffer: for GL tests, benchmarks and
// headless screenshot runs.
#pragma once

#include <memory>
#include <string>

namespace engine {

class EglOffscreenContext {
 public:
  /// Creates the context, makes it current on this thread and binds a width × height
  /// framebuffer (RGBA8 colour, 24-bit depth) with the viewport covering it. nullptr, with the
  /// reason in `*error`, when EGL, the surfaceless platform or an ES 3 context is unavailable.
  [[nodiscard]] static std::unique_ptr<EglOffscreenContext> Create(int width, int height,
                                                                   std::string* error);
  ~EglOffscreenContext();
  EglOffscreenContext(const EglOffscreenContext&) = delete;
  EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

  [[nodiscard]] int Width() const { return _width; }
  [[nodiscard]] int Height() const { return _height; }
  /// The framebuffer object standing for the back buffer.
  [[nodiscard]] unsigned Framebuffer() const { return _framebuffer; }

  /// Makes the context current on this thread again and binds its framebuffer.
  bool MakeCurrent();
  /// Gives the framebuffer a new size (its content is lost). False for sizes below 1.
  bool Resize(int width, int height);

 private:
  EglOffscreenContext() = default;
  bool CreateFramebuffer(std::string* error);
  void DestroyFramebuffer();

  void* _display = nullptr;  // EGLDisplay
  void* _context = nullptr;  // EGLContext
  unsigned _framebuffer = 0;
  unsigned _colorBuffer = 0;
  unsigned _depthBuffer = 0;
  int _width = 0;
  int _height = 0;
};

}  // namespace engine
