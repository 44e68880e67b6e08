// Swipe detection on the primary pointer, and arrow keys as swipes.
#include "game/input_controller.h"

#include <any>
#include <cmath>

#include "engine/clock.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "game/game_manager.h"

namespace Tessellon::Common {
namespace {

engine::Vector3 PointerPosition() {
  const engine::Vector2 position = engine::Input::PointerPosition();
  return {position.x, position.y, 0.0f};
}

}  // namespace

void InputController::Init() {
  _gameManager = GameManager::Instance();
  _touchTime = 0.0f;
  _isTouched = false;
  _minSwipePixel = engine::Screen::Dpi() * MIN_SWIPE_INCH;
  _touchPos = engine::Vector3(0.0f);
  _prevSwipe = InputEvent::None;
}

void InputController::Refresh() {
  _isTouched = false;
  _touchTime = 0.0f;
  _touchPos = engine::Vector3(0.0f);
  _prevSwipe = InputEvent::None;
}

void InputController::SoftRefresh() {
  _touchTime = 0.0f;
  _touchPos = PointerPosition();
}

InputEvent InputController::DecideHorizontal(engine::Vector3 delta) const {
  if (std::fabs(delta.x) > _minSwipePixel) {
    return delta.x > 0.0f ? InputEvent::Swipe_Right : InputEvent::Swipe_Left;
  }
  return InputEvent::None;
}

InputEvent InputController::DecideVertical(engine::Vector3 delta) const {
  if (std::fabs(delta.y) > _minSwipePixel) {
    return delta.y > 0.0f ? InputEvent::Swipe_Up : InputEvent::Swipe_Down;
  }
  return InputEvent::None;
}

void InputController::Update() {
  const GameManager* gameManager = _gameManager.Get();
  if (gameManager == nullptr) return;

  if (!_isTouched && engine::Input::PointerDown()) {
    _isTouched = true;
    _touchPos = PointerPosition();
    _touchTime = 0.0f;
  }
  // A press and a release in the same frame end the touch at once.
  if (_isTouched && engine::Input::PointerUp()) Refresh();

  // Outside InGame, or under a shown panel, a held finger is re-anchored every frame, so
  // movement made while a move plays or while the panel is used never becomes a swipe.
  const engine::GameObject* panel = _blockingPanel.Get();
  if (gameManager->State() != GameState::InGame || (panel != nullptr && panel->ActiveInHierarchy())) {
    _touchPos = PointerPosition();
    return;
  }

  if (_isTouched) {
    _touchTime += engine::Time::UnscaledDeltaTime();
    if (_touchTime > MAX_SWIPE_TIME) {
      SoftRefresh();
    } else {
      const engine::Vector3 delta = PointerPosition() - _touchPos;
      const InputEvent horizontal = DecideHorizontal(delta);
      if (horizontal != InputEvent::None && horizontal != _prevSwipe) {
        RaiseSwipe(horizontal);
      } else {
        const InputEvent vertical = DecideVertical(delta);
        if (vertical != InputEvent::None && vertical != _prevSwipe) RaiseSwipe(vertical);
      }
    }
  }

  if (GameManager* manager = _gameManager.Get()) PollArrowKeys(*manager);
}

void InputController::RaiseSwipe(InputEvent swipe) {
  _touchTime = 0.0f;
  _touchPos = PointerPosition();
  _prevSwipe = swipe;
  GameManager* gameManager = _gameManager.Get();
  if (gameManager == nullptr) return;
  if (EventBus<InputEvent>* bus = gameManager->InputEventBus()) bus->DoEvent(swipe, std::any{});
}

void InputController::PollArrowKeys(GameManager& gameManager) {
  struct Binding {
    engine::KeyCode key;
    InputEvent swipe;
  };
  static constexpr Binding BINDINGS[] = {
      {engine::KeyCode::LeftArrow, InputEvent::Swipe_Left},
      {engine::KeyCode::RightArrow, InputEvent::Swipe_Right},
      {engine::KeyCode::UpArrow, InputEvent::Swipe_Up},
      {engine::KeyCode::DownArrow, InputEvent::Swipe_Down},
  };
  for (const Binding& binding : BINDINGS) {
    // The first accepted swipe leaves InGame; later keys of the same frame are then ignored.
    if (gameManager.State() != GameState::InGame) return;
    if (!engine::Input::GetKeyDown(binding.key)) continue;
    if (EventBus<InputEvent>* bus = gameManager.InputEventBus()) {
      bus->DoEvent(binding.swipe, std::any{});
    }
  }
}

}  // namespace Tessellon::Common
