// The grid being painted in the authoring scene: its size in tiles, the size of one tile, the
// brush, and the level being edited. While its object is selected, the guide pass draws the
// grid (grey inner lines, a white outline) and then the brush's box.
//
//   auto* creator = root->AddComponent<Map_Creator>(loader);
//   creator->SetBrush(brush);
//   creator->SetMapSize({7, 5});                        // GridSize follows: MapSize × TileScale
//   engine::Selection::Of(world).Select(root);          // show the grid
//   Map_Creator::Settings = ...;                        // the level being edited
#pragma once

#include <string_view>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/guide_pass.h"
#include "game/authoring/map_prefab_loader.h"
#include "game/authoring/tile_brush.h"
#include "game/level/map_settings.h"

namespace Tessellon::Common {

class Map_Creator : public engine::Behaviour, public engine::GuideDrawer {
 public:
  /// The level being edited.
  static inline Map_Settings Settings;

  explicit Map_Creator(Map_PrefabLoader* loader = nullptr) : _loader(loader) {}

  /// The scene's loader; nullptr when none was given or it is gone.
  [[nodiscard]] Map_PrefabLoader* Loader() const { return _loader.Get(); }

  /// Tiles across (x) and down (y); (6, 6) at first. Only the integer part counts lines.
  [[nodiscard]] engine::Vector2 MapSize() const { return _mapSize; }
  /// Also sets GridSize to MapSize × TileScale. A side that is not a number from 1 to
  /// LevelFile::MAX_SIDE is refused with a logged error and changes nothing.
  bool SetMapSize(engine::Vector2 mapSize);
  /// World size of one tile; (1, 1) at first.
  [[nodiscard]] engine::Vector2 TileScale() const { return _tileScale; }
  /// Also sets GridSize to MapSize × TileScale. A scale that is not a positive finite number
  /// is refused with a logged error and changes nothing.
  bool SetTileScale(engine::Vector2 tileScale);
  /// World size of the whole grid (x along world x, y along world z): always MapSize × TileScale.
  [[nodiscard]] engine::Vector2 GridSize() const { return _gridSize; }

  /// The brush drawn with the grid; nullptr when none (or it is gone).
  [[nodiscard]] TileBrush* Brush() const { return _brush.Get(); }
  void SetBrush(TileBrush* brush) { _brush = brush; }

 protected:
  /// Makes sure the world has a guide pass, so the grid shows once the object is selected.
  void Awake() override;
  /// The grid, then the brush's box when there is a brush.
  void OnDrawGuidesSelected(engine::GuideBuffer& guides) override;

 private:
  /// Grey lines between the rows and columns, from the world origin at height 0, then the
  /// white outline box of the whole grid.
  void DrawGrid(engine::GuideBuffer& guides) const;
  bool Refuse(std::string_view method, std::string_view what, engine::Vector2 value) const;

  engine::Ref<Map_PrefabLoader> _loader;
  engine::Vector2 _mapSize{6.0f, 6.0f};
  engine::Vector2 _tileScale{1.0f, 1.0f};
  engine::Vector2 _gridSize{6.0f, 6.0f};
  engine::Ref<TileBrush> _brush;
};

}  // namespace Tessellon::Common
