// The pool of sword- and weapon-mode enemies: hidden last when parked.
#include "game/units/enemy_pool.h"

namespace Tessellon::Common {

engine::Ref<EnemyPool> EnemyPool::_instance;

EnemyPool* EnemyPool::Instance() { return _instance.Get(); }

void EnemyPool::Init() {
  ObjectPoolBase::Init();
  if (_instance.Get() == nullptr) _instance = this;
}

engine::GameObject* EnemyPool::OnCreate(const engine::TemplateRef& keyPrefab) {
  return CreateInactiveClone(keyPrefab);
}

void EnemyPool::OnGet(engine::GameObject* pooledGO) { pooledGO->SetActive(true); }

void EnemyPool::OnRelease(engine::GameObject* pooledGO) {
  Park(pooledGO, /*deactivateFirst=*/false);
}

}  // namespace Tessellon::Common
