// A scene object: a name, an own active flag, a layer, exactly one Transform and any number of
// components. Objects are made by a World (CreateGameObject, templates, scenes) and destroyed
// through it; keep a Ref<GameObject> to one across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/frame_callbacks.h"
#include "engine/transform.h"
#include "engine/visual_changes.h"

namespace engine {

class Template;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  [[nodiscard]] const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  /// The object's own flag; it is active in the hierarchy only if every ancestor is active too.
  [[nodiscard]] bool ActiveSelf() const { return _activeSelf; }
  [[nodiscard]] bool ActiveInHierarchy() const { return _activeInHierarchy; }
  /// Showing runs Awake (first time) and OnEnable of the behaviours that become active; hiding
  /// runs OnDisable and stops every routine of the behaviours below this object.
  void SetActive(bool active);

  [[nodiscard]] int Layer() const { return _layer; }
  void SetLayer(int layer) { SetDrawnValue(_layer, layer); }

  [[nodiscard]] Transform* GetTransform() const { return _transform; }
  [[nodiscard]] World& GetWorld() const { return *_world; }
  [[nodiscard]] bool IsPendingDestroy() const { return _destroyPending; }
  /// The template this object was cloned from, if it is a template's root.
  [[nodiscard]] const std::shared_ptr<const Template>& SourceTemplate() const { return _source; }

  /// Adds a component made from `args`. Behaviours get Awake and OnEnable at once when the
  /// object is active (or when the template or scene being built is complete). While the
  /// object is being freed (from a callback of its own teardown) nothing is added: the error
  /// is logged and the result is nullptr.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = component.get();
    return Attach(std::move(component), FrameCallbackOverrides::Of<T>()) ? raw : nullptr;
  }

  template <class T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : _components) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed != nullptr) return typed;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed != nullptr) out.push_back(typed);
    }
  }
  /// This object first, then its descendants depth first. Inactive objects are skipped unless
  /// `includeInactive` (this object itself is always searched).
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&found](const GameObject& go) {
      found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    VisitDepthFirst(includeInactive, [&out](const GameObject& go) {
      go.GetComponents(out);
      return true;
    });
  }
  /// This object first, then its ancestors up to the root.
  template <class T>
  [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = _transform; t != nullptr; t = t->Parent()) {
      const GameObject* go = t->GetGameObject();
      if (!includeInactive && !go->ActiveInHierarchy() && go != this) continue;
      if (T* found = go->GetComponent<T>(); found != nullptr) return found;
    }
    return nullptr;
  }

  [[nodiscard]] std::size_t ComponentCount() const { return _components.size(); }
  /// nullptr when `index` is out of range, or for a component destroyed during a callback of a
  /// walk still under way (its slot closes when the walk ends).
  [[nodiscard]] Component* ComponentAt(std::size_t index) const {
    return index < _components.size() ? _components[index].get() : nullptr;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Template;

  GameObject(World& world, std::string name);
  /// False (and the component dropped) when the object is being freed. `overrides`: the
  /// frame callbacks a behaviour's class overrides.
  bool Attach(std::unique_ptr<Component> component, FrameCallbackMask overrides);

  /// Visits this object and its descendants depth first while `visit` returns true.
  template <class F>
  bool VisitDepthFirst(bool includeInactive, F&& visit) const {
    if (!visit(*this)) return false;
    for (std::size_t i = 0; i < _transform->ChildCount(); ++i) {
      const GameObject* child = _transform->GetChild(i)->GetGameObject();
      if (!includeInactive && !child->ActiveInHierarchy()) continue;
      if (!child->VisitDepthFirst(includeInactive, visit)) return false;
    }
    return true;
  }

  World* _world;
  std::string _name;
  Transform* _transform = nullptr;
  // [0] is the Transform. While the world walks this list (showing, hiding, freeing) a
  // component destroyed from a callback leaves an empty slot, so the walk's indices hold; the
  // slots are closed when the walk ends. Empty slots are never seen between frames.
  std::vector<std::unique_ptr<Component>> _components;
  std::shared_ptr<const Template> _source;
  std::size_t _worldIndex = 0;  // position in the world's object table
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroyPending = false;
  bool _freeing = false;     // being torn down right now
  bool _hasEmptySlots = false;  // a walk left empty component slots to close
  int _componentWalks = 0;      // walks of _components under way (nested callbacks)
  bool _persistent = false;  // survives single-mode scene loads (meaningful on roots)
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return _gameObject->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
