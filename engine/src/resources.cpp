// The resource cache: mapping resource paths to files, typed loaders and the cache.
#include "engine/resources.h"

#include <climits>
#include <system_error>

#include <unistd.h>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

// Turns resource paths, given without an extension, into files below a root folder and loads them
// through a loader registered for each type. A load looks in the cache by type and path, then
// finds the loader, then tries its extensions in order, and keeps the result if it is not null.
// Templates are registered by hand in a map of their own, which neither unloading nor a new root
// clears. Finding an assets folder on disk is separate and touches no cache state.
std::shared_ptr<TextAsset> LoadText(const std::filesystem::path& file, std::string_view path) {
  std::string error;
  std::optional<std::string> text = ReadWholeFile(file, &error);
  if (!text) {
    Debug::LogErrorFormat("[Resources] '{}' cannot be read: {}", path, error);
    return nullptr;
  }
  return std::make_shared<TextAsset>(TextAsset{file.stem().string(), std::move(*text)});
}

// Invalid JSON is logged and gives null, which the cache does not keep, so a corrected file is
// picked up by the next load.
std::shared_ptr<JsonAsset> LoadJson(const std::filesystem::path& file, std::string_view path) {
  std::string error;
  std::optional<std::string> text = ReadWholeFile(file, &error);
  if (!text) {
    Debug::LogErrorFormat("[Resources] '{}' cannot be read: {}", path, error);
    return nullptr;
  }
  try {
    return std::make_shared<JsonAsset>(JsonAsset{file.stem().string(), nlohmann::json::parse(*text)});
  } catch (const nlohmann::json::exception& e) {
    Debug::LogErrorFormat("[Resources] '{}' is not valid JSON: {}", file.string(), e.what());
    return nullptr;
  }
}

/// A resource path names a file below the assets folder and nothing else.
bool IsSafeResourcePath(std::string_view path) {
  // A leading slash would make the path absolute, and joining it to the root would then discard
  // the root. A zero character would end the name early in system calls.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  // Whole parts are compared, so "a..b" is accepted and "a/../b" is refused.
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

std::size_t ResourceCache::KeyHash::operator()(const Key& key) const noexcept {
  return key.type.hash_code() ^ (std::hash<std::string>{}(key.path) << 1);
}

ResourceCache::ResourceCache(std::filesystem::path root) : _root(std::move(root)) {
  // A .json file can be loaded both as text and as parsed JSON; the two are cached apart because
  // the type is part of the key. For text, a .txt file of the same path comes first.
  RegisterLoader<TextAsset>({".txt", ".json", ".csv", ".bytes", ".xml"}, &LoadText);
  RegisterLoader<JsonAsset>({".json"}, &LoadJson);
}

void ResourceCache::SetRoot(std::filesystem::path root) {
  _root = std::move(root);
  // Keys hold paths relative to the root, so old entries would answer for files of the new one.
  // Assets still held elsewhere stay alive.
  _cache.clear();
}

// Registering a path again replaces its template; a null prototype is ignored.
void ResourceCache::RegisterTemplate(std::shared_ptr<const Template> prototype, std::string path) {
  if (!prototype) return;
  if (path.empty()) path = prototype->Name();
  _templates[std::move(path)] = std::move(prototype);
}

// Templates come from the registered map alone: no file is looked for and an unknown path gives
// null without a log.
template <>
std::shared_ptr<const Template> ResourceCache::Load<Template>(std::string_view path) {
  const auto found = _templates.find(std::string(path));
  return found != _templates.end() ? found->second : nullptr;
}

// A path that breaks the rules is logged, but an unset root or a missing file is not, so callers
// report those if they matter.
std::optional<std::filesystem::path> ResourceCache::Locate(
    std::string_view path, const std::vector<std::string>& extensions) const {
  if (_root.empty()) return std::nullopt;
  if (!IsSafeResourcePath(path)) {
    Debug::LogWarningFormat("[Resources] '{}' is not a resource path", path);
    return std::nullopt;
  }
  for (const std::string& extension : extensions) {
    // The extension is appended as text, so "icon.v2" becomes "icon.v2.png" and keeps its own dot.
    std::filesystem::path candidate = _root / (std::string(path) + extension);
    std::error_code error;
    // With an error code the check does not throw for a file system error; such a candidate counts
    // as missing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::shared_ptr<const void> ResourceCache::LoadErased(std::type_index type, std::string_view path) {
  const Key key{type, std::string(path)};
  if (const auto cached = _cache.find(key); cached != _cache.end()) return cached->second;
  const auto loader = _loaders.find(type);
  if (loader == _loaders.end()) {
    Debug::LogErrorFormat("[Resources] no loader is registered for the type of '{}'", path);
    return nullptr;
  }
  const std::optional<std::filesystem::path> file = Locate(path, loader->second.extensions);
  if (!file) return nullptr;
  std::shared_ptr<const void> asset;
  // An exception from a loader is logged and treated as a failed load, so it does not reach the
  // caller.
  try {
    asset = loader->second.load(*file, path);
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
  if (asset) _cache.emplace(key, asset);
  return asset;
}

// Removes the path for every type it was loaded as. Pointers already handed out keep their assets.
void ResourceCache::Unload(std::string_view path) {
  std::erase_if(_cache, [path](const auto& entry) { return entry.first.path == path; });
}

void ResourceCache::UnloadAll() { _cache.clear(); }

ResourceCache* Resources::Current() {
  World* world = World::Current();
  return world != nullptr ? &world->GetResources() : nullptr;
}

// An explicit folder is final: if it does not exist, the result is empty and the other places are
// not tried. Otherwise "assets" beside the executable comes before the installed folder. With the
// executable in /opt/app/bin, an installed path of ../share/app gives /opt/app/share/app.
std::filesystem::path FindAssetsFolder(const std::optional<std::filesystem::path>& explicitOverride,
                                       const std::filesystem::path& installedRelative,
                                       const std::filesystem::path& executableFolder) {
  std::error_code error;
  if (explicitOverride) {
    if (std::filesystem::is_directory(*explicitOverride, error)) return *explicitOverride;
    Debug::LogErrorFormat("[Resources] the assets folder '{}' does not exist",
                          explicitOverride->string());
    return {};
  }
  if (executableFolder.empty()) return {};
  for (const std::filesystem::path& candidate :
       {executableFolder / "assets", (executableFolder / installedRelative).lexically_normal()}) {
    if (std::filesystem::is_directory(candidate, error)) return candidate;
  }
  return {};
}

std::filesystem::path FindAssetsFolder(const std::optional<std::filesystem::path>& explicitOverride,
                                       const std::filesystem::path& installedRelative) {
  std::filesystem::path executableFolder;
  char buffer[PATH_MAX];
  // readlink does not end the text with a zero, so the returned length is used. If it fails, the
  // executable folder stays empty and just an explicit folder can be found.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) {
    executableFolder =
        std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length))).parent_path();
  }
  return FindAssetsFolder(explicitOverride, installedRelative, executableFolder);
}

}  // namespace engine
