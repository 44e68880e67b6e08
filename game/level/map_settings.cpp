// The authoring tool's settings filled from a level asset.
#include "game/level/map_settings.h"

namespace Tessellon::Common {

void Map_Settings::Deconstruct(const LevelInfo& info) {
  Level = info.Level;
  Height = info.Height;
  Width = info.Width;
  CellCount = info.CellCount;
  LimitCount = info.LimitCount;
  CamPos = info.CamPos;
  CamRotation = info.CamRotation;
  CamPos_Orthogonal = info.CamPos_Orthogonal;
  CamRot_Orthogonal = info.CamRotation_Orthogonal;
  // Copies: the settings never share a list with the asset.
  CellInfos = std::vector<CellInfo>(info.CellInfos);
  Mesh_Vecties = std::vector<engine::Vector3>(info.Mesh_Vecties);
  Mesh_UV = std::vector<engine::Vector2>(info.Mesh_UV);
  Mesh_Triangles = std::vector<int>(info.Mesh_Triangles);
}

}  // namespace Tessellon::Common
