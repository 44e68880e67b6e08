// ComponentExtensions: path and name lookups, turning about y.
#include "util/component_extensions.h"

#include <cmath>

namespace Corvantis::Util {

// Resolves scene objects by path or name and turns transforms about the vertical axis. The
// component and scene-object lookups pass down to the transform overload, the one place that calls
// Find, and a null start gives null at each step, so callers need to test only the result. The
// turning methods likewise end in one angle calculation, which reads positions and changes
// nothing.
engine::Transform* ComponentExtensions::GetChildWith(const engine::Component* component,
                                                     std::string_view path) {
  return component != nullptr ? GetChildWith(component->GetTransform(), path) : nullptr;
}

engine::Transform* ComponentExtensions::GetChildWith(const engine::GameObject* gameObject,
                                                     std::string_view path) {
  return gameObject != nullptr ? GetChildWith(gameObject->GetTransform(), path) : nullptr;
}

engine::Transform* ComponentExtensions::GetChildWith(const engine::Transform* transform,
                                                     std::string_view path) {
  return transform != nullptr ? transform->Find(path) : nullptr;
}

// The starting transform itself is not compared, only what lies below it. With children A and X,
// where A also has a child X, the X under A is returned because A's subtree is finished first.
engine::Transform* ComponentExtensions::FindRecursive(const engine::Transform* trans,
                                                      std::string_view name) {
  if (trans == nullptr) return nullptr;
  for (std::size_t i = 0; i < trans->ChildCount(); ++i) {
    engine::Transform* child = trans->GetChild(i);
    if (child->GetGameObject()->Name() == name) return child;
    if (engine::Transform* found = FindRecursive(child, name)) return found;
  }
  return nullptr;
}

engine::GameObject* ComponentExtensions::FindGameObject(const engine::GameObject* gameObject,
                                                        std::string_view path) {
  engine::Transform* found = GetChildWith(gameObject, path);
  return found != nullptr ? found->GetGameObject() : nullptr;
}

engine::GameObject* ComponentExtensions::FindGameObject(const engine::Component* component,
                                                        std::string_view path) {
  engine::Transform* found = GetChildWith(component, path);
  return found != nullptr ? found->GetGameObject() : nullptr;
}

void ComponentExtensions::LookAt_OnlyYAxis(engine::Transform* tf, const engine::Transform* target) {
  if (tf == nullptr || target == nullptr) return;
  LookAt_OnlyYAxis(tf, target->Position());
}

void ComponentExtensions::LookAt_OnlyYAxis(engine::Transform* tf, engine::Vector3 target) {
  if (tf == nullptr) return;
  // The rotation is rebuilt from the yaw alone, so any pitch or roll the transform had becomes 0.
  tf->SetRotation(engine::Euler(engine::Vector3(0.0f, LookAngle_OnlyYAxis(tf, target), 0.0f)));
}

float ComponentExtensions::LookAngle_OnlyYAxis(const engine::Transform* tf,
                                               engine::Vector3 target) {
  if (tf == nullptr) return 0.0f;
  const engine::Vector3 from = tf->Position();
  // Passing x before z makes 0 point along +z: a target at +x gives 90, one at -x gives -90.
  // Height is ignored, and a target straight above or below gives atan2(0, 0), which is 0.
  return std::atan2(target.x - from.x, target.z - from.z) * 57.29578f;
}

}  // namespace Corvantis::Util
