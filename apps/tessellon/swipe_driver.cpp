// Swipes as drags: one press, MOVE_FRAMES equal steps, one release.
#include "tessellon/swipe_driver.h"

#include <algorithm>
#include <utility>

namespace tessellon {

using Tessellon::Common::InputEvent;

SwipeDriver::SwipeDriver(std::vector<InputEvent> swipes, engine::ScriptedInput& input)
    : _swipes(std::move(swipes)), _input(&input) {}

int SwipeDriver::Given() const {
  const std::size_t pending = _input->Idle() || _next == 0 ? 0 : 1;
  return static_cast<int>(_next - pending);
}

void SwipeDriver::AfterFrame(bool inGame, const engine::ScreenInfo& screen) {
  if (!_input->Idle() || !inGame) return;
  if (_next >= _swipes.size()) {
    if (_hint && !_hinted) {
      _input->PressKey(engine::KeyCode::H);
      _hinted = true;
    }
    return;
  }
  const float width = static_cast<float>(screen.width);
  const float height = static_cast<float>(screen.height);
  const engine::Vector2 from(width * 0.5f, height * 0.5f);
  const float travel = std::min(width, height) * 0.25f;
  engine::Vector2 direction{0.0f, 0.0f};
  switch (_swipes[_next]) {
    case InputEvent::Swipe_Left: direction = {-1.0f, 0.0f}; break;
    case InputEvent::Swipe_Right: direction = {1.0f, 0.0f}; break;
    case InputEvent::Swipe_Up: direction = {0.0f, 1.0f}; break;
    case InputEvent::Swipe_Down: direction = {0.0f, -1.0f}; break;
    default: break;
  }
  _input->Drag(from, from + direction * travel, MOVE_FRAMES);
  ++_next;
}

void OverlaidInput::Poll(engine::InputFrame& frame) {
  _base->Poll(frame);
  // Keys the script holds stay held (a chord such as Control+S spans several steps) however
  // the window reports them.
  for (std::size_t i = 0; i < _scriptHeld.size(); ++i) {
    if (_scriptHeld[i]) frame.keys[i].held = true;
  }
  const engine::Vector2 windowPointer = frame.pointer.position;
  const bool windowMoved = windowPointer != _windowPointer;
  _windowPointer = windowPointer;
  if (_script.Idle() && !_pointer.held) {
    // The pointer stays where the script left it until the window's own moves or presses.
    if (_scripted && !windowMoved && !frame.pointer.held && !frame.pointer.wentDown) {
      frame.pointer.position = _pointer.position;
    } else {
      _scripted = false;
    }
    return;
  }
  // The script owns the pointer from its press to its release, edges and all.
  frame.pointer = _pointer;
  frame.pointer.wentDown = false;
  frame.pointer.wentUp = false;
  _script.Poll(frame);
  _pointer = frame.pointer;
  _scripted = true;
  for (std::size_t i = 0; i < _scriptHeld.size(); ++i) {
    if (frame.keys[i].wentDown) _scriptHeld[i] = true;
    if (frame.keys[i].wentUp) _scriptHeld[i] = false;
  }
}

}  // namespace tessellon
