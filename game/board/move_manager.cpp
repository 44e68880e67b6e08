// Carries a resolved swipe out on the hero: a plain run, or a run with drilling stops.
#include "game/board/move_manager.h"

#include <utility>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "game/units/enemy_unit.h"
#include "game/units/player_unit.h"

namespace Tessellon::Common {

namespace {

// A callback from a unit's routine never comes once the unit is gone or hidden (hiding stops
// its routines): such a wait is abandoned instead of hanging the move.
bool UnitCanCallBack(const engine::Behaviour* unit) {
  return unit != nullptr && unit->GetGameObject()->ActiveInHierarchy();
}

}  // namespace

// Holds the first mover to run Init. The reference reads as null once that mover is destroyed, so
// one from a newly loaded scene can take its place.
engine::Ref<MoveManager> MoveManager::_instance;

MoveManager* MoveManager::Instance() { return _instance.Get(); }

void MoveManager::Init(PlayerUnit* player) {
  // A second live mover does not replace the registered one; it only stores its own hero below.
  if (_instance.Get() == nullptr) _instance = this;
  _player = player;
  if (player == nullptr) engine::Debug::LogWarning("[MoveManager - Init] player is null");
}

void MoveManager::Release() { MoveInfo.Clear(); }

bool MoveManager::IsMoving() const { return IsRoutineRunning(_co_move); }

void MoveManager::MovePlayer(engine::Vector3 endPos, Action moveAction, Action doneCallback) {
  // Only one routine may drive the hero, so the earlier one is stopped first. A move stopped
  // during its turn or run does not get to its done callback.
  if (!_co_move.IsNone()) {
    StopCoroutine(_co_move);
    _co_move = {};
  }
  _co_move = StartCoroutine(CoMove(endPos, std::move(moveAction), std::move(doneCallback)));
}

void MoveManager::MovePlayer_Mining(engine::Vector3 endPos, Action moveAction,
                                    Action doneCallback) {
  if (!_co_move.IsNone()) {
    StopCoroutine(_co_move);
    _co_move = {};
  }
  _co_move =
      StartCoroutine(CoMove_Mining(endPos, std::move(moveAction), std::move(doneCallback)));
}

// Each wait gets its own number. If a step with ticket 5 is abandoned and the next step takes
// ticket 6, a late callback carrying 5 finds 6 in the field and changes nothing.
Action MoveManager::BeginWait() {
  _waitDone = false;
  const std::uint32_t ticket = ++_waitTicket;
  // The action may outlive this object, so it holds a reference that can be tested instead of a
  // bare pointer.
  const engine::Ref<MoveManager> self(this);
  return [self, ticket] {
    MoveManager* mover = self.Get();
    if (mover != nullptr && mover->_waitTicket == ticket) mover->_waitDone = true;
  };
}

engine::Routine MoveManager::CoTurnToward(engine::Vector3 endPos) {
  PlayerUnit* player = _player.Get();
  if (player == nullptr) {
    engine::Debug::LogError("[MoveManager - MovePlayer] player is null");
    co_return;
  }
  const engine::Vector3 from = player->GetTransform()->Position();
  // BeginWait is evaluated as an argument, before Turn is entered. The flag is therefore already
  // reset if the callback comes during the call itself.
  player->Turn(engine::LookRotation(endPos - from, engine::VECTOR3_UP), BeginWait());
  while (!_waitDone && UnitCanCallBack(_player.Get())) co_await engine::NextFrame{};
  if (!_waitDone) engine::Debug::LogWarning("[MoveManager - MovePlayer] the hero left mid-turn");
}

engine::Routine MoveManager::CoRunTo(engine::Vector3 dest, const Action* moveAction) {
  PlayerUnit* player = _player.Get();
  if (player == nullptr) co_return;
  player->MoveAttack(dest, BeginWait());
  while (!_waitDone && UnitCanCallBack(_player.Get())) {
    // Runs before the frame wait, so it is also called in the frame the run starts, but not after
    // the arrival callback has come.
    if (moveAction != nullptr && *moveAction) (*moveAction)();
    co_await engine::NextFrame{};
  }
  if (!_waitDone) engine::Debug::LogWarning("[MoveManager - MovePlayer] the hero left mid-run");
}

void MoveManager::EndMove() { _co_move = {}; }

engine::Routine MoveManager::CoMove(engine::Vector3 endPos, Action moveAction,
                                    Action doneCallback) {
  co_await CoTurnToward(endPos);
  // The pointer refers to this routine's own parameter, which stays alive in its frame until the
  // awaited run returns.
  co_await CoRunTo(endPos, &moveAction);
  // Read before the callback: afterwards the field may hold the next move's handle, and the
  // comparison below would always match.
  const engine::RoutineHandle self = _co_move;
  if (doneCallback) doneCallback();
  // The callback may have started the next move; only clear the field if it is still ours.
  if (_co_move == self) EndMove();
}

engine::Routine MoveManager::CoMove_Mining(engine::Vector3 endPos, Action moveAction,
                                           Action doneCallback) {
  co_await CoTurnToward(endPos);

  const std::size_t stops = MoveInfo.StopPos.size();
  // The list is checked again at each stop because Release can empty MoveInfo during any of the
  // waits. Stops added after the start are not visited.
  for (std::size_t i = 0; i < stops && i < MoveInfo.StopPos.size(); ++i) {
    // Copied out of the list before waiting, so the stone can still be followed if MoveInfo
    // changes. A stop without a matching entry gets an empty reference.
    const engine::Ref<EnemyUnit> stone =
        i < MoveInfo.Enemys.size() ? MoveInfo.Enemys[i] : engine::Ref<EnemyUnit>{};
    co_await CoRunTo(MoveInfo.StopPos[i], &moveAction);

    if (EnemyUnit* s = stone.Get(); s != nullptr) s->SetActivateMiningEffect(true);
    if (PlayerUnit* p = _player.Get(); p != nullptr) p->Ani_DrillVibrate();

    float timer = 0.0f;
    // At 60 frames per second the timer reads about 0.017, 0.033 and 0.05, so the drill vibrates
    // for three frames.
    while (timer < MINING_DELAY_TIME) {
      timer += engine::Time::UnscaledDeltaTime();
      co_await engine::NextFrame{};
    }

    // Fetched again because the stone may have been destroyed during the delay.
    EnemyUnit* s = stone.Get();
    if (PlayerUnit* p = _player.Get(); p != nullptr) {
      p->Ani_DrillIdle();
      // The drill keeps working through a boss stone's break.
      if (s != nullptr && s->IsBoss()) p->Ani_DrillVibrate();
    }
    if (s == nullptr) {
      engine::Debug::LogWarning("[MoveManager - MovePlayer_Mining] stone at a stop is gone");
      continue;
    }
    const engine::Ref<PlayerUnit> hero = _player;
    // The step callback captures the hero by reference, not this mover, and does nothing if the
    // hero has gone by then.
    s->ShowDeath(engine::Vector3{0.0f, 0.0f, 0.0f}, BeginWait(), [hero] {
      if (PlayerUnit* p = hero.Get(); p != nullptr) p->MoveMiningStep();
    });
    while (!_waitDone && UnitCanCallBack(stone.Get())) co_await engine::NextFrame{};
    if (!_waitDone) {
      engine::Debug::LogWarning(
          "[MoveManager - MovePlayer_Mining] a stone went away before it broke");
    }
  }

  co_await CoRunTo(endPos, &moveAction);
  const engine::RoutineHandle self = _co_move;
  if (doneCallback) doneCallback();
  // The list is read after the done callback, so that callback must leave MoveInfo filled for the
  // stones to be told.
  for (const engine::Ref<EnemyUnit>& stone : MoveInfo.Enemys) {
    if (EnemyUnit* s = stone.Get(); s != nullptr) s->Mining_Done();
  }
  if (_co_move == self) EndMove();
}

}  // namespace Tessellon::Common
