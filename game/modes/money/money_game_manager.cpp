// The purchased-object table of the money mode.
#include "game/modes/money/money_game_manager.h"

#include <cstddef>

#include "engine/log.h"

// Keeps the one registered manager and picks a level's template by cycling through the list, so
// levels beyond its end start over from the first entry.
engine::Ref<MoneyGameManager> MoneyGameManager::_instance;

MoneyGameManager* MoneyGameManager::Instance() { return _instance.Get(); }

void MoneyGameManager::Init() {
  // A live instance keeps its place; once it is destroyed the handle resolves to null and a later
  // Init can take over.
  if (_instance.Get() == nullptr) _instance = this;
}

engine::TemplateRef MoneyGameManager::GetPurchasedPrefab(int level) const {
  if (_purchasedPrefabs.empty()) {
    engine::Debug::LogError("[MoneyGameManager - GetPurchasedPrefab] _purchasedPrefabs is empty");
    return nullptr;
  }
  // Stage levels start at 1; the modulo is kept non-negative for anything below.
  const int count = static_cast<int>(_purchasedPrefabs.size());
  // With 3 entries, level 4 gives index 0, and level 0 gives -1 % 3 = -1, then (-1 + 3) % 3 = 2,
  // the last entry.
  const int index = ((level - 1) % count + count) % count;
  engine::TemplateRef prefab = _purchasedPrefabs[static_cast<std::size_t>(index)];
  if (prefab == nullptr) {
    engine::Debug::LogErrorFormat(
        "[MoneyGameManager - GetPurchasedPrefab] _purchasedPrefabs[{}] is null on {}", index,
        GetGameObject()->Name());
  }
  return prefab;
}
