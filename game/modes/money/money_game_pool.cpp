// The pool of money bags and coins: hidden first when parked, so a coin stops before it moves.
#include "game/modes/money/money_game_pool.h"

namespace Tessellon::Common {

engine::Ref<MoneyGamePool> MoneyGamePool::_instance;

MoneyGamePool* MoneyGamePool::Instance() { return _instance.Get(); }

void MoneyGamePool::Init() {
  ObjectPoolBase::Init();
  if (_instance.Get() == nullptr) _instance = this;
}

engine::GameObject* MoneyGamePool::OnCreate(const engine::TemplateRef& keyPrefab) {
  return CreateInactiveClone(keyPrefab);
}

void MoneyGamePool::OnGet(engine::GameObject* pooledGO) { pooledGO->SetActive(true); }

void MoneyGamePool::OnRelease(engine::GameObject* pooledGO) {
  Park(pooledGO, /*deactivateFirst=*/true);
}

}  // namespace Tessellon::Common
