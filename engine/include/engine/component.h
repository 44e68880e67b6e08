// A piece of behaviour or data attached to a game object. The object owns its components;
// keep a Ref<T> to one across frames, never a raw pointer.
#pragma once

#include "engine/object.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  ~Component() override;

  [[nodiscard]] GameObject* GetGameObject() const { return _gameObject; }
  [[nodiscard]] Transform* GetTransform() const;
  [[nodiscard]] World& GetWorld() const;
  /// Tells the caches built over the object's hierarchy (Transform::SubtreeChangeSerial) that
  /// something they depend on changed: components whose settings shape what a canvas draws
  /// call it from their setters.
  void NoteChanged() const;
  /// True once Destroy has been called on this component or its object.
  [[nodiscard]] bool IsPendingDestroy() const;

  // Lookups on the owning object (defined in game_object.h).
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* _gameObject = nullptr;
  bool _destroyPending = false;
  bool _isBehaviour = false;  // set on attaching: lets the world's walks skip dynamic_cast
};

}  // namespace engine
