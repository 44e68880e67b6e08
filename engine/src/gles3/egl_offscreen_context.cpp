// A surfaceless EGL context (EGL_MESA_platform_surfaceless) with a framebuffer object as the
// back buffer.
#include "engine/gles3/egl_offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <fmt/format.h>

#include "engine/allocation_counter.h"

namespace engine {
namespace {

// Contexts alive on the shared surfaceless display; the display is terminated with the last.
int g_liveContexts = 0;

// eglGetError also resets the stored error, so this has to run once, right after the call that
// failed and before another EGL call.
std::string EglErrorText() { return fmt::format("EGL error 0x{:04X}", eglGetError()); }

void SetContextError(std::string* error, std::string text) {
  if (error != nullptr) *error = "[EglOffscreenContext] " + std::move(text);
}

}  // namespace

// Opens the display, creates a context, makes it current on the calling thread and builds the
// framebuffer in it. On failure it returns null with the reason in `error`, if one was passed;
// whatever was acquired by then is released by the destructor of the half-built object.
std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(int width, int height,
                                                                 std::string* error) {
  if (width < 1 || height < 1) {
    SetContextError(error, fmt::format("bad size {}×{}", width, height));
    return nullptr;
  }
  // The driver starts its worker threads with the display and the context: they are its own.
  const AllocationCounter::DriverScope driver;
  // Querying without a display asks for client extensions, which are known before any display is
  // opened. Null means that the library does not support such a query.
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (extensions == nullptr || std::string_view(extensions).find("EGL_MESA_platform_surfaceless") ==
                                   std::string_view::npos) {
    SetContextError(error,
             "the EGL library offers no surfaceless platform (EGL_MESA_platform_surfaceless)");
    return nullptr;
  }
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    SetContextError(error, "eglGetPlatformDisplayEXT is missing");
    return nullptr;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0;
  EGLint minor = 0;
  if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
    SetContextError(error, "cannot open the surfaceless EGL display: " + EglErrorText());
    return nullptr;
  }
  // From here each early return runs the destructor, which takes this count back. It does so only
  // when _display is set, hence the assignment right after construction.
  ++g_liveContexts;  // the display is initialised from here on
  std::unique_ptr<EglOffscreenContext> context(new EglOffscreenContext());
  context->_display = display;

  if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
    SetContextError(error, "cannot select OpenGL ES: " + EglErrorText());
    return nullptr;
  }
  // No surface is ever made, so any surface type will do (the default asks for windows).
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
  if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE ||
      configCount < 1) {
    SetContextError(error, "no EGL configuration renders OpenGL ES 3: " + EglErrorText());
    return nullptr;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                      EGL_NONE};
  EGLContext egl = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (egl == EGL_NO_CONTEXT) {
    SetContextError(error, "cannot create an OpenGL ES 3 context: " + EglErrorText());
    return nullptr;
  }
  // Stored before the context is made current, so that the destructor destroys it if that step
  // fails.
  context->_context = egl;
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl) != EGL_TRUE) {
    SetContextError(error, "cannot make the context current without a surface: " + EglErrorText());
    return nullptr;
  }
  // CreateFramebuffer reads the size from these fields, so they must be set first.
  context->_width = width;
  context->_height = height;
  if (!context->CreateFramebuffer(error)) return nullptr;
  return context;
}

EglOffscreenContext::~EglOffscreenContext() {
  if (_display == nullptr) return;
  if (_context != nullptr) {
    // The GL names belong to this context and may be deleted only while it is current; under
    // another context the same numbers could name that context's objects. When it is not current
    // they are left to go with the context itself.
    if (eglGetCurrentContext() == static_cast<EGLContext>(_context)) {
      DestroyFramebuffer();
      eglMakeCurrent(static_cast<EGLDisplay>(_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                     EGL_NO_CONTEXT);
    }
    eglDestroyContext(static_cast<EGLDisplay>(_display), static_cast<EGLContext>(_context));
  }
  // Terminating the display earlier would invalidate the other contexts that still share it.
  if (--g_liveContexts == 0) {
    eglTerminate(static_cast<EGLDisplay>(_display));
    eglReleaseThread();
  }
}

// Needs this context to be current and _width and _height to be set. On success the framebuffer
// stays bound, with the viewport covering all of it.
bool EglOffscreenContext::CreateFramebuffer(std::string* error) {
  glGenRenderbuffers(1, &_colorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _width, _height);
  glGenRenderbuffers(1, &_depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _width, _height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    SetContextError(error, fmt::format("the {}×{} framebuffer is incomplete (0x{:04X})", _width,
                                       _height, status));
    DestroyFramebuffer();
    return false;
  }
  glViewport(0, 0, _width, _height);
  return true;
}

// Zeroing the names makes a second call harmless, as happens when CreateFramebuffer fails and the
// destructor follows.
void EglOffscreenContext::DestroyFramebuffer() {
  if (_framebuffer != 0) glDeleteFramebuffers(1, &_framebuffer);
  if (_colorBuffer != 0) glDeleteRenderbuffers(1, &_colorBuffer);
  if (_depthBuffer != 0) glDeleteRenderbuffers(1, &_depthBuffer);
  _framebuffer = _colorBuffer = _depthBuffer = 0;
}

bool EglOffscreenContext::MakeCurrent() {
  if (eglMakeCurrent(static_cast<EGLDisplay>(_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                     static_cast<EGLContext>(_context)) != EGL_TRUE) {
    return false;
  }
  // There is no window surface to draw to, so rendering has to go to this framebuffer; it is bound
  // again in case other code left a different one bound.
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glViewport(0, 0, _width, _height);
  return true;
}

// Acts on whichever context is current, so this one must be. Giving the same renderbuffers new
// storage keeps their names and attachments valid, but the old pixels are lost. An unchanged size
// returns early, keeping the contents and leaving the current bindings and viewport as they are.
bool EglOffscreenContext::Resize(int width, int height) {
  if (width < 1 || height < 1) return false;
  if (width == _width && height == _height) return true;
  glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  _width = width;
  _height = height;
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glViewport(0, 0, width, height);
  return true;
}

}  // namespace engine
