// Translates the sword-mode ("Sabrel") enemy template that level files name into the
// equivalent template of the money or mining mode, so one level file serves every mode, and
// takes an instance of the result from that mode's pool.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"

namespace Tessellon::Common {

class PrefabSwaper : public engine::Behaviour {
 public:
  /// The first swapper whose Init ran, or nullptr.
  [[nodiscard]] static PrefabSwaper* Instance();

  /// Registers this swapper if none is registered and builds the Sabrel → money and
  /// Sabrel → mining maps from the index-aligned lists. Lists of unequal Sabrel and money
  /// lengths build no map (warned).
  void Init();

  /// The template standing for `sabrelGamePrefab` in the current mode: itself in the Sabrel
  /// mode, the mapped one in the Money and Mining modes (none, with an error, when unmapped),
  /// none in any other mode.
  [[nodiscard]] engine::TemplateRef SwapPrefab(const engine::TemplateRef& sabrelGamePrefab) const;
  /// An instance of the swapped template from the current mode's pool (MoneyGamePool or
  /// MiningGamePool); none when the swap fails or in any other mode.
  engine::GameObject* GetSwapObjectFromPool(const engine::TemplateRef& keySabrelPrefab);

  /// True when `prefab` is one of the Sabrel templates of the lists.
  [[nodiscard]] bool Knows(const engine::TemplateRef& prefab) const;
  /// The Sabrel template of the lists with this name; none when there is none.
  [[nodiscard]] engine::TemplateRef FindSabrelPrefab(std::string_view name) const;

  void SetSabrelGamePrefabs(std::vector<engine::TemplateRef> prefabs) {
    _sabrelGamePrefabs = std::move(prefabs);
  }
  void SetMoneyGamePrefabs(std::vector<engine::TemplateRef> prefabs) {
    _moneyGamePrefabs = std::move(prefabs);
  }
  void SetMiningGamePrefabs(std::vector<engine::TemplateRef> prefabs) {
    _miningGamePrefabs = std::move(prefabs);
  }
  [[nodiscard]] const std::vector<engine::TemplateRef>& SabrelGamePrefabs() const {
    return _sabrelGamePrefabs;
  }
  [[nodiscard]] const std::vector<engine::TemplateRef>& MoneyGamePrefabs() const {
    return _moneyGamePrefabs;
  }
  [[nodiscard]] const std::vector<engine::TemplateRef>& MiningGamePrefabs() const {
    return _miningGamePrefabs;
  }

 private:
  using PrefabMap = std::unordered_map<engine::TemplateRef, engine::TemplateRef>;

  static engine::Ref<PrefabSwaper> _instance;

  std::vector<engine::TemplateRef> _sabrelGamePrefabs;
  std::vector<engine::TemplateRef> _moneyGamePrefabs;
  std::vector<engine::TemplateRef> _miningGamePrefabs;
  std::optional<PrefabMap> _moneyGameDict;
  std::optional<PrefabMap> _miningGameDict;
};

}  // namespace Tessellon::Common
