// The idle purchase block of the money mode.
#include "game/modes/money/acade_idle_block.h"

#include "engine/log.h"
#include "engine/template.h"
#include "engine/world.h"
#include "game/modes/money/acade_idle_info.h"
#include "game/modes/money/money_game_manager.h"

namespace Tessellon::Common {

// Shows payment progress for a purchase and reveals the purchased object on request. Init picks a
// template by level from MoneyGameManager and makes or reuses a clone under the hidden purchase
// parent. ChangeProgress then passes the paid amount to the info object, and AppearPurchase turns
// on the effect and the parent. Release hides the clone but leaves it recorded for a later Init.
void AcadeIdleBlock::SetInfo(AcadeIdleInfo* info) { _info = info; }

void AcadeIdleBlock::Init(int level, int maxCoin) {
  _maxCoin = maxCoin;
  if (AcadeIdleInfo* info = _info.Get(); info != nullptr) {
    info->Init(maxCoin);
  } else {
    engine::Debug::LogErrorFormat("[AcadeIdleBlock - Init] _info is null on {}",
                                  GetGameObject()->Name());
  }
  if (engine::GameObject* effect = _appearEffect.Get(); effect != nullptr) {
    effect->SetActive(false);
  } else {
    engine::Debug::LogErrorFormat("[AcadeIdleBlock - Init] _appearEffect is null on {}",
                                  GetGameObject()->Name());
  }
  engine::GameObject* purchasedGO = _purchasedGO.Get();
  if (purchasedGO != nullptr) purchasedGO->SetActive(false);

  // Runs before the early returns below, so an Init that fails there leaves no current purchase.
  Release();  // a block initialised twice keeps one purchased object
  if (purchasedGO == nullptr) {
    engine::Debug::LogErrorFormat("[AcadeIdleBlock - Init] _purchasedGO is null on {}",
                                  GetGameObject()->Name());
    return;
  }
  const MoneyGameManager* manager = MoneyGameManager::Instance();
  if (manager == nullptr) {
    engine::Debug::LogError("[AcadeIdleBlock - Init] MoneyGameManager is not registered");
    return;
  }
  const engine::TemplateRef prefab = manager->GetPurchasedPrefab(level);
  if (prefab == nullptr) return;  // the manager has logged why
  // One clone is kept per template: after Init with templates A, B and A again, the third call
  // reuses the first clone.
  for (auto& [made, clone] : _madePurchases) {
    if (made != prefab) continue;
    if (engine::GameObject* existing = clone.Get(); existing != nullptr) {
      existing->SetActive(true);  // hidden with the purchase parent until AppearPurchase
      _curPurchase = existing;
      return;
    }
    // Assigned through the reference, so the entry is renewed in place and the template isn't
    // listed twice.
    clone = prefab->InstantiateIn(GetWorld(), purchasedGO->GetTransform());  // was destroyed
    _curPurchase = clone;
    return;
  }
  _curPurchase = prefab->InstantiateIn(GetWorld(), purchasedGO->GetTransform());
  // A failed clone isn't recorded, so the next Init with this template tries again.
  if (_curPurchase) _madePurchases.emplace_back(prefab, _curPurchase);
}

void AcadeIdleBlock::ChangeProgress(float progress) {
  // The cast drops the fraction: 50 coins at 0.25 is 12.5 and is passed on as 12. Progress isn't
  // clamped here.
  const int paid = static_cast<int>(static_cast<float>(_maxCoin) * progress);
  if (AcadeIdleInfo* info = _info.Get(); info != nullptr) info->RefreshProgress(paid, _maxCoin);
}

void AcadeIdleBlock::AppearPurchase() {
  if (engine::GameObject* effect = _appearEffect.Get(); effect != nullptr) effect->SetActive(true);
  if (engine::GameObject* purchasedGO = _purchasedGO.Get(); purchasedGO != nullptr) {
    purchasedGO->SetActive(true);
  }
}

void AcadeIdleBlock::Release() {
  if (engine::GameObject* purchase = _curPurchase.Get(); purchase != nullptr) {
    purchase->SetActive(false);
  }
  _curPurchase.Reset();
}

}  // namespace Tessellon::Common
