// The enemy as a stone of the mining mode: drilling, the boss's two cracks, the shatter into
// pieces, the energy pickup and the reset.
#include <cmath>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_unit.h"
#include "game/presentation/exp_panel.h"
#include "game/presentation/level_panel.h"
#include "game/modes/mining/mining_energy.h"
#include "game/units/player_unit.h"
#include "game/presentation/shaking_option.h"

namespace Tessellon::Common {

using engine::Vector3;

namespace {

/// Probability that an ordinary stone releases its energy pickup.
constexpr float ENERGY_CHANCE = 0.6f;

// Marks each of the boss stone's two cracks with the smallest shake; without a DirectingManager
// the break simply goes on unshaken.
void ShakeMin() {
  if (DirectingManager* director = DirectingManager::Instance(); director != nullptr) {
    director->ShakeCamera(ShakingOption::Min);
  }
}


}  // namespace

void EnemyUnit::SetActivateMiningEffect(bool isActivate) {
  if (engine::GameObject* effect = _miningEffect.Get(); effect != nullptr) {
    effect->SetActive(isActivate);
  } else {
    Warn("SetActivateMiningEffect", Part::MiningEffect);
  }
}

// Leaves the drilling effect on when it returns; Co_Attacked_Mining switches it off once the
// pieces are flung, and Release_Mining does so on a reset. The callback may run before this method
// returns, as it does when the panel is missing, so a caller must set up whatever the callback
// changes beforehand.
void EnemyUnit::Mining_Directing(int playerLevel, Action callback) {
  if (engine::GameObject* effect = _miningEffect.Get(); effect != nullptr) {
    effect->SetActive(true);
  } else {
    Warn("Mining_Directing", Part::MiningEffect);
  }
  LevelPanel* panel = GetLevelPanel();
  if (panel == nullptr) {
    Warn("Mining_Directing", Part::LevelPanel);
    if (callback) callback();  // nothing to show: the caller must not wait forever
    return;
  }
  panel->DisplayProgress(playerLevel, _level, std::move(callback));
}

void EnemyUnit::Mining_Done() { StartCoroutine(CoMining_Done()); }

engine::Routine EnemyUnit::CoMining_Done() {
  if (!_energy) co_return;
  co_await WaitUnscaled(MINING_ENERGY_MOVE_DELAY);
  // The pickup is looked up again because it may have gone during the delay.
  if (MiningEnergy* energy = _energy.Get(); energy != nullptr) energy->UnlockMove();
}

// Both steps set an absolute scale, so they don't multiply: after the second a piece stands at
// 0.75, not at 0.85 * 0.75.
void EnemyUnit::BreakStepOne() {
  for (const auto& fragment : _breakFragments) {
    if (engine::Transform* tf = fragment.Get(); tf != nullptr) tf->SetLocalScale(Vector3(0.85f));
  }
}

void EnemyUnit::BreakStepTwo() {
  for (const auto& fragment : _breakFragments) {
    if (engine::Transform* tf = fragment.Get(); tf != nullptr) tf->SetLocalScale(Vector3(0.75f));
  }
}

// Shatters the stone: the whole model gives way to the ragdoll, whose pieces are flung one by one
// before the fade, the callback and the pickup follow. A boss stone arrives here from
// Co_Attacked_Mining_Boss with its model already hidden, so hiding it again changes nothing.
engine::Routine EnemyUnit::Co_Attacked_Mining(Action callback) {
  PlayerUnit* hero = Hero();
  if (hero != nullptr) {
    // The hero gains the stone's level before the pieces fly, so it already has it when the
    // callback lets the mover go on.
    hero->LevelUp(_level);
  } else {
    Warn("Co_Attacked_Mining", Part::Hero);
  }
  if (engine::GameObject* model = _model.Get(); model != nullptr) {
    model->SetActive(false);
  } else {
    Warn("Co_Attacked_Mining", Part::Model);
  }
  if (engine::GameObject* ragdoll = _ragdoll.Get(); ragdoll != nullptr) ragdoll->SetActive(true);
  TakeOutEffect("Co_Attacked_Mining", _particle_Slice, Part::ParticleSlice);
  HideLevelPanel();

  // One piece per frame, the first in the starting frame.
  for (std::size_t i = 0; i < _movableFragments.size(); ++i) {
    if (engine::Rigidbody* body = _movableFragments[i].Get(); body != nullptr) {
      // The constraints must go before the impulse, or they would hold the piece back.
      body->SetConstraints(engine::RigidbodyConstraints::None);
      const Vector3 p = engine::Random::InsideUnitSphere();
      const float f = engine::Random::Range(3.0f, 4.0f);
      // The absolute value sends each piece upwards, and the factor 5 makes the burst taller than
      // wide. With p = (0.2, -0.4, 0.1) and f = 3.5 the impulse is (0.7, 7, 0.35).
      body->AddForce(Vector3(p.x * f, std::abs(p.y) * 5.0f * f, p.z * f), engine::ForceMode::Impulse);
      body->GetTransform()->SetLocalScale(Vector3(0.5f));
    }
    // A missing piece still uses up its frame, so the callback comes as many frames after the
    // start as the list has entries.
    co_await engine::NextFrame{};
  }

  // Nothing below waits, so this routine ends in the same step and the slot can pass to the fade,
  // which Release_Mining then stops.
  StoreIfRunning(_co_Slicing_By_Mining, StartCoroutine(Co_Disappear_Fragment()));
  if (callback) callback();  // the mover drives on
  if (engine::GameObject* effect = _miningEffect.Get(); effect != nullptr) effect->SetActive(false);

  if (MiningEnergy* energy = _energy.Get(); energy != nullptr) {
    // A boss skips the roll. An ordinary stone gives its pickup for a roll of 0.59 but not for
    // 0.6; the pickup is hidden otherwise.
    if (_isBoss || engine::Random::Value() < ENERGY_CHANCE) {
      // Looked up again: the callback may have changed the board.
      if (PlayerUnit* current = Hero(); current != nullptr) {
        energy->Move(current->GetTransform());
      } else {
        energy->GetGameObject()->SetActive(false);
      }
    } else {
      energy->GetGameObject()->SetActive(false);
    }
  }
}

engine::Routine EnemyUnit::Co_Disappear_Fragment() {
  co_await WaitUnscaled(FRAGMENT_DISAPPEAR_TIME);
  // The first piece's scale stands for all of them, since the shatter gives every piece the same
  // one; full size is the fallback if that piece is gone.
  Vector3 start = engine::VECTOR3_ONE;
  if (!_movableFragments.empty()) {
    if (const engine::Rigidbody* first = _movableFragments.front().Get(); first != nullptr) {
      start = first->GetTransform()->LocalScale();
    }
  }
  float timer = 0.0f;
  while (timer < FRAGMENT_SCALE_DOWN_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    // Computed from the start scale each frame, so no error builds up: from 0.5, a timer of 0.2
    // gives 0.25. The clamp keeps a long last frame from turning the scale negative.
    const Vector3 scale = start * (1.0f - engine::Clamp01(timer / FRAGMENT_SCALE_DOWN_TIME));
    for (const auto& fragment : _movableFragments) {
      if (engine::Rigidbody* body = fragment.Get(); body != nullptr) body->GetTransform()->SetLocalScale(scale);
    }
    co_await engine::NextFrame{};
  }
  // Scaled to nothing, the pieces leave the simulation: hidden, they look the same and cost
  // no physics until the stone is released.
  for (const auto& fragment : _movableFragments) {
    if (engine::Rigidbody* body = fragment.Get(); body != nullptr) {
      body->GetTransform()->SetLocalScale(engine::VECTOR3_ZERO);
      body->GetGameObject()->SetActive(false);
    }
  }
  _co_Slicing_By_Mining = {};
}

// Runs the boss stone's longer death: two cracks in place while the panel counts, then the shared
// shatter in Co_Attacked_Mining.
engine::Routine EnemyUnit::Co_Attacked_Mining_Boss(Action doneCallback, Action miningStepAction) {
  if (engine::GameObject* model = _model.Get(); model != nullptr) {
    model->SetActive(false);
  } else {
    Warn("Co_Attacked_Mining_Boss", Part::Model);
  }
  if (engine::GameObject* ragdoll = _ragdoll.Get(); ragdoll != nullptr) ragdoll->SetActive(true);
  // The hit effect shows in place here; the shatter takes it out later.
  if (engine::GameObject* effect = _particle_Slice.Get(); effect != nullptr) {
    _curEffect = _particle_Slice;
    _effectOriginLocalPos = effect->GetTransform()->LocalPosition();
    effect->SetActive(true);
  } else {
    Warn("Co_Attacked_Mining_Boss", Part::ParticleSlice);
  }

  // The panel counts the stone down while it cracks; the shatter waits for both.
  _breakWaiting = true;
  // Each break takes a new number and Release_Mining moves it on. If this break holds 5 and is
  // released, the number becomes 6, and a callback still carrying 5 no longer ends a later break's
  // wait. The flag is raised before Mining_Directing because the callback may clear it at once.
  const std::uint32_t token = ++_breakToken;
  const engine::Ref<EnemyUnit> self(this);
  PlayerUnit* hero = Hero();
  Mining_Directing(hero != nullptr ? hero->Level() : 0, [self, token] {
    if (EnemyUnit* unit = self.Get(); unit != nullptr && unit->_breakToken == token) {
      unit->_breakWaiting = false;
    }
  });

  if (miningStepAction) miningStepAction();  // the drill creeps forward
  BreakStepOne();
  ShakeMin();

  co_await WaitUnscaled(MINING_BOSS_BREAK_TIME);
  if (engine::GameObject* effect = _curEffect.Get(); effect != nullptr) effect->SetActive(false);
  co_await engine::NextFrame{};

  if (miningStepAction) miningStepAction();
  BreakStepTwo();
  ShakeMin();

  float timer = 0.0f;
  // Both conditions must end: a display finished after 0.1 s still leaves the second crack its
  // 0.25 s, while one lasting a second holds the shatter back until then.
  while (timer < MINING_BOSS_BREAK_TIME || _breakWaiting) {
    timer += engine::Time::UnscaledDeltaTime();
    co_await engine::NextFrame{};
  }

  if (engine::GameObject* effect = _curEffect.Get(); effect != nullptr) effect->SetActive(false);
  if (PlayerUnit* current = Hero(); current != nullptr) current->Ani_DrillIdle();
  co_await engine::NextFrame{};

  // A boss stone always releases its energy pickup.
  StoreIfRunning(_co_Slicing_By_Mining, StartCoroutine(Co_Attacked_Mining(std::move(doneCallback))));
}

// Stops the running break or fade before the pieces are restored, since a fade still going would
// shrink them again.
void EnemyUnit::Release_Mining() {
  if (ExpPanel* exp = _expPanel.Get(); exp != nullptr) exp->Release();
  ResetCommonState();
  StopRoutine(_co_Slicing_By_Mining);
  ++_breakToken;  // a late progress callback of a stopped break changes nothing
  _breakWaiting = false;
  RestoreMovableFragments();
  if (engine::GameObject* ragdoll = _ragdoll.Get(); ragdoll != nullptr) ragdoll->SetActive(false);
  ShowMovableFragments();
  if (engine::GameObject* model = _model.Get(); model != nullptr) model->SetActive(true);
  if (LevelPanel* panel = GetLevelPanel(); panel != nullptr) {
    // Back to the warn colour, so that the stone's next level doesn't start with the pass colour
    // of this one.
    panel->RefreshPanelColor(_warnColor);
    panel->Release();
  } else {
    Warn("Release", Part::LevelPanel);
  }
  if (engine::GameObject* effect = _miningEffect.Get(); effect != nullptr) effect->SetActive(false);
  PutBackEffect();
  if (MiningEnergy* energy = _energy.Get(); energy != nullptr) energy->Release();
}

}  // namespace Tessellon::Common
