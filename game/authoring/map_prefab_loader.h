// The authoring scene's fixtures: the parents painted tiles go under, the two cameras whose
// poses become the level's, the palettes of templates to paint with, and clearing the board.
//
//   loader->walls / loader->enemys / loader->Player   // palettes (AuthoringPalettes fills them)
//   tile->GetTransform()->SetParent(loader->EnemyParent.Get());
//   loader->ClearTiles();                             // every painted tile gone, nothing else
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/render/camera.h"
#include "engine/template.h"
#include "engine/transform.h"

namespace Tessellon::Common {

class Map_PrefabLoader : public engine::Behaviour {
 public:
  /// Where painted walls, enemies and the other tiles (hero, floor) are placed.
  engine::Ref<engine::Transform> WallParent;
  engine::Ref<engine::Transform> EnemyParent;
  engine::Ref<engine::Transform> OthersParent;
  /// The normal (perspective) pose: the level's CamPos and CamRotation.
  engine::Ref<engine::Camera> Camera;
  /// The top-down pose: the level's CamPos_Orthogonal and CamRotation_Orthogonal.
  engine::Ref<engine::Camera> Camera_Orthogonal;
  /// Templates offered for painting.
  std::vector<engine::TemplateRef> walls;
  std::vector<engine::TemplateRef> enemys;
  /// The hero's template.
  engine::TemplateRef Player;

  /// Destroys at once the object of every Map_Tile on an active object under WallParent,
  /// then EnemyParent, then OthersParent (a parent itself included). Objects without a
  /// Map_Tile stay, unless they sit inside a tile. A tile inside another tile goes with it.
  void ClearTiles();
};

}  // namespace Tessellon::Common
