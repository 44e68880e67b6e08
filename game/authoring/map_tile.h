// The marker on every painted tile of the authoring scene: the tile's record, as it goes into
// the level. The editor adds one to each object it paints and reads them back to save.
//
//   auto* tile = painted->AddComponent<Map_Tile>();
//   tile->Init(info);              // a copy of the whole record
//   ... tile->CellInfo.Level = 3;  // edited on the tile
#pragma once

#include "engine/behaviour.h"
#include "game/level/level_info.h"

namespace Tessellon::Common {

class Map_Tile : public engine::Behaviour {
 public:
  /// What this tile holds (index, type, key template, level, boss flag).
  Tessellon::Common::CellInfo CellInfo;

  /// Copies the whole record.
  void Init(const Tessellon::Common::CellInfo& info) { CellInfo = info; }
};

}  // namespace Tessellon::Common
