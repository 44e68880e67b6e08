// The pool of mining-mode enemies.
#pragma once

#include "engine/ref.h"
#include "game/object_pool_base.h"

namespace Tessellon::Common {

class MiningGamePool : public ::ObjectPoolBase {
 public:
  /// The first pool whose Init ran, or nullptr.
  [[nodiscard]] static MiningGamePool* Instance();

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
  static engine::Ref<MiningGamePool> _instance;
};

}  // namespace Tessellon::Common
