// The hero's coin stack of the money mode: stacking coins under the hero and paying them into
// the idle purchase block.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/game_manager.h"
#include "game/presentation/level_panel.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/modes/money/stacked_coin.h"

namespace Tessellon::Common {

namespace {

/// Room for a full stack plus the few coins the >3 rule allows, so stacking rarely grows.
constexpr std::size_t STACK_RESERVE = MoneyGameLevelSetting::MAX_STACK + 8;

/// One payment, shared by the paying routine and the arrival callbacks of its coins: the
/// coins may land after the routine is gone, so neither side owns the other. Records are
/// pooled and never freed; a callback holds the record's address and the coin's rank, which
/// std::function keeps without allocating.
struct Payment {
  struct Coin {
    engine::Ref<engine::GameObject> object;
    engine::Ref<StackedCoin> flyer;  // the coin flying it, and its flight, which holds the
    engine::RoutineHandle flight;    // arrival callback until it lands or is stopped
    bool landed = false;
  };

  engine::Ref<AcadeIdleBlock> block;
  engine::TemplateRef coinKey;
  engine::Ref<MoneyGamePool> pool;
  std::vector<Coin> coins;                       // fresh coins, in the order sent
  std::vector<engine::Ref<StackedCoin>> paying;  // the stack as the payment began
  int count = 0;                                 // coins to send
  bool waiting = true;
  bool leased = false;  // the paying routine is alive

  /// The k-th coin sent (1-based) has landed: the plate shows k/count of the price, the coin
  /// goes back to the pool, and the last one ends the wait.
  void Arrive(int k) {
    if (AcadeIdleBlock* target = block.Get(); target != nullptr) {
      target->ChangeProgress(static_cast<float>(k) / static_cast<float>(count));
    }
    Coin& coin = coins[static_cast<std::size_t>(k - 1)];
    coin.landed = true;
    engine::GameObject* object = coin.object.Get();
    MoneyGamePool* coinPool = pool.Get();
    if (object != nullptr && coinPool != nullptr) coinPool->ReturnObject(coinKey, object);
    coin.object.Reset();
    if (k == count) waiting = false;
  }

  /// True when a coin still on its way was hidden or destroyed and will never land.
  [[nodiscard]] bool LostCoin() const {
    for (const Coin& coin : coins) {
      if (coin.landed) continue;
      const engine::GameObject* object = coin.object.Get();
      if (object == nullptr || !object->ActiveInHierarchy()) return true;
    }
    return false;
  }

