// SpriteImport: lookups and the alternating sort.
#include "util/sprite_import.h"

#include <algorithm>
#include <functional>

namespace Corvantis::Util {

// Keeps names and sprites as two parallel lists, matched by position. A lookup scans the names
// from the front and records the position found, even when m_Sprites is too short to hold it.
// Sorting orders a copy of the names, then uses that lookup to fetch their sprites.
const engine::Sprite* SpriteImport::GetSprite(std::string_view name) {
  const auto found = std::find(m_Names.begin(), m_Names.end(), name);
  _index = found != m_Names.end() ? static_cast<int>(found - m_Names.begin()) : -1;
  if (_index < 0 || _index >= static_cast<int>(m_Sprites.size())) return nullptr;
  return &m_Sprites[static_cast<std::size_t>(_index)];
}

void SpriteImport::Sort() {
  std::vector<std::string> names = m_Names;
  if (_ascending) {
    std::stable_sort(names.begin(), names.end());
  } else {
    std::stable_sort(names.begin(), names.end(), std::greater<>());
  }
  _ascendingSymbol = _ascending;
  _ascending = !_ascending;
  std::vector<engine::Sprite> sprites;
  sprites.reserve(names.size());
  // GetSprite still searches the unsorted lists here, so both members are replaced only after the
  // loop.
  for (const std::string& name : names) {
    const engine::Sprite* sprite = GetSprite(name);
    sprites.push_back(sprite != nullptr ? *sprite : engine::Sprite{});
  }
  m_Sprites = std::move(sprites);
  m_Names = std::move(names);
}

std::string SpriteImport::GetSortSymbol() const {
  if (!_ascendingSymbol.has_value()) return "";
  return *_ascendingSymbol ? " ▲" : " ▼";
}

}  // namespace Corvantis::Util
