// Turns the primary pointer's movement into the four swipe events, raised on the game
// manager's input event bus while the game waits for a move; the arrow keys raise the same
// swipes for players at a desk; a panel shown over the board takes both from it.
#pragma once

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "game/input_event.h"

namespace Tessellon::Common {

class GameManager;

class InputController : public engine::Behaviour {
 public:
  /// Minimum finger travel for a swipe, in inches.
  static constexpr float MIN_SWIPE_INCH = 0.1f;
  /// Seconds after which the swipe anchor is renewed.
  static constexpr float MAX_SWIPE_TIME = 1.0f;

  /// Takes the game manager instance, ends any touch and recomputes the threshold from the
  /// screen's dots per inch.
  void Init();
  /// Ends the touch: not touched, timer 0, anchor (0, 0, 0), no previous swipe.
  void Refresh();
  /// Renews the anchor at the current pointer position and restarts the timer.
  void SoftRefresh();
  /// Swipe_Right / Swipe_Left when |delta.x| is strictly above the threshold, else None.
  [[nodiscard]] InputEvent DecideHorizontal(engine::Vector3 delta) const;
  /// Swipe_Up / Swipe_Down when |delta.y| is strictly above the threshold, else None.
  [[nodiscard]] InputEvent DecideVertical(engine::Vector3 delta) const;

  /// While `panel` (may be null) is shown, a drag, wherever it starts, and the arrow keys
  /// raise nothing, as outside InGame; a finger held when it goes away swipes from there.
  void SetBlockingPanel(engine::GameObject* panel) { _blockingPanel = panel; }

  [[nodiscard]] bool IsTouched() const { return _isTouched; }
  [[nodiscard]] float TouchTime() const { return _touchTime; }
  [[nodiscard]] float MinSwipePixel() const { return _minSwipePixel; }
  [[nodiscard]] engine::Vector3 TouchPos() const { return _touchPos; }
  [[nodiscard]] InputEvent PrevSwipe() const { return _prevSwipe; }

 protected:
  void Update() override;

 private:
  /// Re-anchors, remembers the swipe and raises it on the bus.
  void RaiseSwipe(InputEvent swipe);
  /// An arrow key pressed this frame raises its swipe (InGame only).
  void PollArrowKeys(GameManager& gameManager);

  bool _isTouched = false;
  float _touchTime = 0.0f;
  float _minSwipePixel = 0.0f;
  engine::Vector3 _touchPos{0.0f};
  InputEvent _prevSwipe = InputEvent::None;
  engine::Ref<GameManager> _gameManager;
  engine::Ref<engine::GameObject> _blockingPanel;
};

}  // namespace Tessellon::Common
