// Sabrel-template → money/mining-template mapping and the pool lookup of the swapped template.
#include "game/prefab_swaper.h"

#include <algorithm>

#include "engine/log.h"
#include "game/game_manager.h"
#include "game/game_mode.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_pool.h"

namespace Tessellon::Common {

// Pairs the Sabrel templates with their money and mining counterparts and serves instances of the
// right one for the current mode. The lists must be set before Init, which joins them by index
// into two maps; changing a list later does not change the maps. A request goes through
// SwapPrefab, which picks the map by mode, and then to that mode's pool. Name and membership
// queries scan the Sabrel list itself, so they work without the maps.
engine::Ref<PrefabSwaper> PrefabSwaper::_instance;

PrefabSwaper* PrefabSwaper::Instance() { return _instance.Get(); }

void PrefabSwaper::Init() {
  if (_instance.Get() == nullptr) _instance = this;
  // Returns before either map is touched, so after a failed first Init mining swaps fail too, not
  // just money ones.
  if (_sabrelGamePrefabs.size() != _moneyGamePrefabs.size()) {
    engine::Debug::LogWarning(
        "[PrefabSwaper - Init] Can't match Prefab List among SabrelGame and MoneyGame");
    return;
  }
  if (!_moneyGameDict) _moneyGameDict.emplace();
  for (std::size_t i = 0; i < _sabrelGamePrefabs.size(); ++i) {
    // emplace keeps an existing entry: a template listed twice keeps its first counterpart, and
    // running Init again does not replace earlier pairs.
    _moneyGameDict->emplace(_sabrelGamePrefabs[i], _moneyGamePrefabs[i]);
  }
  if (!_miningGameDict) _miningGameDict.emplace();
  for (std::size_t i = 0; i < _sabrelGamePrefabs.size(); ++i) {
    // With 3 Sabrel and 2 mining templates, indices 0 and 1 are paired and index 2 is warned about
    // and left unmapped.
    if (i >= _miningGamePrefabs.size()) {
      engine::Debug::LogWarning(fmt::format(
          "[PrefabSwaper - Init] No mining counterpart for {}",
          _sabrelGamePrefabs[i] ? _sabrelGamePrefabs[i]->Name() : std::string("null")));
      continue;
    }
    _miningGameDict->emplace(_sabrelGamePrefabs[i], _miningGamePrefabs[i]);
  }
}

engine::TemplateRef PrefabSwaper::SwapPrefab(const engine::TemplateRef& sabrelGamePrefab) const {
  const GameMode mode = GameManager::CurrentMode();
  const std::optional<PrefabMap>* map = nullptr;
  switch (mode) {
    case GameMode::Sabrel:
      return sabrelGamePrefab;
    case GameMode::Money:
      map = &_moneyGameDict;
      break;
    case GameMode::Mining:
      map = &_miningGameDict;
      break;
    default:
      return {};
  }
  // A map that was never built and a template missing from it end in the same error below.
  if (map->has_value()) {
    if (const auto found = (*map)->find(sabrelGamePrefab); found != (*map)->end()) {
      return found->second;
    }
  }
  engine::Debug::LogError(fmt::format(
      "[PrefabSwaper - SwapPrefab] There is no matched Prefab with {} in {}",
      sabrelGamePrefab ? sabrelGamePrefab->Name() : std::string("null"), GameModeName(mode)));
  return {};
}

engine::GameObject* PrefabSwaper::GetSwapObjectFromPool(
    const engine::TemplateRef& keySabrelPrefab) {
  const engine::TemplateRef swapped = SwapPrefab(keySabrelPrefab);
  // Also catches a null counterpart stored in a list, which SwapPrefab returns without an error.
  if (!swapped) {
    engine::Debug::LogError("[PrefabSwaper - GetSwapObjectFromPool] Swaped Key is null");
    return nullptr;
  }
  ::ObjectPoolBase* pool = nullptr;
  switch (GameManager::CurrentMode()) {
    case GameMode::Mining:
      pool = MiningGamePool::Instance();
      break;
    case GameMode::Money:
      pool = MoneyGamePool::Instance();
      break;
    // The Sabrel mode ends here without a log: its swap succeeds, but no pool is chosen for it.
    default:
      return nullptr;
  }
  if (pool == nullptr) {
    engine::Debug::LogError(fmt::format("[PrefabSwaper - GetSwapObjectFromPool] No {} pool",
                                        GameModeName(GameManager::CurrentMode())));
    return nullptr;
  }
  return pool->GetObject(swapped);
}

bool PrefabSwaper::Knows(const engine::TemplateRef& prefab) const {
  // The null test comes first so that an empty slot in the list does not make a null template
  // known.
  return prefab && std::find(_sabrelGamePrefabs.begin(), _sabrelGamePrefabs.end(), prefab) !=
                       _sabrelGamePrefabs.end();
}

engine::TemplateRef PrefabSwaper::FindSabrelPrefab(std::string_view name) const {
  for (const engine::TemplateRef& prefab : _sabrelGamePrefabs) {
    // Empty slots are skipped, and the first of several templates with the same name wins.
    if (prefab && prefab->Name() == name) return prefab;
  }
  return {};
}

}  // namespace Tessellon::Common
