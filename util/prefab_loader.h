// A cache of templates and other resources loaded by type and numeric id: each type has a path
// format with a {0} placeholder for the id, and each (type, id) is loaded once.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/component.h"
#include "engine/resources.h"
#include "engine/template.h"
#include "engine/type_name.h"

namespace Corvantis::Util {

class PrefabLoader {
 public:
  /// What GetPrefab<T> hands out: for a component type, the template whose instances carry a
  /// T (instantiate it and take the component); for any other resource type, the asset.
  template <class T>
  using Asset = std::conditional_t<std::is_base_of_v<engine::Component, T>, engine::TemplateRef,
                                   std::shared_ptr<const T>>;

  /// The single loader, made on first use. Main thread only.
  [[nodiscard]] static PrefabLoader& Instance();

  /// Path format per type, "{0}" standing for the id ("Enemies/Enemy_{0}").
  std::unordered_map<std::type_index, std::string> _resourcePathSet;

  /// Stores pathFormats[i] for types[i], replacing earlier formats. Missing or empty lists,
  /// or lists of different lengths, store nothing and log
  /// "[PrefabLoader.AddResourcePathes] 매개변수가 정상적이지 않습니다.".
  void AddResourcePathes(std::span<const std::type_index> types,
                         std::span<const std::string> pathFormats);

  /// The template or asset of type T with this id: from the cache, or loaded from T's path
  /// format and cached. A failed load logs an error, returns none and caches nothing, so the
  /// next call tries again; a loaded id is not reloaded until ClearAllPrefabs<T>.
  template <class T>
  [[nodiscard]] Asset<T> GetPrefab(int id) {
    const std::type_index type(typeid(T));
    auto& ids = _resourceSetSet[type];
    if (const auto found = ids.find(id); found != ids.end()) {
      return std::static_pointer_cast<typename Asset<T>::element_type>(found->second);
    }
    const std::string* path = PathFor(type, id, engine::TypeName<T>());
    if (path == nullptr) return nullptr;
    Asset<T> loaded;
    if constexpr (std::is_base_of_v<engine::Component, T>) {
      loaded = engine::Resources::Load<engine::Template>(*path);
    } else {
      loaded = engine::Resources::Load<T>(*path);
    }
    if (loaded == nullptr) {
      LogLoadFailure(engine::TypeName<T>(), *path);
      return nullptr;
    }
    ids[id] = loaded;
    return loaded;
  }

  /// Forgets every cached id of type T.
  template <class T>
  void ClearAllPrefabs() {
    if (const auto found = _resourceSetSet.find(std::type_index(typeid(T)));
        found != _resourceSetSet.end()) {
      found->second.clear();
    }
  }

 private:
  /// The formatted path of `id` for `type` (kept in _path), or nullptr after logging that the
  /// type has no format.
  const std::string* PathFor(std::type_index type, int id, std::string_view typeName);
  static void LogLoadFailure(std::string_view typeName, const std::string& path);

  std::unordered_map<std::type_index, std::unordered_map<int, std::shared_ptr<const void>>>
      _resourceSetSet;
  std::string _path;
};

}  // namespace Corvantis::Util
