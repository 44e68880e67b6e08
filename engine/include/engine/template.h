// Templates: named builders of object trees (the engine's prefabs). Instantiating one runs its
// builder on a fresh root object, wiring components and internal references in code, and only
// then wakes the new behaviours, so Awake sees the finished tree. Templates compare by identity
// and serve as map keys through TemplateRef.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Template : public std::enable_shared_from_this<Template> {
 public:
  /// Fills `root` (already named after the template) with children and components.
  using Builder = std::function<void(GameObject& root)>;

  [[nodiscard]] static std::shared_ptr<Template> Create(std::string name, Builder builder);

  [[nodiscard]] const std::string& Name() const { return _name; }

  /// A new instance under `parent` (nullptr: at the world root) in the current world, keeping
  /// the local pose the builder gave it. nullptr, with the error logged, when there is no
  /// current world or the builder failed.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  GameObject* Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;
  GameObject* InstantiateIn(World& world, Transform* parent = nullptr) const;

  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

 private:
  Template(std::string name, Builder builder);

  std::string _name;
  Builder _builder;
};

using TemplateRef = std::shared_ptr<const Template>;

}  // namespace engine
