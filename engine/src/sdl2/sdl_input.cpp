// SDL events into the engine's input frame, screen and pause state.
#include "engine/sdl2/sdl_input.h"

#include <SDL.h>

#include "engine/sdl2/window.h"
#include "engine/visual_changes.h"
#include "sdl_library.h"

namespace engine {

// Turns SDL events into the InputFrame the world reads, and keeps the world's screen size and
// pause state in step with the window. Pump drains the SDL queue through HandleEvent, which
// converts positions to drawable pixels and records changes in _pending. Poll hands over a copy
// and clears the one-frame edges, while held states and the position carry on. One pointer at a
// time is primary, mouse or finger, and _owner and _finger say which.
Vector2 WindowToDrawablePoint(Vector2 windowPoint, Vector2Int windowSize,
                              Vector2Int drawableSize) {
  // A window side of zero gives a scale of 1 instead of a division by zero; a 540-wide window over
  // a 1080-wide drawable gives 2.
  const float scaleX = windowSize.x > 0 ? static_cast<float>(drawableSize.x) /
                                              static_cast<float>(windowSize.x)
                                        : 1.0f;
  const float scaleY = windowSize.y > 0 ? static_cast<float>(drawableSize.y) /
                                              static_cast<float>(windowSize.y)
                                        : 1.0f;
  // SDL counts y downwards and the result counts it upwards: with a scale of 2 and a drawable 1920
  // high, window y 200 becomes 1920 - 400 = 1520.
  return {windowPoint.x * scaleX, static_cast<float>(drawableSize.y) - windowPoint.y * scaleY};
}

// Several SDL keys may map to one code, so both Shift keys use the same slot in _pending.keys. An
// unmapped key gives None, which Key ignores.
KeyCode KeyCodeFromSdl(std::int32_t sdlKey) {
  switch (sdlKey) {
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_a: return KeyCode::A;
    case SDLK_d: return KeyCode::D;
    case SDLK_s: return KeyCode::S;
    case SDLK_w: return KeyCode::W;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F2: return KeyCode::F2;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_h: return KeyCode::H;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LGUI:
    case SDLK_RGUI: return KeyCode::Control;  // Command on a Mac keyboard
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyCode::Shift;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS: return KeyCode::Equals;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    default: break;
  }
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
    // Relies on Alpha0 to Alpha9 being consecutive in KeyCode: SDLK_3 is 3 past SDLK_0 and gives
    // Alpha0 + 3.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sdlKey - SDLK_0));
  }
  // SDL numbers the keypad from 1 to 9 and puts 0 after 9, so the range starts at Alpha1 and zero
  // needs its own test below.
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sdlKey - SDLK_KP_1));
  }
  if (sdlKey == SDLK_KP_0) return KeyCode::Alpha0;
  // F1 to F3 were matched by the switch. The rest are consecutive in SDL and must be so in
  // KeyCode: SDLK_F6 gives F4 + 2.
  if (sdlKey >= SDLK_F4 && sdlKey <= SDLK_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F4) + (sdlKey - SDLK_F4));
  }
  // Letters not read above, in alphabetical order of the enum.
  static constexpr struct {
    std::int32_t sdl;
    KeyCode code;
  } LETTERS[] = {{SDLK_b, KeyCode::B}, {SDLK_c, KeyCode::C}, {SDLK_e, KeyCode::E},
                 {SDLK_f, KeyCode::F}, {SDLK_g, KeyCode::G},
                 {SDLK_i, KeyCode::I}, {SDLK_j, KeyCode::J}, {SDLK_k, KeyCode::K},
                 {SDLK_l, KeyCode::L}, {SDLK_m, KeyCode::M}, {SDLK_n, KeyCode::N},
                 {SDLK_o, KeyCode::O}, {SDLK_p, KeyCode::P}, {SDLK_q, KeyCode::Q},
                 {SDLK_r, KeyCode::R}, {SDLK_t, KeyCode::T}, {SDLK_u, KeyCode::U},
                 {SDLK_v, KeyCode::V}, {SDLK_x, KeyCode::X}, {SDLK_y, KeyCode::Y},
                 {SDLK_z, KeyCode::Z}};
  for (const auto& letter : LETTERS) {
    if (letter.sdl == sdlKey) return letter.code;
  }
  return KeyCode::None;
}

