// A coin of the money mode: stacked under a unit, burst off by physics, flown home or into the
// idle purchase block.
#pragma once

#include "engine/behaviour.h"
#include "engine/bounds.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/action.h"

namespace engine {
class Collider;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Tessellon::Common {

class PlayerUnit;

/// One pooled coin. Coins of one stack are piled exactly one coin height apart; the height is
/// the world bounds of the first coin mesh ever initialised, shared by every coin.
class StackedCoin : public engine::Behaviour {
 public:
  static constexpr float FAR_AWAY_TIME = 0.3f;
  static constexpr float STACK_UNDER_PLAYER_TIMER = 0.3f;

  /// Coins between a burst and their landing on the hero; the money level end waits for 0.
  static int _flyingCount;
  /// World bounds of the first coin mesh initialised; all zero until then.
  static engine::Bounds _bounds;

  /// Local height of this coin + the coin height: where the next coin of its stack goes.
  [[nodiscard]] float NextStackedY() const;

  /// Puts the coin into a stack: child of `parents` at local `localPos`, world rotation
  /// identity. The first call of the process captures the coin height.
  void Init(engine::Vector3 localPos, engine::Transform* parents);
  /// Resets the coin before it goes back to the pool: shown, at the world origin, frozen,
  /// collider off; a homing flight is stopped and taken off the flying count. Releasing a
  /// coin that is already released logs a warning and changes nothing.
  void Release();
  /// Bursts the coin off its stack: collider on, detached, free under physics, pushed by the
  /// impulse `force`.
  void FarAway(engine::Vector3 force);
  /// Bursts the coin off, then after `offsetTime` + FAR_AWAY_TIME flies it to `player` in
  /// STACK_UNDER_PLAYER_TIMER, adds one coin to the hero's stack and hides itself. Counted in
  /// _flyingCount from the burst until the landing.
  void FarAway(engine::Vector3 force, float offsetTime, PlayerUnit* player);
  /// Flies the coin along the quadratic Bézier curve (start, topCenter, end) in FAR_AWAY_TIME,
  /// tumbling, then invokes `callback`. Returns the flight, which holds the callback until it
  /// is invoked or the flight is stopped; none for a hidden coin, whose callback runs at once.
  engine::RoutineHandle FarAwayBezier(engine::Vector3 start, engine::Vector3 topCenter,
                                      engine::Vector3 end, Action callback);

  /// True while the burst-and-home flight runs.
  [[nodiscard]] bool IsHoming() const;
  /// True from Release (or creation) until the next Init or burst.
  [[nodiscard]] bool IsReleased() const { return _released; }

  void SetMainMeshForBounds(engine::MeshRenderer* mesh);
  void SetRigid(engine::Rigidbody* rigid);
  void SetCollider(engine::Collider* collider);

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine CoFarAway(float offsetTime, engine::Ref<PlayerUnit> player);
  engine::Routine CoFarAwayBezier(engine::Vector3 start, engine::Vector3 topCenter,
                                  engine::Vector3 end, Action callback);
  void Burst(engine::Vector3 force);
  void Freeze();
  /// Takes this coin off _flyingCount if it is counted; never twice.
  void Uncount();

  engine::Ref<engine::MeshRenderer> _mainMeshForBounds;
  engine::Ref<engine::Rigidbody> _rigid;
  engine::Ref<engine::Collider> _collider;
  engine::RoutineHandle _co_FarAway;
  bool _counted = false;   // in _flyingCount
  bool _released = true;   // idle: fresh from the pool or released since its last use
};

}  // namespace Tessellon::Common
