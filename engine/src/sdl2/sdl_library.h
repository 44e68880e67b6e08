// SDL2, loaded when the first window opens rather than with the executable: SDL and the audio,
// X11, Wayland and session libraries it pulls in cost megabytes of resident memory and
// milliseconds of start-up for a headless run that never opens a window.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

// The SDL entry points the window, its input and the windowed runner call, resolved from the
// shared library. The types are SDL's own declarations.
struct SdlLibrary {
  decltype(&::SDL_InitSubSystem) InitSubSystem;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem;
  decltype(&::SDL_WasInit) WasInit;
  decltype(&::SDL_Quit) Quit;
  decltype(&::SDL_GetError) GetError;
  decltype(&::SDL_CreateWindow) CreateWindow;
  decltype(&::SDL_DestroyWindow) DestroyWindow;
  decltype(&::SDL_GetWindowID) GetWindowID;
  decltype(&::SDL_GetWindowSize) GetWindowSize;
  decltype(&::SDL_SetWindowSize) SetWindowSize;
  decltype(&::SDL_SetWindowTitle) SetWindowTitle;
  decltype(&::SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
  decltype(&::SDL_GetDisplayDPI) GetDisplayDPI;
  decltype(&::SDL_GL_ResetAttributes) GL_ResetAttributes;
  decltype(&::SDL_GL_SetAttribute) GL_SetAttribute;
  decltype(&::SDL_GL_GetAttribute) GL_GetAttribute;
  decltype(&::SDL_GL_CreateContext) GL_CreateContext;
  decltype(&::SDL_GL_DeleteContext) GL_DeleteContext;
  decltype(&::SDL_GL_MakeCurrent) GL_MakeCurrent;
  decltype(&::SDL_GL_GetDrawableSize) GL_GetDrawableSize;
  decltype(&::SDL_GL_SetSwapInterval) GL_SetSwapInterval;
  decltype(&::SDL_GL_SwapWindow) GL_SwapWindow;
  decltype(&::SDL_PollEvent) PollEvent;
  decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;

  /// The library, loaded on the first call and kept for the process; nullptr with the reason in
  /// `error` when it cannot be loaded or lacks an entry point. Thread-safe.
  static const SdlLibrary* Get(std::string& error);
};

/// The loaded library, for code that runs only while a window exists (Window::Create has
/// loaded it).
const SdlLibrary& Sdl();

}  // namespace engine