SdlInput::SdlInput(World& world, Window& window) : _world(&world), _window(&window) {
  // Fills the cached sizes before the first event, since MousePoint and FingerPoint scale by them.
  RefreshScreen();
}

bool SdlInput::Pump() {
  SDL_Event event;
  while (Sdl().PollEvent(&event) != 0) HandleEvent(event);
  // Once a quit or close event has set _quit, later calls return false too, as no event clears it.
  return !_quit;
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  // Window, mouse, key, text and finger events are compared with this ID, so input for another SDL
  // window is ignored.
  const std::uint32_t id = _window->Id();
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      _quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID == id) HandleWindowEvent(event);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as mouse events; the finger events already count them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.windowID != id ||
          event.button.button != SDL_BUTTON_LEFT) {
        break;
      }
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // The finger argument is only a filler for the mouse: the ownership tests compare finger
        // IDs for fingers alone.
        PointerDown(PointerOwner::Mouse, 0, MousePoint(event.button.x, event.button.y));
      } else {
        PointerUp(PointerOwner::Mouse, 0, MousePoint(event.button.x, event.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || event.motion.windowID != id) break;
      PointerMove(PointerOwner::Mouse, 0, MousePoint(event.motion.x, event.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Some backends leave the window unset on touch events.
      if (event.tfinger.windowID != 0 && event.tfinger.windowID != id) break;
      // SDL gives finger positions as fractions of the window, not in window coordinates, hence a
      // conversion separate from the mouse's.
      const Vector2 point = FingerPoint(event.tfinger.x, event.tfinger.y);
      const std::int64_t finger = event.tfinger.fingerId;
      if (event.type == SDL_FINGERDOWN) {
        PointerDown(PointerOwner::Finger, finger, point);
      } else if (event.type == SDL_FINGERMOTION) {
        PointerMove(PointerOwner::Finger, finger, point);
      } else {
        PointerUp(PointerOwner::Finger, finger, point);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat events are dropped, so holding a key gives one press.
      if (event.key.windowID != id || event.key.repeat != 0) break;
      Key(event.key.keysym.sym, event.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      if (event.text.windowID != id) break;
      // Text from several events collects here until Poll hands it over.
      _pending.text.Append(event.text.text);
      break;
    default:
      break;
  }
}

void SdlInput::HandleWindowEvent(const SDL_Event& event) {
  // Shown, exposed, resized, moved to another display: whatever happened to the window, the
  // next frame is drawn, since the picture it shows may be gone.
  VisualChanges::Note();
  switch (event.window.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      RefreshScreen();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // Kept apart from the pause, because losing focus pauses as well but does not mean the
      // window is hidden.
      _minimised = true;
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      _minimised = false;
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      _quit = true;
      break;
    default:
      break;
  }
}

// Caches both sizes for point conversion and copies the drawable size and DPI to the world's
// screen. It has to run again after each size or display change, or pointer positions would be
// scaled by old values.
void SdlInput::RefreshScreen() {
  _windowSize = _window->Size();
  _drawableSize = _window->DrawableSize();
  ScreenInfo& screen = _world->GetScreen();
  // A minimised window may report an empty drawable; the last real size stays meaningful.
  if (_drawableSize.x > 0 && _drawableSize.y > 0) {
    screen.width = _drawableSize.x;
    screen.height = _drawableSize.y;
  }
  screen.dpi = _window->Dpi();
}

void SdlInput::Poll(InputFrame& frame) {
  // Copied before the edges are cleared. A press and release between two polls therefore arrives
  // with wentDown and wentUp both true and held false, so a quick tap is not lost.
  frame = _pending;
  _pending.pointer.wentDown = false;
  _pending.pointer.wentUp = false;
  for (InputFrame::Key& key : _pending.keys) {
    key.wentDown = false;
    key.wentUp = false;
  }
  _pending.text.Clear();
}

// The first button or finger to go down becomes the primary pointer and stays so until its own
// release or ReleaseEverything.
void SdlInput::PointerDown(PointerOwner owner, std::int64_t finger, Vector2 position) {
  if (_owner != PointerOwner::None) return;  // a second finger or button: not the primary
  _owner = owner;
  _finger = finger;
  InputFrame::Pointer& pointer = _pending.pointer;
  pointer.wentDown = true;
  pointer.held = true;
  pointer.position = position;
}

void SdlInput::PointerMove(PointerOwner owner, std::int64_t finger, Vector2 position) {
  // The hovering mouse moves the pointer too; a finger only while it is the primary one.
  const bool owns = _owner == owner && (owner != PointerOwner::Finger || _finger == finger);
  const bool hovering = _owner == PointerOwner::None && owner == PointerOwner::Mouse;
  // While a finger is primary, mouse movement is ignored too, so two devices cannot pull the
  // position back and forth.
  if (owns || hovering) _pending.pointer.position = position;
}

void SdlInput::PointerUp(PointerOwner owner, std::int64_t finger, Vector2 position) {
  // Only the primary pointer's release counts: with finger 1 down first and finger 2 second,
  // lifting 2 changes nothing and lifting 1 ends the press.
  if (_owner != owner || (owner == PointerOwner::Finger && _finger != finger)) return;
  _owner = PointerOwner::None;
  InputFrame::Pointer& pointer = _pending.pointer;
  pointer.wentUp = true;
  pointer.held = false;
  pointer.position = position;
}

void SdlInput::Key(std::int32_t sdlKey, bool down) {
  const KeyCode code = KeyCodeFromSdl(sdlKey);
  if (code == KeyCode::None) return;
  // The code is used directly as an index, so the array needs a slot for each KeyCode that
  // KeyCodeFromSdl can return.
  InputFrame::Key& key = _pending.keys[static_cast<std::size_t>(code)];
  if (down) {
    if (!key.held) key.wentDown = true;
    key.held = true;
  } else if (key.held) {
    // A release counts only for a held key. One that arrives after ReleaseEverything has already
    // ended the press adds no second wentUp.
    key.wentUp = true;
    key.held = false;
  }
}

// Ends the pointer press and held keys as if they had been released, leaving wentUp set for the
// next Poll. The real releases, if they come later, no longer match the owner or a held key and
// are ignored.
void SdlInput::ReleaseEverything() {
  if (_owner != PointerOwner::None) {
    _owner = PointerOwner::None;
    _pending.pointer.wentUp = true;
    _pending.pointer.held = false;
  }
  for (InputFrame::Key& key : _pending.keys) {
    if (key.held) {
      key.wentUp = true;
      key.held = false;
    }
  }
}

void SdlInput::SetPaused(bool paused) {
  // Release events may never reach a window that has lost focus or gone to the background, so
  // without this a key could stay held after resuming.
  if (paused) ReleaseEverything();
  // This class keeps no count of pauses: losing focus and minimising both pause, and a single
  // restore or focus gain resumes.
  _world->SetApplicationPaused(paused);
}

// With a scale of 2 and a drawable 1920 high, pixel (0, 0) becomes (0.5, 0.5) and then (1, 1919).
Vector2 SdlInput::MousePoint(int x, int y) const {
  // The centre of the window pixel the mouse is over.
  return WindowToDrawablePoint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f},
                               _windowSize, _drawableSize);
}

// Fractions scale straight to the drawable, with y flipped: (0.25, 0.25) on 1080 x 1920 gives
// (270, 1440).
Vector2 SdlInput::FingerPoint(float x, float y) const {
  return {x * static_cast<float>(_drawableSize.x),
          (1.0f - y) * static_cast<float>(_drawableSize.y)};
}

}  // namespace engine
