// The energy pickup inside a mining stone: it rises out of the rubble when the stone shatters,
// hovers until the hero has finished its move, then flies to the hero in a bending arc.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/transform.h"

/// A child object of a stone template. The stone drives it: Init at the stone's set-up, Move
/// at the shatter, UnlockMove once the hero's move is over, Release at the stone's release.
class MiningEnergy : public engine::Behaviour {
 public:
  /// How far the pickup rises above its place, in world units.
  static constexpr float FLOAT_HEIGHT = 1.0f;
  /// Seconds the rise takes.
  static constexpr float FLOAT_TIME = 0.8f;
  /// Seconds the flight to the hero takes.
  static constexpr float MOVE_TIME = 0.4f;
  /// Height of the arc's control point above the midpoint between pickup and hero.
  static constexpr float BEZIER_HEIGHT = 3.0f;

  /// Shows the pickup, remembers its local position and locks it (it will hover once risen).
  void Init();
  /// Restarts the flight towards `player`: rise from the resting place, hover while locked,
  /// then home onto the player's current position and hide. A null player is refused with an
  /// error; a hidden pickup cannot fly (the engine logs the refused routine).
  void Move(engine::Transform* player);
  /// Lets a hovering (or still rising) pickup fly on; before Move it leaves the lock open so
  /// the pickup flies as soon as it has risen.
  void UnlockMove();
  /// Stops any flight, puts the pickup back at its resting place and hides it.
  void Release();

  /// True while the pickup must hover and wait.
  [[nodiscard]] bool MoveLock() const { return _moveLock; }
  /// True while a flight routine (rise, hover or home) runs.
  [[nodiscard]] bool IsFlying() const;
  /// The local position captured by Init.
  [[nodiscard]] engine::Vector3 OriginalLocalPos() const { return _originalLocalPos; }

 private:
  engine::Routine Co_MoveToPlayer(engine::Ref<engine::Transform> player);

  engine::Vector3 _originalLocalPos{0.0f};
  engine::RoutineHandle _co_MoveToPlayer;
  bool _moveLock = false;
};
