// Templates: building a fresh object tree and waking it once it is complete.
#include "engine/template.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

Template::Template(std::string name, Builder builder)
    : _name(std::move(name)), _builder(std::move(builder)) {}

// The template is owned by a shared_ptr from the start, which InstantiateIn needs for
// shared_from_this.
std::shared_ptr<Template> Template::Create(std::string name, Builder builder) {
  return std::shared_ptr<Template>(new Template(std::move(name), std::move(builder)));
}

GameObject* Template::Instantiate(Transform* parent) const {
  World* world = World::Current();
  if (world == nullptr) {
    Debug::LogErrorFormat("[Template.Instantiate] '{}' cannot be cloned without a world", _name);
    return nullptr;
  }
  return InstantiateIn(*world, parent);
}

GameObject* Template::Instantiate(Vector3 position, Quaternion rotation, Transform* parent) const {
  GameObject* instance = Instantiate(parent);
  // The instance is null when there is no current world or the builder threw.
  if (instance != nullptr) instance->GetTransform()->SetPositionAndRotation(position, rotation);
  return instance;
}

GameObject* Template::InstantiateIn(World& world, Transform* parent) const {
  // Opened before the root exists, so that the root and all the builder adds fall into one batch.
  // The catch below swallows whatever the builder throws, so EndAwakeBatch is reached on both
  // paths.
  world.BeginAwakeBatch();
  GameObject* root = world.CreateGameObject(_name, parent);
  root->_source = shared_from_this();
  // Later steps go through this reference instead of root, because the builder may destroy the
  // object.
  const Ref<GameObject> instance(root);
  bool built = true;
  try {
    if (_builder) _builder(*root);
  } catch (...) {
    Debug::LogException(std::current_exception());
    built = false;
  }
  if (!built) {
    // A half-built tree is never handed out; its behaviours never wake.
    if (GameObject* partial = instance.Get()) world.DestroyImmediate(partial);
    Debug::LogErrorFormat("[Template.Instantiate] building '{}' failed", _name);
  }
  world.EndAwakeBatch();
  // Read only after the batch has ended, so the result reflects what happened while it closed.
  return instance.Get();
}

}  // namespace engine
