// The pool of enemies of the sword and weapon modes.
#pragma once

#include "engine/ref.h"
#include "game/object_pool_base.h"

namespace Tessellon::Common {

class EnemyPool : public ::ObjectPoolBase {
 public:
  /// The first pool whose Init ran, or nullptr.
  [[nodiscard]] static EnemyPool* Instance();

  /// Fills the queues, then registers this pool if none is registered.
  void Init() override;

 protected:
  /// A clone under the pool, deactivated.
  engine::GameObject* OnCreate(const engine::TemplateRef& keyPrefab) override;
  /// Activates.
  void OnGet(engine::GameObject* pooledGO) override;
  /// Back under the pool at the world origin, identity rotation, then deactivated.
  void OnRelease(engine::GameObject* pooledGO) override;

 private:
  static engine::Ref<EnemyPool> _instance;
};

}  // namespace Tessellon::Common
