// The money mode's table of purchased objects, one per level in turn.
#pragma once

#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/template.h"

/// Singleton registered by the game manager's set-up; hands out the purchased-object template
/// of a level.
class MoneyGameManager : public engine::Behaviour {
 public:
  /// The registered instance, or nullptr when none is registered or it was destroyed.
  [[nodiscard]] static MoneyGameManager* Instance();

  /// Registers this object as Instance unless a live one is registered already.
  void Init();
  /// _purchasedPrefabs[(level − 1) mod count]; none (with an error) when the list is empty or
  /// that entry is none.
  [[nodiscard]] engine::TemplateRef GetPurchasedPrefab(int level) const;

  void SetPurchasedPrefabs(std::vector<engine::TemplateRef> prefabs) {
    _purchasedPrefabs = std::move(prefabs);
  }
  [[nodiscard]] const std::vector<engine::TemplateRef>& PurchasedPrefabs() const {
    return _purchasedPrefabs;
  }

 private:
  static engine::Ref<MoneyGameManager> _instance;

  std::vector<engine::TemplateRef> _purchasedPrefabs;
};
