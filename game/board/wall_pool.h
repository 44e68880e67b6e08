// The pool of wall pieces.
#pragma once

#include "engine/ref.h"
#include "game/object_pool_base.h"

namespace Tessellon::Common {

class WallPool : public ::ObjectPoolBase {
 public:
  /// The first pool whose Init ran, or nullptr.
  [[nodiscard]] static WallPool* Instance();

  /// Fills the queues, then registers this pool if none is registered.
  void Init() override;

  /// The first wall template of the list; none when the list is empty.
  [[nodiscard]] engine::TemplateRef DefaultWall() const;

 protected:
  /// A clone under the pool, deactivated.
  engine::GameObject* OnCreate(const engine::TemplateRef& keyPrefab) override;
  /// Activates.
  void OnGet(engine::GameObject* pooledGO) override;
  /// Deactivated first, then back under the pool at the world origin, identity rotation.
  void OnRelease(engine::GameObject* pooledGO) override;

 private:
  static engine::Ref<WallPool> _instance;
};

}  // namespace Tessellon::Common
