// Path-based lookup of a view's child widgets, with the library's error messages.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/type_name.h"

namespace Corvantis::UIv2 {

using engine::TypeName;

/// Finds children of a view by path ("Panel/Button", names separated by '/', relative to self).
class UIComponentUtil {
 public:
  UIComponentUtil() = delete;

  /// The descendant of `self` at `path`, or nullptr when there is none. A null `self` logs an
  /// error and returns nullptr.
  [[nodiscard]] static engine::Transform* FindChild(engine::Transform* self, std::string_view path);

  /// The T on the child of `self` at `path`. A missing child (or a null `self`) logs an error
  /// naming T and the path; a child without a T returns nullptr silently.
  template <class T>
  [[nodiscard]] static T* FindComponent(engine::Transform* self, std::string_view path) {
    engine::Transform* child = FindChild(self, path);
    if (child == nullptr) {
      LogComponentNotFound(TypeName<T>(), path);
      return nullptr;
    }
    return child->GetComponent<T>();
  }
  template <class T>
  [[nodiscard]] static T* FindComponent(engine::Component* self, std::string_view path) {
    if (self == nullptr) {
      LogComponentNotFound(TypeName<T>(), path);
      return nullptr;
    }
    return FindComponent<T>(self->GetTransform(), path);
  }
  template <class T>
  [[nodiscard]] static T* FindComponent(engine::GameObject* self, std::string_view path) {
    if (self == nullptr) {
      LogComponentNotFound(TypeName<T>(), path);
      return nullptr;
    }
    return FindComponent<T>(self->GetTransform(), path);
  }

 private:
  static void LogComponentNotFound(std::string_view typeName, std::string_view path);
};

}  // namespace Corvantis::UIv2
