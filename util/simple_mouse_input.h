// Polls the primary pointer once per frame (its owner calls Update) and reports press, move
// and release through three callbacks with the screen position.
#pragma once

#include <functional>

#include "engine/math.h"

namespace Corvantis::Util {

class SimpleMouseInput {
 public:
  using Callback = std::function<void(engine::Vector3)>;

  /// Not pressed; stores the callbacks (any may be empty).
  void Init(Callback onMouseDown, Callback onMouseMove, Callback onMouseUp);
  /// Not pressed: a press this frame calls onMouseDown. Pressed: onMouseMove every frame the
  /// button is held (moved or not), onMouseUp when it is released.
  void Update();
  /// Forgets the press; a button still held is ignored until it is pressed anew.
  void ReleaseMouse() { _isPressed = false; }

  [[nodiscard]] engine::Vector3 LastMousePosition() const { return _lastMousePosition; }
  [[nodiscard]] bool IsPressed() const { return _isPressed; }

 private:
  Callback _onMouseDown;
  Callback _onMouseMove;
  Callback _onMouseUp;
  engine::Vector3 _lastMousePosition{0.0f};
  bool _isPressed = false;
};

}  // namespace Corvantis::Util
