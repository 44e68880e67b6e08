// The pool of wall pieces: hidden first when parked.
#include "game/board/wall_pool.h"

namespace Tessellon::Common {

// Supplies wall pieces cloned from templates, switching a clone on when it is taken and parking it
// when it comes back, with the first live pool to be initialised serving as the shared one.
engine::Ref<WallPool> WallPool::_instance;

WallPool* WallPool::Instance() { return _instance.Get(); }

void WallPool::Init() {
  ObjectPoolBase::Init();
  if (_instance.Get() == nullptr) _instance = this;
}

engine::GameObject* WallPool::OnCreate(const engine::TemplateRef& keyPrefab) {
  return CreateInactiveClone(keyPrefab);
}

void WallPool::OnGet(engine::GameObject* pooledGO) { pooledGO->SetActive(true); }

void WallPool::OnRelease(engine::GameObject* pooledGO) {
  Park(pooledGO, /*deactivateFirst=*/true);
}

engine::TemplateRef WallPool::DefaultWall() const {
  // Calling front() on an empty list is undefined, hence the check.
  return KeyPrefabs().empty() ? engine::TemplateRef{} : KeyPrefabs().front();
}

}  // namespace Tessellon::Common
