// The pool of mining-mode enemies: hidden last when parked.
#include "game/modes/mining/mining_game_pool.h"

namespace Tessellon::Common {

// Creates, shows and parks pooled enemies through hooks on the shared pool base, with one instance
// reachable globally.
engine::Ref<MiningGamePool> MiningGamePool::_instance;

MiningGamePool* MiningGamePool::Instance() { return _instance.Get(); }

void MiningGamePool::Init() {
  ObjectPoolBase::Init();
  // The first pool to register stays; a later Init replaces it only once the reference is empty.
  if (_instance.Get() == nullptr) _instance = this;
}

engine::GameObject* MiningGamePool::OnCreate(const engine::TemplateRef& keyPrefab) {
  return CreateInactiveClone(keyPrefab);
}

void MiningGamePool::OnGet(engine::GameObject* pooledGO) { pooledGO->SetActive(true); }

void MiningGamePool::OnRelease(engine::GameObject* pooledGO) {
  Park(pooledGO, /*deactivateFirst=*/false);
}

}  // namespace Tessellon::Common
