// Loading assets by resource path: a path below the assets folder without its extension
// ("LevelInfos/Level3", "Corvantis/BuildSetting"). Each asset type has a loader with the
// extensions it reads; loaded assets are cached and shared. A missing path gives none, a
// malformed file gives none with an error naming it, and neither ever crashes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/template.h"

namespace engine {

/// Raw text of a file (.txt, .json, .csv, .bytes).
struct TextAsset {
  std::string name;
  std::string text;
};

/// A parsed JSON document (.json): data assets and settings.
struct JsonAsset {
  std::string name;
  nlohmann::json data;
};

class ResourceCache {
 public:
  /// Reads the file found for a resource; returns none (after logging why) when it is not a
  /// valid asset of the type.
  template <class T>
  using Loader =
      std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string_view path)>;

  explicit ResourceCache(std::filesystem::path root = {});

  [[nodiscard]] const std::filesystem::path& Root() const { return _root; }
  /// Changes the assets folder and forgets everything loaded from the old one.
  void SetRoot(std::filesystem::path root);

  /// Registers (or replaces) how assets of type T are read. TextAsset and JsonAsset are built in.
  template <class T>
  void RegisterLoader(std::vector<std::string> extensions, Loader<T> loader) {
    _loaders[std::type_index(typeid(T))] = LoaderEntry{
        std::move(extensions),
        [loader = std::move(loader)](const std::filesystem::path& file, std::string_view path)
            -> std::shared_ptr<const void> { return loader(file, path); }};
  }

  /// Makes a template loadable by `path` (its name when empty) as Load<Template>(path).
  void RegisterTemplate(std::shared_ptr<const Template> prototype, std::string path = {});

  /// The cached or freshly loaded asset, or none.
  template <class T>
  [[nodiscard]] std::shared_ptr<const T> Load(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadErased(std::type_index(typeid(T)), path));
  }

  /// The file a resource path maps to for the given extensions, if one exists. Paths that are
  /// absolute or climb out of the assets folder ("..") map to nothing.
  [[nodiscard]] std::optional<std::filesystem::path> Locate(
      std::string_view path, const std::vector<std::string>& extensions) const;

  void Unload(std::string_view path);
  void UnloadAll();
  [[nodiscard]] std::size_t CachedCount() const { return _cache.size(); }

 private:
  struct LoaderEntry {
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<const void>(const std::filesystem::path&, std::string_view)> load;
  };
  struct Key {
    std::type_index type;
    std::string path;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  std::shared_ptr<const void> LoadErased(std::type_index type, std::string_view path);

  std::filesystem::path _root;
  std::unordered_map<std::type_index, LoaderEntry> _loaders;
  std::unordered_map<Key, std::shared_ptr<const void>, KeyHash> _cache;
  std::unordered_map<std::string, std::shared_ptr<const Template>> _templates;
};

/// Static access to the current world's resources. Without a current world: none.
class Resources {
 public:
  template <class T>
  [[nodiscard]] static std::shared_ptr<const T> Load(std::string_view path) {
    ResourceCache* cache = Current();
    return cache != nullptr ? cache->Load<T>(path) : nullptr;
  }
  [[nodiscard]] static ResourceCache* Current();
};

template <>
std::shared_ptr<const Template> ResourceCache::Load<Template>(std::string_view path);

/// The assets folder for an executable, the first that is a folder of: the explicit override
/// (`--assets-dir`; when given, nothing else is tried), `assets` next to the executable (the
/// build tree stages it there), then `installedRelative` resolved against the executable's folder
/// (an installed program, e.g. "../share/tessellon"). Empty when none is a folder.
[[nodiscard]] std::filesystem::path FindAssetsFolder(
    const std::optional<std::filesystem::path>& explicitOverride,
    const std::filesystem::path& installedRelative);

/// The same search for an executable in `executableFolder` (the running one's folder comes from
/// /proc/self/exe, so a symbolic link to the executable finds the files of the real one).
[[nodiscard]] std::filesystem::path FindAssetsFolder(
    const std::optional<std::filesystem::path>& explicitOverride,
    const std::filesystem::path& installedRelative, const std::filesystem::path& executableFolder);

}  // namespace engine
