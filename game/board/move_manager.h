// Carries a resolved swipe out on the hero: turn toward the end point, then run there, stopping
// at each stone to drill it in the mining mode.
#pragma once

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/action.h"
#include "game/modes/mining/mining_move_info.h"

namespace Tessellon::Common {

class PlayerUnit;

/// Moves the hero along the path the board resolved. One move at a time; the board waits for
/// the done callback before it does anything else with the hero.
class MoveManager : public engine::Behaviour {
 public:
  /// Drilling time at a stop before the stone is told to break, in unscaled seconds.
  static constexpr float MINING_DELAY_TIME = 0.04f;

  /// The registered instance, or nullptr when none is registered or it was destroyed.
  static MoveManager* Instance();

  /// Stops of the current mining swipe; filled by the board's path resolution.
  MiningMoveInfo MoveInfo;

  /// Registers this instance if none is, and stores the hero. Called at every level build.
  void Init(PlayerUnit* player);
  /// Empties MoveInfo. A running move is not stopped.
  void Release();

  /// Turns the hero toward `endPos` and runs it there. `moveAction` (may be empty) runs once
  /// per frame while the hero runs; `doneCallback` (may be empty) runs once on arrival.
  void MovePlayer(engine::Vector3 endPos, Action moveAction, Action doneCallback);
  /// As MovePlayer, first visiting and drilling every stop of MoveInfo; after `doneCallback`
  /// every drilled stone gets Mining_Done, in path order.
  void MovePlayer_Mining(engine::Vector3 endPos, Action moveAction, Action doneCallback);

  /// True while a move routine runs.
  [[nodiscard]] bool IsMoving() const;

 private:
  engine::Routine CoMove(engine::Vector3 endPos, Action moveAction, Action doneCallback);
  engine::Routine CoMove_Mining(engine::Vector3 endPos, Action moveAction, Action doneCallback);
  /// Starts a wait for one callback: returns the action that ends it.
  Action BeginWait();
  /// Turns the hero toward `endPos` and returns when the turn has ended.
  engine::Routine CoTurnToward(engine::Vector3 endPos);
  /// Runs the hero to `dest`, calling `moveAction` (if set) each frame until it arrives.
  engine::Routine CoRunTo(engine::Vector3 dest, const Action* moveAction);
  /// Clears the routine field and releases the references held for the move.
  void EndMove();

  static engine::Ref<MoveManager> _instance;

  engine::Ref<PlayerUnit> _player;
  engine::RoutineHandle _co_move;
  // Callback wait: a callback ends the wait only if it carries the current ticket, so a late
  // callback from an abandoned step never releases a newer one.
  std::uint32_t _waitTicket = 0;
  bool _waitDone = false;
};

}  // namespace Tessellon::Common
