// Game objects, components and behaviours: the small parts of the object model that are not
// lifecycle bookkeeping (that lives in world.cpp).
#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : _world(&world), _name(std::move(name)) {}

GameObject::~GameObject() {
  // Components go last first, the Transform at index 0 last of all.
  while (!_components.empty()) _components.pop_back();
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  _world->RefreshActiveState(*this);
}

bool GameObject::Attach(std::unique_ptr<Component> component, FrameCallbackMask overrides) {
  if (_freeing) {
    // Its teardown has already walked the components; one added now would be freed with the
    // object without ever being torn down, leaving the world's lists pointing at it.
    Debug::LogErrorFormat("[GameObject.AddComponent] '{}' is being destroyed; nothing is added",
                          _name);
    return false;
  }
  component->_gameObject = this;
  component->_destroyPending = _destroyPending;
  Component* raw = component.get();
  _components.push_back(std::move(component));
  _transform->NoteStructureChanged();
  if (auto* behaviour = dynamic_cast<Behaviour*>(raw)) {
    raw->_isBehaviour = true;
    _world->RegisterBehaviour(*behaviour, overrides);
  }
  return true;
}

Component::~Component() = default;

Transform* Component::GetTransform() const { return _gameObject->GetTransform(); }

void Component::NoteChanged() const {
  if (_gameObject != nullptr) _gameObject->GetTransform()->NoteChanged();
}

World& Component::GetWorld() const { return _gameObject->GetWorld(); }

bool Component::IsPendingDestroy() const {
  return _destroyPending || _gameObject->IsPendingDestroy();
}

void Behaviour::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  GetWorld().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
  return _enabled && GetGameObject()->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  GameObject* object = GetGameObject();
  if (_released) {
    // Its routines have been stopped for good; one started now would outlive it.
    Debug::LogErrorFormat("Coroutine couldn't be started because its behaviour on '{}' is destroyed!",
                          object->Name());
    return {};
  }
  if (!object->ActiveInHierarchy()) {
    Debug::LogErrorFormat("Coroutine couldn't be started because the game object '{}' is inactive!",
                          object->Name());
    return {};
  }
  return GetWorld().GetRoutines().Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
  RoutineScheduler& routines = GetWorld().GetRoutines();
  if (routines.Owner(handle) == this) routines.Stop(handle);
}

void Behaviour::StopAllCoroutines() { GetWorld().GetRoutines().StopAll(*this); }

bool Behaviour::IsRoutineRunning(RoutineHandle handle) const {
  const RoutineStatus status = GetWorld().GetRoutines().Status(handle);
  return status == RoutineStatus::Running || status == RoutineStatus::Waiting;
}

}  // namespace engine
