// Child lookups by path or by name, and turning an object about the vertical axis only.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"

namespace Corvantis::Util {

class ComponentExtensions {
 public:
  ComponentExtensions() = delete;

  /// The descendant at `path` ("/"-separated child names); nullptr for a missing argument or
  /// when a step is missing.
  [[nodiscard]] static engine::Transform* GetChildWith(const engine::Component* component,
                                                       std::string_view path);
  [[nodiscard]] static engine::Transform* GetChildWith(const engine::GameObject* gameObject,
                                                       std::string_view path);
  [[nodiscard]] static engine::Transform* GetChildWith(const engine::Transform* transform,
                                                       std::string_view path);

  /// Depth first in child order: a child named exactly `name` is returned, otherwise its own
  /// children are searched before its next sibling; nullptr when nothing matches.
  [[nodiscard]] static engine::Transform* FindRecursive(const engine::Transform* trans,
                                                        std::string_view name);

  /// Component T of the descendant at `path`, or nullptr.
  template <class T, class Start>
  [[nodiscard]] static T* FindComponent(const Start* start, std::string_view path) {
    engine::Transform* found = GetChildWith(start, path);
    return found != nullptr ? found->GetGameObject()->GetComponent<T>() : nullptr;
  }
  /// The scene object of the descendant at `path`, or nullptr.
  [[nodiscard]] static engine::GameObject* FindGameObject(const engine::GameObject* gameObject,
                                                          std::string_view path);
  [[nodiscard]] static engine::GameObject* FindGameObject(const engine::Component* component,
                                                          std::string_view path);

  /// Turns `tf` to face the target about the world y axis only: rotation (0, a, 0) with
  /// a = atan2(dx, dz) in degrees.
  static void LookAt_OnlyYAxis(engine::Transform* tf, const engine::Transform* target);
  static void LookAt_OnlyYAxis(engine::Transform* tf, engine::Vector3 target);
  /// That angle a, in degrees; 0 for a missing transform.
  [[nodiscard]] static float LookAngle_OnlyYAxis(const engine::Transform* tf,
                                                 engine::Vector3 target);
};

}  // namespace Corvantis::Util
