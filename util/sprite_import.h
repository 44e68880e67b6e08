// A named list of sprites: look one up by name, or sort the list by name, alternating between
// ascending and descending order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/render/sprite.h"

namespace Corvantis::Util {

class SpriteImport : public engine::Behaviour {
 public:
  struct SpriteInfo {
    std::string name;
    float scale_x = 0.0f;
    float scale_y = 0.0f;
  };

  // Scene settings: m_Names[i] names m_Sprites[i].
  std::vector<engine::Sprite> m_Sprites;
  std::vector<std::string> m_Names;
  std::vector<SpriteInfo> m_SpriteInfoList;

  /// The sprite of the first entry of m_Names equal to `name`, or nullptr when there is none
  /// (or no sprite at that position). Valid until the list changes.
  [[nodiscard]] const engine::Sprite* GetSprite(std::string_view name);
  /// Sorts names and sprites together by ordinal comparison of the names, ascending on the
  /// first call and the other way on each call after. A name without a sprite gets an empty
  /// sprite.
  void Sort();
  /// "" before any sort, " ▲" after an ascending sort, " ▼" after a descending one.
  [[nodiscard]] std::string GetSortSymbol() const;

  /// The position the last lookup found, −1 when it found none.
  [[nodiscard]] int LastIndex() const { return _index; }

 private:
  int _index = -1;
  bool _ascending = true;
  std::optional<bool> _ascendingSymbol;
};

}  // namespace Corvantis::Util
