// The abstract pool of scene objects: one first-in-first-out queue of idle instances per
// template, the template being the key. The instances Init asks for are made when the pool is
// first used, more on demand, and none is destroyed; concrete pools decide how an instance is
// made, handed out and parked.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"

class ObjectPoolBase : public engine::Behaviour {
 public:
  /// Builds the queues (once) and asks for `_poolCount` instances of each listed template, made
  /// in that order when the pool is first used (GetObject, ReturnObject or IdleCount), so that
  /// the pool of a mode not being played costs nothing. An empty entry is skipped with a
  /// warning. Calling it again asks for `_poolCount` more each.
  virtual void Init();

  /// An idle instance of `keyPrefab` (a new one when its queue is empty), activated; nullptr
  /// before Init or for a template this pool does not serve.
  engine::GameObject* GetObject(const engine::TemplateRef& keyPrefab);
  /// Parks `pooledObject` and puts it at the back of `keyPrefab`'s queue.
  void ReturnObject(const engine::TemplateRef& keyPrefab, engine::GameObject* pooledObject);

  void SetPoolCount(int poolCount) { _poolCount = poolCount; }
  [[nodiscard]] int PoolCount() const { return _poolCount; }
  void SetKeyPrefabs(std::vector<engine::TemplateRef> keyPrefabs) {
    _keyPrefabs = std::move(keyPrefabs);
  }
  [[nodiscard]] const std::vector<engine::TemplateRef>& KeyPrefabs() const { return _keyPrefabs; }

  /// Idle instances waiting in `keyPrefab`'s queue (0 when it has none), once those Init asked
  /// for are made.
  [[nodiscard]] std::size_t IdleCount(const engine::TemplateRef& keyPrefab);

 protected:
  ObjectPoolBase() = default;

  /// Makes one new instance of `keyPrefab` owned by the pool.
  virtual engine::GameObject* OnCreate(const engine::TemplateRef& keyPrefab) = 0;
  /// Prepares an instance being handed out.
  virtual void OnGet(engine::GameObject* pooledGO) = 0;
  /// Parks an instance being taken back.
  virtual void OnRelease(engine::GameObject* pooledGO) = 0;

  /// A clone of `keyPrefab` under this pool's object, deactivated (the shared OnCreate).
  engine::GameObject* CreateInactiveClone(const engine::TemplateRef& keyPrefab);
  /// Under this pool's object, at the world origin with identity rotation, inactive; hidden
  /// before or after the move.
  void Park(engine::GameObject* pooledGO, bool deactivateFirst);

 private:
  /// A growable ring of handles: steady get/return cycles allocate nothing.
  class InstanceQueue {
   public:
    [[nodiscard]] std::size_t Size() const { return _count; }
    void PushBack(engine::Ref<engine::GameObject> item);
    /// Whether the object waits in this queue.
    [[nodiscard]] bool Contains(const engine::GameObject* item) const;
    /// The front handle, removed; none when empty.
    engine::Ref<engine::GameObject> PopFront();

   private:
    std::vector<engine::Ref<engine::GameObject>> _items;
    std::size_t _head = 0;
    std::size_t _count = 0;
  };

  /// Makes the instances the calls of Init asked for and not yet made.
  void MakeAskedInstances();

  int _poolCount = 0;
  int _askedFills = 0;  // calls of Init whose instances are not made yet
  std::vector<engine::TemplateRef> _keyPrefabs;
  std::optional<std::unordered_map<engine::TemplateRef, InstanceQueue>> _pool;
};
