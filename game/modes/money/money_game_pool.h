// The pool of money-mode enemies (money bags) and of the coins they and the hero stack.
#pragma once

#include "engine/ref.h"
#include "game/object_pool_base.h"

namespace Tessellon::Common {

class MoneyGamePool : public ::ObjectPoolBase {
 public:
  /// The first pool whose Init ran, or nullptr.
  [[nodiscard]] static MoneyGamePool* Instance();

  /// Fills the queues, then registers this pool if none is registered.
  void Init() override;

 protected:
  /// A clone under the pool, deactivated.
  engine::GameObject* OnCreate(const engine::TemplateRef& keyPrefab) override;
  /// Activates.
  void OnGet(engine::GameObject* pooledGO) override;
  /// Deactivated first, then back under the pool at the world origin, identity rotation.
  void OnRelease(engine::GameObject* pooledGO) override;

 private:
  static engine::Ref<MoneyGamePool> _instance;
};

}  // namespace Tessellon::Common
