// Cloning templates with a placement under a parent, loading and cloning in one call, safe
// destruction and changing the layer of a whole tree.
#pragma once

#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "engine/template.h"
#include "engine/world.h"
#include "util/prefab_loader.h"
#include "engine/type_name.h"

namespace Corvantis::Util {

class ObjectUtil {
 public:
  ObjectUtil() = delete;

  /// A clone of `prefab`, attached to `parent` (when given) keeping its world placement, then
  /// given the local position, scale and rotation. nullptr, with an error, for a missing
  /// template or a failed clone.
  static engine::GameObject* Instantiate(const engine::TemplateRef& prefab, engine::Transform* parent,
                                         engine::Vector3 pos = engine::VECTOR3_ZERO,
                                         engine::Vector3 scale = engine::VECTOR3_ONE,
                                         engine::Quaternion rot = engine::Euler(0.0f, 0.0f, 0.0f));

  /// The same, returning the clone's component T. A clone without a T logs an error and stays
  /// in the scene; the result is then nullptr.
  template <class T>
  static T* Instantiate(const engine::TemplateRef& prefab, engine::Transform* parent,
                        engine::Vector3 pos = engine::VECTOR3_ZERO,
                        engine::Vector3 scale = engine::VECTOR3_ONE,
                        engine::Quaternion rot = engine::Euler(0.0f, 0.0f, 0.0f)) {
    if (prefab == nullptr) {
      engine::Debug::LogError("[ObjectUtil.Instantiate] 프리팹을 찾을 수 없습니다.");
      return nullptr;
    }
    engine::GameObject* clone = Clone(*prefab, parent, pos, scale, rot);
    if (clone == nullptr) {
      LogTyped("[ObjectUtil.Instantiate] 오브젝트 생성에 실패했습니다. type: ", engine::TypeName<T>());
      return nullptr;
    }
    T* component = clone->GetComponent<T>();
    if (component == nullptr) {
      LogTyped("[ObjectUtil.Instantiate] 해당 컴포넌트를 찾을 수 없습니다. type: ", engine::TypeName<T>());
    }
    return component;
  }

  /// Loads the template at resource `path` and clones it; none (no message) when nothing is
  /// there.
  template <class T>
  static T* LoadAndInstantiate(std::string_view path, engine::Transform* parent,
                               engine::Vector3 pos = engine::VECTOR3_ZERO,
                               engine::Vector3 scale = engine::VECTOR3_ONE,
                               engine::Quaternion rot = engine::Euler(0.0f, 0.0f, 0.0f)) {
    engine::TemplateRef prefab = engine::Resources::Load<engine::Template>(path);
    if (prefab == nullptr) return nullptr;
    return Instantiate<T>(prefab, parent, pos, scale, rot);
  }

  /// Takes the template of T with id `key` from the PrefabLoader and clones it.
  template <class T>
  static T* LoadAndInstantiate(int key, engine::Transform* parent,
                               engine::Vector3 pos = engine::VECTOR3_ZERO,
                               engine::Vector3 scale = engine::VECTOR3_ONE,
                               engine::Quaternion rot = engine::Euler(0.0f, 0.0f, 0.0f)) {
    engine::TemplateRef prefab = PrefabLoader::Instance().GetPrefab<T>(key);
    if (prefab == nullptr) return nullptr;
    return Instantiate<T>(prefab, parent, pos, scale, rot);
  }

  /// Destroys the component's scene object at the end of the frame, if both still exist.
  template <class T>
  static void SafeDestroy(T* t) {
    if (t == nullptr) return;
    engine::GameObject* gameObject = nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      gameObject = t;
    } else {
      gameObject = t->GetGameObject();
    }
    if (gameObject != nullptr) gameObject->GetWorld().Destroy(gameObject);
  }

  /// Sets the layer of `go` and of every object below it, depth first.
  static void ChangeLayerWithAllChilds(engine::GameObject* go, int layer);

 private:
  static engine::GameObject* Clone(const engine::Template& prefab, engine::Transform* parent,
                                   engine::Vector3 pos, engine::Vector3 scale,
                                   engine::Quaternion rot);
  static void LogTyped(std::string_view message, std::string_view typeName);
};

}  // namespace Corvantis::Util
