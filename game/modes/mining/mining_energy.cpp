// The energy pickup's rise, hover and homing flight.
#include "game/modes/mining/mining_energy.h"

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"

using engine::Vector3;

// Runs a pickup's flight as one coroutine: a timed rise, a wait on the lock, then a homing flight
// that ends by hiding the object. Init must come first, since it captures the resting position
// that the rise and Release use, and it closes the lock. UnlockMove just clears the flag, which
// the coroutine polls once a frame.
void MiningEnergy::Init() {
  GetGameObject()->SetActive(true);
  _originalLocalPos = GetTransform()->LocalPosition();
  _moveLock = true;
}

void MiningEnergy::Move(engine::Transform* player) {
  if (player == nullptr) {
    engine::Debug::LogError("[MiningEnergy - Move] player transform is null");
    return;
  }
  // Two flights would both write the position, so the old one is stopped first. The lock is left
  // as it is, so a Move after UnlockMove skips the hover.
  if (!_co_MoveToPlayer.IsNone()) {
    StopCoroutine(_co_MoveToPlayer);
    _co_MoveToPlayer = {};
  }
  _co_MoveToPlayer = StartCoroutine(Co_MoveToPlayer(engine::Ref<engine::Transform>(player)));
}

void MiningEnergy::UnlockMove() {
  if (_moveLock) _moveLock = false;
}

void MiningEnergy::Release() {
  if (!_co_MoveToPlayer.IsNone()) {
    StopCoroutine(_co_MoveToPlayer);
    _co_MoveToPlayer = {};
  }
  GetTransform()->SetLocalPosition(_originalLocalPos);
  GetGameObject()->SetActive(false);
}

bool MiningEnergy::IsFlying() const {
  return !_co_MoveToPlayer.IsNone() && IsRoutineRunning(_co_MoveToPlayer);
}

engine::Routine MiningEnergy::Co_MoveToPlayer(engine::Ref<engine::Transform> player) {
  engine::Transform* self = GetTransform();

  // Rise straight up out of the stone.
  const float from = _originalLocalPos.y;
  const float to = from + FLOAT_HEIGHT;
  float timer = 0.0f;
  while (timer < FLOAT_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    // The clamp stops a long frame from overshooting: 0.4 s of 0.8 gives half the height, while
    // 1.0 s still gives t = 1.
    const float t = engine::Clamp01(timer / FLOAT_TIME);
    self->SetLocalPosition(Vector3(_originalLocalPos.x, from + (to - from) * t, _originalLocalPos.z));
    co_await engine::NextFrame{};
  }
  self->SetLocalPosition(Vector3(_originalLocalPos.x, to, _originalLocalPos.z));

  // Hover until the hero has finished its move.
  while (_moveLock) co_await engine::NextFrame{};

  // Home: the curve is rebuilt every frame from where the pickup is now, so it bends upward
  // early and closes in on a moving hero.
  timer = 0.0f;
  while (timer < MOVE_TIME) {
    engine::Transform* target = player.Get();
    if (target == nullptr) break;
    timer += engine::Time::UnscaledDeltaTime();
    const float t = engine::Clamp01(timer / MOVE_TIME);
    const Vector3 c = self->Position();
    const Vector3 e = target->Position();
    // With both ends at height 0 the control point sits at 3, and t = 0.5 gives a height of 1.5.
    // At t = 1 the curve ends on the hero.
    const Vector3 top = (c + e) * 0.5f + Vector3(0.0f, BEZIER_HEIGHT, 0.0f);
    self->SetPosition(engine::LerpUnclamped(engine::LerpUnclamped(c, top, t),
                                            engine::LerpUnclamped(top, e, t), t));
    co_await engine::NextFrame{};
  }
  // The hero may have moved or gone during the last wait, so the reference is read again.
  if (engine::Transform* target = player.Get(); target != nullptr) {
    self->SetPosition(target->Position());
  } else {
    engine::Debug::LogWarning("[MiningEnergy - Co_MoveToPlayer] the player is gone; hiding the pickup");
  }
  _co_MoveToPlayer = {};
  GetGameObject()->SetActive(false);
}
