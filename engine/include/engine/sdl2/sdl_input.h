// The window's event pump: SDL events become the engine's per-frame input (primary pointer and
// keys), the world's screen size and density, the application's pause state and quit requests.
#pragma once

#include <cstdint>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/world.h"

union SDL_Event;

namespace engine {

class Window;

/// A point in window coordinates (origin top-left, y down; the space of mouse events) in
/// drawable pixels from the bottom-left, the space of the engine's pointer. A window side of
/// 0 (minimised) maps with scale 1.
[[nodiscard]] Vector2 WindowToDrawablePoint(Vector2 windowPoint, Vector2Int windowSize,
                                            Vector2Int drawableSize);

/// The engine key for an SDL key symbol; KeyCode::None for keys the engine does not read.
[[nodiscard]] KeyCode KeyCodeFromSdl(std::int32_t sdlKey);

/// Reads the events of one window. The first touch, or the left mouse button when no finger
/// is down, drives the primary pointer; SDL's mouse events synthesised from touches are
/// ignored. Losing focus or being minimised pauses the application (and releases whatever was
/// held, since the matching releases may never arrive); regaining focus or being restored
/// resumes it. Handling events allocates nothing.
///
/// Not attached by itself: pass it to World::SetInputSource, and detach it before it goes. The
/// world and window must outlive it.
class SdlInput final : public InputSource {
 public:
  SdlInput(World& world, Window& window);

  /// Handles every queued SDL event. False once quitting was asked for (the window was closed,
  /// SDL_QUIT arrived, the system is terminating the app); it stays false.
  bool Pump();
  /// Handles one event; Pump calls this for each. Events of other windows are ignored.
  void HandleEvent(const SDL_Event& event);

  /// Re-reads the window and drawable sizes and the display density into the world's screen.
  void RefreshScreen();

  [[nodiscard]] bool QuitRequested() const { return _quit; }
  [[nodiscard]] bool Minimised() const { return _minimised; }

  /// Hands over what happened since the previous poll.
  void Poll(InputFrame& frame) override;

 private:
  enum class PointerOwner : std::uint8_t { None, Mouse, Finger };

  void HandleWindowEvent(const SDL_Event& event);
  void PointerDown(PointerOwner owner, std::int64_t finger, Vector2 position);
  void PointerMove(PointerOwner owner, std::int64_t finger, Vector2 position);
  void PointerUp(PointerOwner owner, std::int64_t finger, Vector2 position);
  void Key(std::int32_t sdlKey, bool down);
  void ReleaseEverything();
  void SetPaused(bool paused);
  [[nodiscard]] Vector2 MousePoint(int x, int y) const;
  [[nodiscard]] Vector2 FingerPoint(float x, float y) const;

  World* _world;
  Window* _window;
  InputFrame _pending;  // held states and the position now, edges since the last poll
  PointerOwner _owner = PointerOwner::None;
  std::int64_t _finger = 0;
  Vector2Int _windowSize{0, 0};
  Vector2Int _drawableSize{0, 0};
  bool _quit = false;
  bool _minimised = false;
};

}  // namespace engine
