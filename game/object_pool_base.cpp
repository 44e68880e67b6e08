// The shared pool mechanics: per-template FIFO queues of idle instances, filled at the first use
// after Init and grown on demand.
#include "game/object_pool_base.h"

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

void ObjectPoolBase::InstanceQueue::PushBack(engine::Ref<engine::GameObject> item) {
  if (_count == _items.size()) {
    // Unroll the ring into a larger buffer, oldest first.
    std::vector<engine::Ref<engine::GameObject>> grown;
    grown.reserve(_items.empty() ? 4 : _items.size() * 2);
    for (std::size_t i = 0; i < _count; ++i) grown.push_back(_items[(_head + i) % _items.size()]);
    grown.resize(grown.capacity());
    _items = std::move(grown);
    _head = 0;
  }
  _items[(_head + _count) % _items.size()] = item;
  ++_count;
}

bool ObjectPoolBase::InstanceQueue::Contains(const engine::GameObject* item) const {
  // Ids compare without resolving each handle; a destroyed object's handle keeps an older
  // generation, so it never matches a live object.
  const engine::ObjectId id = item->Id();
  for (std::size_t i = 0; i < _count; ++i) {
    if (_items[(_head + i) % _items.size()].Id() == id) return true;
  }
  return false;
}

engine::Ref<engine::GameObject> ObjectPoolBase::InstanceQueue::PopFront() {
  if (_count == 0) return {};
  engine::Ref<engine::GameObject> item = _items[_head];
  _items[_head].Reset();
  _head = (_head + 1) % _items.size();
  --_count;
  return item;
}

void ObjectPoolBase::Init() {
  if (!_pool) _pool.emplace();
  if (_keyPrefabs.empty()) return;
  for (const engine::TemplateRef& keyPrefab : _keyPrefabs) {
    if (!keyPrefab) {
      engine::Debug::LogWarning("[ObjectPool - Init] Origin is null");
      continue;
    }
    (*_pool)[keyPrefab];
  }
  ++_askedFills;
}

void ObjectPoolBase::MakeAskedInstances() {
  // Counted down first: an instance's wake-up that uses this pool does not make them twice.
  while (_askedFills > 0) {
    --_askedFills;
    for (const engine::TemplateRef& keyPrefab : _keyPrefabs) {
      if (!keyPrefab) continue;
      InstanceQueue& queue = (*_pool)[keyPrefab];
      for (int i = 0; i < _poolCount; ++i) {
        engine::GameObject* created = OnCreate(keyPrefab);
        if (created == nullptr) break;  // the clone failed and was logged; do not retry in a loop
        queue.PushBack(created);
      }
    }
  }
}

engine::GameObject* ObjectPoolBase::GetObject(const engine::TemplateRef& keyPrefab) {
  if (!_pool) return nullptr;
  MakeAskedInstances();
  const auto found = _pool->find(keyPrefab);
  if (found == _pool->end()) {
    engine::Debug::LogError(fmt::format("[ObjectPool - GetObject] {} is not served by this pool",
                                        keyPrefab ? keyPrefab->Name() : "null"));
    return nullptr;
  }
  InstanceQueue& queue = found->second;
  engine::GameObject* instance = nullptr;
  // Skip instances destroyed while idle (a scene teardown): they cannot be handed out.
  while (instance == nullptr && queue.Size() > 0) instance = queue.PopFront().Get();
  if (instance == nullptr) instance = OnCreate(keyPrefab);
  if (instance == nullptr) return nullptr;
  OnGet(instance);
  return instance;
}

void ObjectPoolBase::ReturnObject(const engine::TemplateRef& keyPrefab,
                                  engine::GameObject* pooledObject) {
  if (!_pool || pooledObject == nullptr) return;
  MakeAskedInstances();
  const auto found = _pool->find(keyPrefab);
  if (found == _pool->end()) {
    engine::Debug::LogError(fmt::format(
        "[ObjectPool - ReturnObject] {} is not served by this pool",
        keyPrefab ? keyPrefab->Name() : "null"));
    return;
  }
  // Queued twice, one instance would later be handed to two owners at once.
  if (found->second.Contains(pooledObject)) {
    engine::Debug::LogWarning(fmt::format(
        "[ObjectPool - ReturnObject] {} is already in the pool", pooledObject->Name()));
    return;
  }
  OnRelease(pooledObject);
  found->second.PushBack(pooledObject);
}

std::size_t ObjectPoolBase::IdleCount(const engine::TemplateRef& keyPrefab) {
  if (!_pool) return 0;
  MakeAskedInstances();
  const auto found = _pool->find(keyPrefab);
  return found == _pool->end() ? 0 : found->second.Size();
}

engine::GameObject* ObjectPoolBase::CreateInactiveClone(const engine::TemplateRef& keyPrefab) {
  if (!keyPrefab) return nullptr;
  engine::GameObject* clone = keyPrefab->InstantiateIn(GetWorld(), GetTransform());
  if (clone != nullptr) clone->SetActive(false);
  return clone;
}

void ObjectPoolBase::Park(engine::GameObject* pooledGO, bool deactivateFirst) {
  if (deactivateFirst) pooledGO->SetActive(false);
  engine::Transform* transform = pooledGO->GetTransform();
  transform->SetParent(GetTransform(), true);
  transform->SetPositionAndRotation(engine::Vector3(0.0f), engine::QuaternionIdentity());
  if (!deactivateFirst) pooledGO->SetActive(false);
}