  /// Whether the routine or a callback may still reach this record.
  [[nodiscard]] bool InUse() const {
    if (leased) return true;
    for (const Coin& coin : coins) {
      if (coin.landed) continue;
      const StackedCoin* flyer = coin.flyer.Get();
      if (flyer != nullptr && flyer->IsRoutineRunning(coin.flight)) return true;
    }
    return false;
  }
};

/// A free payment record, made ready for `count` coins; new records only while more payments
/// than ever before are under way. The list is never destroyed: a routine torn down with its
/// world still finds its record.
Payment& AcquirePayment(int count) {
  static auto* const payments = new std::vector<std::unique_ptr<Payment>>();
  Payment* payment = nullptr;
  for (const auto& record : *payments) {
    if (!record->InUse()) {
      payment = record.get();
      break;
    }
  }
  if (payment == nullptr) {
    payment = payments->emplace_back(std::make_unique<Payment>()).get();
    payment->coins.reserve(STACK_RESERVE);
    payment->paying.reserve(STACK_RESERVE);
  }
  payment->coins.clear();
  payment->paying.clear();
  payment->count = count;
  payment->waiting = true;
  payment->leased = true;
  return *payment;
}

/// Frees the record for reuse by later payments (its coins still landing keep it) when the
/// paying routine ends or is stopped.
struct PaymentLease {
  Payment* payment;
  explicit PaymentLease(Payment& p) : payment(&p) {}
  PaymentLease(const PaymentLease&) = delete;
  PaymentLease& operator=(const PaymentLease&) = delete;
  ~PaymentLease() { payment->leased = false; }
};

}  // namespace

void PlayerUnit::StackCoin(int coinCount) {
  if (GameManager::CurrentMode() != GameMode::Money) return;

  if (_stackedCoins.capacity() < STACK_RESERVE) _stackedCoins.reserve(STACK_RESERVE);
  engine::Transform* coinParent = _coinParent.Get();
  if (coinCount > 0 && coinParent == nullptr) {
    engine::Debug::LogErrorFormat("[PlayerUnit - StackCoin] _coinParent is not set on '{}'",
                                  GetGameObject()->Name());
    coinCount = 0;
  }
  engine::Transform* body = ModelBody();
  if (coinCount > 0 && body == nullptr) {
    engine::Debug::LogErrorFormat("[PlayerUnit - StackCoin] _modelRigid is not set on '{}'",
                                  GetGameObject()->Name());
  }
  for (int i = 0; i < coinCount; ++i) {
    const int stacked = static_cast<int>(_stackedCoins.size());
    // A stack of 3 or fewer always grows; beyond that it is capped by the hero's level.
    if (stacked > 3 && stacked >= MoneyGameLevelSetting::RelativeStack(Level())) break;

    MoneyGamePool* pool = MoneyGamePool::Instance();
    if (pool == nullptr) {
      engine::Debug::LogError("[PlayerUnit - StackCoin] MoneyGamePool is not registered");
      break;
    }
    engine::GameObject* coinGO = pool->GetObject(_coin_KeyPrefab);
    StackedCoin* coin = coinGO != nullptr ? coinGO->GetComponent<StackedCoin>() : nullptr;
    if (coin == nullptr) {
      engine::Debug::LogErrorFormat(
          "[PlayerUnit - StackCoin] _coin_KeyPrefab gives no StackedCoin on {}",
          GetGameObject()->Name());
      if (coinGO != nullptr) pool->ReturnObject(_coin_KeyPrefab, coinGO);
      break;
    }
    const StackedCoin* top = _stackedCoins.empty() ? nullptr : _stackedCoins.back().Get();
    const float y = top != nullptr ? top->NextStackedY() : 0.0f;
    coin->Init(engine::Vector3{0.0f, y, 0.0f}, coinParent);
    _stackedCoins.emplace_back(coin);

    // The hero stands on top of its stack.
    if (body != nullptr) body->SetLocalPosition(engine::Vector3{0.0f, coin->NextStackedY(), 0.0f});
  }

  // The lifted level label must stay in view.
  DirectingManager* director = DirectingManager::Instance();
  const LevelPanel* panel = _levelPanel.Get();
  if (director != nullptr && panel != nullptr) {
    director->PutPosInCamera(panel->GetTransform()->Position());
  }
}

void PlayerUnit::CoinMoveForPurchase(Action doneCallback) {
  if (!GetGameObject()->ActiveInHierarchy()) {
    engine::Debug::LogErrorFormat("[PlayerUnit - CoinMoveForPurchase] {} is hidden",
                                  GetGameObject()->Name());
    if (doneCallback) doneCallback();
    return;
  }
  StartCoroutine(CoCoinMoveForPurchase(std::move(doneCallback)));
}

engine::Routine PlayerUnit::CoCoinMoveForPurchase(Action doneCallback) {
  const int n = static_cast<int>(_stackedCoins.size());
  const Board* board = _board.Get();
  AcadeIdleBlock* block = board != nullptr ? board->AcadeIdleBlock() : nullptr;
  if (n == 0 || block == nullptr) {
    if (n > 0) {
      engine::Debug::LogErrorFormat(
          "[PlayerUnit - CoinMoveForPurchase] no AcadeIdleBlock on the board of {}",
          GetGameObject()->Name());
    }
    if (doneCallback) doneCallback();
    co_return;
  }

  const engine::Vector3 dest = block->GetTransform()->Position();
  const engine::Vector3 from = GetTransform()->Position();
  // One top point for the whole payment: 10 units above the midpoint, leaning sideways.
  const engine::Vector3 along = dest - from;
  engine::Vector3 lift = engine::VECTOR3_UP;
  if (engine::Dot(along, along) > 1e-10f) {
    const float angle = engine::Random::Range(-30.0f, 30.0f);
    lift = engine::Rotate(engine::AngleAxis(angle, engine::Normalized(along)), engine::VECTOR3_UP);
  }
  const engine::Vector3 top =
      (dest + from) * 0.5f + lift * RELEASE_COIN_FOR_PURCHASE_BEZIER_HEIGHT;

  Payment* const payment = &AcquirePayment(n);
  const PaymentLease lease(*payment);
  payment->block = block;
  payment->coinKey = _coin_KeyPrefab;
  payment->pool = MoneyGamePool::Instance();
  const float interval = RELEASE_COIN_FOR_PURCHASE_TIME / static_cast<float>(n);

  // The coins this payment takes off the stack. A hero released meanwhile (its level ended)
  // has returned them to the pool, which may hand the same objects to the next stack: from
  // then on the payment leaves the stack and the body alone.
  std::vector<engine::Ref<StackedCoin>>& paying = payment->paying;
  paying.assign(_stackedCoins.begin(), _stackedCoins.end());
  bool stackReleased = false;

  for (int i = n - 1; i >= 0; --i) {
    const auto index = static_cast<std::size_t>(i);
    if (!stackReleased && i < n - 1) {
      const StackedCoin* sent = paying[index + 1].Get();
      stackReleased = index >= _stackedCoins.size() || _stackedCoins[index] != paying[index] ||
                      (sent != nullptr &&
                       (sent->GetGameObject()->ActiveSelf() || sent->IsReleased()));
    }
    // The top coin leaves first and the hero sinks by one coin.
    if (StackedCoin* stacked = paying[index].Get(); stacked != nullptr && !stackReleased) {
      stacked->GetGameObject()->SetActive(false);
      if (engine::Transform* body = ModelBody(); body != nullptr) {
        body->SetLocalPosition(
            engine::Vector3{0.0f, stacked->GetTransform()->LocalPosition().y, 0.0f});
      }
    }

    MoneyGamePool* pool = payment->pool.Get();
    engine::GameObject* freshGO = pool != nullptr ? pool->GetObject(_coin_KeyPrefab) : nullptr;
    StackedCoin* fresh = freshGO != nullptr ? freshGO->GetComponent<StackedCoin>() : nullptr;
    const int k = n - i;  // 1 for the first coin sent, n for the last
    payment->coins.push_back(Payment::Coin{freshGO, fresh, {}, false});
    if (fresh == nullptr) {
      // Without a coin to fly the plate still fills, so the payment ends.
      engine::Debug::LogErrorFormat(
          "[PlayerUnit - CoinMoveForPurchase] no coin from the money pool for {}",
          GetGameObject()->Name());
      payment->Arrive(k);
    } else {
      freshGO->GetTransform()->SetPosition(GetTransform()->Position());
      payment->coins[static_cast<std::size_t>(k - 1)].flight =
          fresh->FarAwayBezier(from, top, dest, [payment, k] { payment->Arrive(k); });
    }

    float timer = 0.0f;
    while (timer < interval) {
      timer += engine::Time::UnscaledDeltaTime();
      co_await engine::NextFrame{};
    }
  }

  while (payment->waiting) {
    if (payment->LostCoin()) {
      engine::Debug::LogWarning(
          "[PlayerUnit - CoinMoveForPurchase] a coin was lost on its way to the block");
      break;
    }
    co_await engine::NextFrame{};
  }
  if (doneCallback) doneCallback();
}

}  // namespace Tessellon::Common
