// The authoring tool's editable mirror of a level asset, and its conversion from an asset.
#pragma once

#include <vector>

#include "engine/math.h"
#include "game/level/level_info.h"

namespace Tessellon::Common {

class Map_Settings {
 public:
  int Level = 0;
  int Height = 0;
  int Width = 0;
  int CellCount = 0;
  int LimitCount = 0;
  engine::Vector3 CamPos{0.0f};
  engine::Vector3 CamRotation{0.0f};
  engine::Vector3 CamPos_Orthogonal{0.0f};
  /// Corresponds to the asset's CamRotation_Orthogonal.
  engine::Vector3 CamRot_Orthogonal{0.0f};
  std::vector<CellInfo> CellInfos;
  std::vector<engine::Vector3> Mesh_Vecties;
  std::vector<engine::Vector2> Mesh_UV;
  std::vector<int> Mesh_Triangles;

  /// Copies every field of `info` into these settings, in new lists.
  void Deconstruct(const LevelInfo& info);
};

}  // namespace Tessellon::Common
