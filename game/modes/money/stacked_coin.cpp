// Coin stacking, bursts, the homing flight onto the hero and the arc flight to the purchase
// block.
#include "game/modes/money/stacked_coin.h"

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/transform.h"
#include "game/units/player_unit.h"

namespace Tessellon::Common {

// Carries a coin from its stack through a burst or an arc flight and back to a state fit for the
// pool. Init places it in a stack; a burst detaches it and leaves it to physics, and the homing
// routine then freezes the body and moves the transform itself until the hero is reached. Release
// undoes whatever state the coin was left in. The flying count is shared by the coins, while each
// one's _counted flag records its own share, so landing, Release, hiding and destruction can all
// call Uncount in whatever order they happen.
int StackedCoin::_flyingCount = 0;
engine::Bounds StackedCoin::_bounds{};

void StackedCoin::SetMainMeshForBounds(engine::MeshRenderer* mesh) { _mainMeshForBounds = mesh; }
void StackedCoin::SetRigid(engine::Rigidbody* rigid) { _rigid = rigid; }
void StackedCoin::SetCollider(engine::Collider* collider) { _collider = collider; }

float StackedCoin::NextStackedY() const {
  // With a coin 0.2 high at local height 0.4, the next one goes at 0.6. The height is 0 until an
  // Init has captured the bounds.
  return GetTransform()->LocalPosition().y + _bounds.Size().y;
}

void StackedCoin::Init(engine::Vector3 localPos, engine::Transform* parents) {
  const engine::Vector3 zero{0.0f};
  // All-zero bounds mean "not captured yet". If the mesh is missing they stay zero, so the next
  // Init tries again.
  if (_bounds.center == zero && _bounds.extents == zero) {
    if (const engine::MeshRenderer* mesh = _mainMeshForBounds.Get(); mesh != nullptr) {
      _bounds = mesh->Bounds();
    } else {
      engine::Debug::LogErrorFormat("[StackedCoin - Init] _mainMeshForBounds is null on {}",
                                    GetGameObject()->Name());
    }
  }
  engine::Transform* transform = GetTransform();
  // The parent is set first because localPos is relative to it; the world pose kept by this call
  // is then overwritten.
  transform->SetParent(parents, true);
  transform->SetLocalPosition(localPos);
  transform->SetRotation(engine::QuaternionIdentity());
  _released = false;
}

void StackedCoin::Release() {
  if (_released) {
    engine::Debug::LogWarningFormat("[StackedCoin - Release] {} is already released",
                                    GetGameObject()->Name());
    return;
  }
  // A coin that finished homing has hidden itself, so it is shown again here; the money pool hides
  // it when it is returned.
  GetGameObject()->SetActive(true);
  engine::Transform* transform = GetTransform();
  transform->SetPosition(engine::Vector3{0.0f});
  transform->SetRotation(engine::QuaternionIdentity());
  Freeze();
  if (engine::Collider* collider = _collider.Get(); collider != nullptr) {
    collider->SetEnabled(false);
  }
  if (!_co_FarAway.IsNone()) {
    StopCoroutine(_co_FarAway);
    _co_FarAway = {};
  }
  Uncount();  // a flight stopped before its landing no longer counts
  _released = true;
}

void StackedCoin::FarAway(engine::Vector3 force) { Burst(force); }

void StackedCoin::FarAway(engine::Vector3 force, float offsetTime, PlayerUnit* player) {
  Burst(force);
  // A second burst can arrive during a homing flight. The old flight is stopped and uncounted
  // first, because the new one raises the count again while _counted can give back only one;
  // otherwise the count would never return to 0.
  if (!_co_FarAway.IsNone()) {
    StopCoroutine(_co_FarAway);
    _co_FarAway = {};
    Uncount();
  }
  // The routine holds a handle instead of the raw pointer, so a hero destroyed during the flight
  // reads as null on a later frame.
  _co_FarAway = StartCoroutine(CoFarAway(offsetTime, engine::Ref<PlayerUnit>(player)));
}

engine::RoutineHandle StackedCoin::FarAwayBezier(engine::Vector3 start, engine::Vector3 topCenter,
                                                 engine::Vector3 end, Action callback) {
  if (!GetGameObject()->ActiveInHierarchy()) {
    // A hidden coin cannot fly; the caller still gets its one callback.
    engine::Debug::LogWarningFormat("[StackedCoin - FarAwayBezier] {} is hidden",
                                    GetGameObject()->Name());
    if (callback) callback();
    return {};
  }
  return StartCoroutine(CoFarAwayBezier(start, topCenter, end, std::move(callback)));
}

bool StackedCoin::IsHoming() const { return !_co_FarAway.IsNone() && IsRoutineRunning(_co_FarAway); }

void StackedCoin::OnDisable() {
  // Hiding the object stops its routines: a flight cut short here no longer counts.
  if (!GetGameObject()->ActiveInHierarchy()) {
    _co_FarAway = {};
    Uncount();
  }
}

void StackedCoin::OnDestroy() {
  _co_FarAway = {};
  Uncount();
}

void StackedCoin::Burst(engine::Vector3 force) {
  // A burst also puts the coin in use, even without an Init before it, so that the next Release
  // does its work instead of only warning.
  _released = false;
  if (engine::Collider* collider = _collider.Get(); collider != nullptr) {
    collider->SetEnabled(true);
  }
  GetTransform()->SetParent(nullptr, true);
  engine::Rigidbody* rigid = _rigid.Get();
  if (rigid == nullptr) {
    engine::Debug::LogErrorFormat("[StackedCoin - FarAway] _rigid is null on {}",
                                  GetGameObject()->Name());
    return;
  }
  // Release and the flights leave the body fully frozen, so the constraints must go before the
  // impulse or the coin would not move.
  rigid->SetConstraints(engine::RigidbodyConstraints::None);
  rigid->AddForce(force, engine::ForceMode::Impulse);
}

void StackedCoin::Freeze() {
  if (engine::Rigidbody* rigid = _rigid.Get(); rigid != nullptr) {
    rigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  }
}

void StackedCoin::Uncount() {
  if (!_counted) return;
  _counted = false;
  --_flyingCount;
}

engine::Routine StackedCoin::CoFarAway(float offsetTime, engine::Ref<PlayerUnit> player) {
  ++_flyingCount;
  _counted = true;

  // Fly under physics first.
  float timer = 0.0f;
  // Unscaled time keeps the flight running when the game's time scale changes. An offsetTime of
  // 0.2 gives 0.5 seconds of physics, ending on the first frame at or past that.
  while (timer < offsetTime + FAR_AWAY_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    co_await engine::NextFrame{};
  }

  // Then home onto the hero, who may still be moving.
  Freeze();
  engine::Transform* transform = GetTransform();
  const engine::Vector3 startPos = transform->Position();
  const engine::Quaternion startRot = transform->Rotation();
  // Starting from the coin's own position means that it stays where it is if there is no hero from
  // the outset.
  engine::Vector3 target = startPos;
  timer = 0.0f;
  while (timer < STACK_UNDER_PLAYER_TIMER) {
    timer += engine::Time::UnscaledDeltaTime();
    const float t = engine::Clamp01(timer / STACK_UNDER_PLAYER_TIMER);
    // Read again every frame to follow a moving hero; if he disappears, the last known position
    // remains the target.
    if (const PlayerUnit* hero = player.Get(); hero != nullptr) {
      target = hero->GetTransform()->Position();
    }
    // Interpolates from the fixed start, not from the current position, so at t = 1 the coin is on
    // the target however far it has moved.
    transform->SetPosition(startPos + (target - startPos) * t);
    transform->SetRotation(engine::Slerp(startRot, engine::QuaternionIdentity(), t));
    co_await engine::NextFrame{};
  }

  // Resolved again because the hero may have gone during the last wait. Without him no coin is
  // added, but the flight still ends and is uncounted.
  PlayerUnit* hero = player.Get();
  if (hero != nullptr) target = hero->GetTransform()->Position();
  transform->SetPositionAndRotation(target, engine::QuaternionIdentity());
  if (hero != nullptr) hero->StackCoin(1);
  co_await engine::NextFrame{};

  // Hiding comes last because it stops the coin's routines. The handle and count are already
  // settled by then, so the Uncount in OnDisable finds nothing to do.
  _co_FarAway = {};
  Uncount();
  GetGameObject()->SetActive(false);
}

engine::Routine StackedCoin::CoFarAwayBezier(engine::Vector3 start, engine::Vector3 topCenter,
                                             engine::Vector3 end, Action callback) {
  Freeze();  // the arc is flown by hand, not by physics
  engine::Transform* transform = GetTransform();
  transform->SetPosition(start);
  const engine::Vector3 p = engine::Random::InsideUnitSphere();
  // Picked once per flight with up to 30 either way on each axis, then applied every frame, so
  // each coin tumbles steadily in its own direction.
  const engine::Quaternion spin = engine::Euler(p.x * 30.0f, p.y * 30.0f, p.z * 30.0f);
  float timer = 0.0f;
  while (timer < FAR_AWAY_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    const float t = engine::Clamp01(timer / FAR_AWAY_TIME);
    // Two interpolations blended by a third: at t = 0.5 the point is a quarter start, half
    // topCenter and a quarter end. The clamp on t makes the last step land exactly on end, as
    // these calls do not limit it themselves.
    transform->SetPosition(engine::LerpUnclamped(engine::LerpUnclamped(start, topCenter, t),
                                                 engine::LerpUnclamped(topCenter, end, t), t));
    transform->SetRotation(transform->Rotation() * spin);
    co_await engine::NextFrame{};
  }
  if (callback) callback();
}

}  // namespace Tessellon::Common
