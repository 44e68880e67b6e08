// Plays a list of swipes into the game as real pointer drags through the engine's input, each
// one as soon as the game waits for a swipe.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/input.h"
#include "engine/screen.h"
#include "game/input_event.h"

namespace tessellon {

class SwipeDriver {
 public:
  /// Frames the finger takes to travel; the travel is a quarter of the screen's short side,
  /// far past any swipe threshold.
  static constexpr int MOVE_FRAMES = 4;

  SwipeDriver(std::vector<Tessellon::Common::InputEvent> swipes, engine::ScriptedInput& input);

  /// After each frame: once the previous drag has been played out and the game is InGame,
  /// queues the next swipe's drag (press at the screen's centre, move, release).
  void AfterFrame(bool inGame, const engine::ScreenInfo& screen);

  /// After the last swipe, once the game waits again, press the hint key once.
  void HintWhenDone() { _hint = true; }

  /// Every drag (and the hint's key press) has been queued and played out.
  [[nodiscard]] bool Finished() const {
    return _next >= _swipes.size() && _input->Idle() && (!_hint || _hinted);
  }
  /// Swipes whose drag has been played out.
  [[nodiscard]] int Given() const;
  [[nodiscard]] std::size_t Count() const { return _swipes.size(); }

 private:
  std::vector<Tessellon::Common::InputEvent> _swipes;
  engine::ScriptedInput* _input;
  std::size_t _next = 0;
  bool _hint = false;
  bool _hinted = false;
};

/// The window's input with scripted input laid over it: while a script step is pending the
/// pointer follows the script, and afterwards stays where the script left it until the window's
/// pointer moves; keys the script holds stay held; the rest follows the window.
class OverlaidInput final : public engine::InputSource {
 public:
  explicit OverlaidInput(engine::InputSource& base) : _base(&base) {}
  [[nodiscard]] engine::ScriptedInput& Script() { return _script; }
  void Poll(engine::InputFrame& frame) override;

 private:
  engine::InputSource* _base;
  engine::ScriptedInput _script;
  engine::InputFrame::Pointer _pointer;  // the scripted pointer as last polled
  engine::Vector2 _windowPointer{0.0f};  // the window's pointer as last polled
  bool _scripted = false;                // the pointer is where the script left it
  std::array<bool, static_cast<std::size_t>(engine::KeyCode::Count)> _scriptHeld{};
};

}  // namespace tessellon
