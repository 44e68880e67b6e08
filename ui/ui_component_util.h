// Path-based lookup of a view's child widgets, with the library's error messages.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace Corvantis::UIv2 {

/// The class name of T without its namespace, for messages: TypeName<engine::Button>() is
/// "Button". Template arguments are kept as written.
template <class T>
[[nodiscard]] constexpr std::string_view TypeName() {
  std::string_view name = __PRETTY_FUNCTION__;
  constexpr std::string_view KEY = "T = ";
  const std::size_t start = name.find(KEY);
  if (start == std::string_view::npos) return name;
  name.remove_prefix(start + KEY.size());
  const std::size_t end = name.find_first_of(";]");
  if (end != std::string_view::npos) name = name.substr(0, end);
  // Drop the namespace of the outer class (the part before the last "::" outside "<...>").
  int depth = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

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
