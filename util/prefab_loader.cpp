// PrefabLoader: path formats and the library's messages.
#include "util/prefab_loader.h"

#include "engine/log.h"

namespace Corvantis::Util {

PrefabLoader& PrefabLoader::Instance() {
  static PrefabLoader instance;
  return instance;
}

void PrefabLoader::AddResourcePathes(std::span<const std::type_index> types,
                                     std::span<const std::string> pathFormats) {
  // Checked before anything is stored, so a refused call leaves earlier formats as they were. The
  // equal lengths let one index walk both spans below.
  if (types.empty() || pathFormats.empty() || types.size() != pathFormats.size()) {
    engine::Debug::LogError("[PrefabLoader.AddResourcePathes] 매개변수가 정상적이지 않습니다.");
    return;
  }
  // A type listed twice keeps its last format.
  for (std::size_t i = 0; i < types.size(); ++i) _resourcePathSet[types[i]] = pathFormats[i];
}

const std::string* PrefabLoader::PathFor(std::type_index type, int id, std::string_view typeName) {
  const auto format = _resourcePathSet.find(type);
  if (format == _resourcePathSet.end()) {
    engine::Debug::LogError(
        std::string(
            "[PrefabLoader.GetPrefab] pathFormat 이 지정되지 않은 리소스를 로드하려 합니다. type: ")
            .append(typeName));
    return nullptr;
  }
  static constexpr std::string_view PLACEHOLDER = "{0}";
  const std::string number = std::to_string(id);
  // Works on a copy so the stored format keeps its placeholder. The caller gets a pointer into
  // this member, so the text holds only until the next PathFor call overwrites it.
  _path = format->second;
  // Replaces every placeholder, resuming after the digits just written: "Enemies/Enemy_{0}" with
  // id 12 becomes "Enemies/Enemy_12". A format without one gives the same path for every id.
  for (std::size_t at = _path.find(PLACEHOLDER); at != std::string::npos;
       at = _path.find(PLACEHOLDER, at + number.size())) {
    _path.replace(at, PLACEHOLDER.size(), number);
  }
  return &_path;
}

void PrefabLoader::LogLoadFailure(std::string_view typeName, const std::string& path) {
  engine::Debug::LogError(std::string("[PrefabLoader.GetPrefab] 프리팹 로드에 실패했습니다. type: ")
                              .append(typeName)
                              .append(",  path: ")
                              .append(path));
}

}  // namespace Corvantis::Util
