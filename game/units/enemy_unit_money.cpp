// The enemy as a money bag: its coin stack, its death (coins to the hero) and its reset.
#include <cmath>

#include <fmt/format.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "game/units/enemy_unit.h"
#include "game/presentation/exp_panel.h"
#include "game/presentation/level_panel.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/modes/money/stacked_coin.h"

namespace Tessellon::Common {

using engine::Vector3;

// StackCoins advances y by reference from zero to the top of the last coin placed, and that value
// becomes the model's local height. With no coins y stays 0, and after a partial build the model
// stands on the coins that did get placed.
void EnemyUnit::BuildCoinStack() {
  float y = 0.0f;
  StackCoins(y);
  // The bag stands on top of its coins (at the stack's foot when it got none).
  if (engine::GameObject* model = _model.Get(); model != nullptr) {
    model->GetTransform()->SetLocalPosition(Vector3(0.0f, y, 0.0f));
  }
}

// Asks for RelativeStack(_level) coins and stacks each at the height the previous one reported
// through NextStackedY. The count and references are checked before the first coin is taken, so
// those early exits leave y and _stackedCoins untouched.
void EnemyUnit::StackCoins(float& y) {
  const int count = MoneyGameLevelSetting::RelativeStack(_level);
  if (count <= 0) return;
  MoneyGamePool* pool = MoneyGamePool::Instance();
  if (pool == nullptr) {
    engine::Debug::LogError("[EnemyUnit - Init] no MoneyGamePool registered; the boss gets no coins");
    return;
  }
  if (!_stackedCoin_KeyPrefab) {
    Warn("Init", Part::StackedCoinKeyPrefab);
    return;
  }
  engine::Transform* parent = _coinParent.Get();
  if (parent == nullptr) {
    Warn("Init", Part::CoinParent);
    return;
  }
  _stackedCoins.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = pool->GetObject(_stackedCoin_KeyPrefab);
    if (go == nullptr) break;  // the pool has logged why
    StackedCoin* coin = go->GetComponent<StackedCoin>();
    if (coin == nullptr) {
      engine::Debug::LogError(fmt::format("[EnemyUnit - Init] coin template {} has no StackedCoin",
                                          go->Name()));
      // A pooled object without the component goes straight back, because Release_Money returns
      // just what _stackedCoins lists. The loop then stops, as the same template would serve the
      // next round too.
      pool->ReturnObject(_stackedCoin_KeyPrefab, go);
      break;
    }
    coin->Init(Vector3(0.0f, y, 0.0f), parent);
    _stackedCoins.emplace_back(coin);
    y = coin->NextStackedY();
  }
}

void EnemyUnit::Attacked_Money(Vector3 lookPlayerVec) {
  // An ordinary bag pays out at once and starts no routine. A boss hands over to the coroutine,
  // where the hero receives the flying coins instead of a direct LevelUp and StackCoin.
  if (!_isBoss) {
    // The bag vanishes and feeds the hero one more level and one coin.
    GetGameObject()->SetActive(false);
    if (PlayerUnit* hero = Hero(); hero != nullptr) {
      hero->LevelUp(1);
      hero->StackCoin(1);
    } else {
      Warn("Attacked_Money", Part::Hero);
    }
    return;
  }
  StartCoroutine(CoAttacked_MoneyBoss(lookPlayerVec));
}

engine::Routine EnemyUnit::CoAttacked_MoneyBoss(Vector3 lookPlayerVec) {
  TakeOutEffect("Attacked_Money", _particle_Throw, Part::ParticleThrow);
  HideLevelPanel();

  // The stack bursts bottom first; each coin homes onto the hero a little later than the one
  // below it.
  PlayerUnit* hero = Hero();
  if (hero == nullptr) Warn("Attacked_Money", Part::Hero);
  const std::size_t n = _stackedCoins.size();
  for (std::size_t i = 0; i < n; ++i) {
    StackedCoin* coin = _stackedCoins[i].Get();
    // A coin that is gone is skipped but keeps its index, so the delays of the others do not
    // shift.
    if (coin == nullptr) continue;
    const Vector3 p = engine::Random::InsideUnitSphere();
    const float f = engine::Random::Range(25.0f, 30.0f);
    // The absolute value folds downward directions up without changing the length. A point (0.5,
    // -0.5, 0) with f = 28 gives (14, 14, 0).
    const Vector3 force(p.x * f, std::abs(p.y) * f, p.z * f);
    // The delay grows linearly with the index. With four coins the fractions of the interval are
    // 0, 0.25, 0.5 and 0.75, so the maximum itself is not reached. The loop body runs only when n
    // is above zero, so the division is defined.
    const float delay = COIN_FARAWAY_INTERVAL_MIN + (COIN_FARAWAY_INTERVAL_MAX - COIN_FARAWAY_INTERVAL_MIN) *
                                                        static_cast<float>(i) / static_cast<float>(n);
    if (hero != nullptr) {
      coin->FarAway(force, delay, hero);
    } else {
      coin->FarAway(force);
    }
  }

  FireUnlessInState("Attacked_Money", "ThrowAway", "Die");
  // Away from the hero and upwards.
  ThrowBody("Attacked_Money", 5.0f * engine::Normalized(lookPlayerVec + Vector3(0.0f, 0.5f, 0.0f)));
  PutOnThrowMat("Attacked_Money");
  StoreIfRunning(_co_Throw, StartCoroutine(Co_Disappear_Throw()));
  co_await engine::NextFrame{};
}

void EnemyUnit::Release_Money() {
  if (_animator) FireUnlessInState("Release", "Idle", "Idle");
  MoneyGamePool* pool = MoneyGamePool::Instance();
  if (!_stackedCoins.empty() && pool == nullptr) {
    engine::Debug::LogError("[EnemyUnit - Release] no MoneyGamePool registered; the boss's coins are dropped");
  }
  for (const auto& ref : _stackedCoins) {
    StackedCoin* coin = ref.Get();
    if (coin == nullptr) continue;
    // The coin is reset before the pool gets it back, so it is not handed out again in mid-flight.
    // Without a pool the coins are still reset, and only the return is left out.
    coin->Release();
    if (pool != nullptr) pool->ReturnObject(_stackedCoin_KeyPrefab, coin->GetGameObject());
  }
  _stackedCoins.clear();
  if (LevelPanel* panel = GetLevelPanel(); panel != nullptr) {
    panel->RefreshPanelColor(_warnColor);
    panel->Release();
  }
  if (ExpPanel* exp = _expPanel.Get(); exp != nullptr) exp->Release();
  if (_isBoss) {
    // The shrink routine is stopped before the body is put at rest, as it would otherwise go on
    // writing the body's scale in later frames.
    StopRoutine(_co_Throw);
    if (engine::Collider* col = _throwCol.Get(); col != nullptr) col->GetGameObject()->SetActive(false);
    if (engine::Rigidbody* body = _throwRigid.Get(); body != nullptr) PutThrowBodyAtRest(*body);
    if (engine::GameObject* model = _model.Get(); model != nullptr) {
      // This undoes the lift that BuildCoinStack gave the model, so the next stack starts from the
      // original pose.
      model->GetTransform()->SetLocalPosition(_modelOriginPos);
      model->GetTransform()->SetLocalRotation(_modelOriginRot);
    }
    SetMeshMaterial(_originalMat);
  }
  ResetCommonState();
  PutBackEffect();
}

}  // namespace Tessellon::Common
