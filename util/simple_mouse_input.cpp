// SimpleMouseInput: the three pointer states.
#include "util/simple_mouse_input.h"

#include <utility>

#include "engine/input.h"

namespace Corvantis::Util {

void SimpleMouseInput::Init(Callback onMouseDown, Callback onMouseMove, Callback onMouseUp) {
  _isPressed = false;
  _onMouseDown = std::move(onMouseDown);
  _onMouseMove = std::move(onMouseMove);
  _onMouseUp = std::move(onMouseUp);
}

void SimpleMouseInput::Update() {
  const engine::Vector3 position(engine::Input::PointerPosition(), 0.0f);
  if (!_isPressed) {
    if (!engine::Input::PointerDown()) return;
    // State and position are set before the callback runs, so a callback that calls ReleaseMouse
    // has the last word and LastMousePosition is already current.
    _isPressed = true;
    _lastMousePosition = position;
    if (_onMouseDown) _onMouseDown(position);
    return;
  }
  // A release reported this frame wins over a held button. A button no longer held also ends the
  // press, even if no release was reported.
  if (engine::Input::PointerHeld() && !engine::Input::PointerUp()) {
    _lastMousePosition = position;
    if (_onMouseMove) _onMouseMove(position);
    return;
  }
  _isPressed = false;
  _lastMousePosition = position;
  if (_onMouseUp) _onMouseUp(position);
}

}  // namespace Corvantis::Util
