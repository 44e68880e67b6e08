// Tile records and the conversion of the authoring tool's settings into a level asset.
#include "game/level/level_info.h"

#include "game/level/map_settings.h"

namespace Tessellon::Common {

// Fills tile records, copies an authoring tool's settings into a level asset and compares levels
// field by field. A tile is set up in two independent steps, place and type here and unit data in
// SetUnitInfo, so reusing a record needs both calls or the old boss flag and level stay. No values
// are checked here.
void CellInfo::Init(engine::Vector2 cellIndex, TileKeyType type, engine::TemplateRef keyPrefab) {
  CellIndex = cellIndex;
  Type = type;
  KeyPrefab = std::move(keyPrefab);
}

void CellInfo::SetUnitInfo(bool isBoss, int level) {
  IsBoss = isBoss;
  Level = level;
}

bool operator==(const CellInfo& a, const CellInfo& b) {
  return a.CellIndex == b.CellIndex && a.Type == b.Type && a.KeyPrefab == b.KeyPrefab &&
         a.Level == b.Level && a.IsBoss == b.IsBoss;
}

// CellCount is copied, not computed from Width and Height, so a mismatch carries over.
// Map_Settings::Deconstruct is the reverse copy; a new field belongs in both.
LevelInfo::LevelInfo(const Map_Settings& settings)
    : Level(settings.Level),
      CellCount(settings.CellCount),
      Height(settings.Height),
      Width(settings.Width),
      LimitCount(settings.LimitCount),
      CamPos(settings.CamPos),
      CamRotation(settings.CamRotation),
      CamPos_Orthogonal(settings.CamPos_Orthogonal),
      CamRotation_Orthogonal(settings.CamRot_Orthogonal),
      CellInfos(settings.CellInfos),
      Mesh_Vecties(settings.Mesh_Vecties),
      Mesh_UV(settings.Mesh_UV),
      Mesh_Triangles(settings.Mesh_Triangles) {}

// The lists must match in length and order, with tiles compared by the operator above.
bool operator==(const LevelInfo& a, const LevelInfo& b) {
  return a.Level == b.Level && a.CellCount == b.CellCount && a.Height == b.Height &&
         a.Width == b.Width && a.LimitCount == b.LimitCount && a.CamPos == b.CamPos &&
         a.CamRotation == b.CamRotation && a.CamPos_Orthogonal == b.CamPos_Orthogonal &&
         a.CamRotation_Orthogonal == b.CamRotation_Orthogonal && a.CellInfos == b.CellInfos &&
         a.Mesh_Vecties == b.Mesh_Vecties && a.Mesh_UV == b.Mesh_UV &&
         a.Mesh_Triangles == b.Mesh_Triangles;
}

}  // namespace Tessellon::Common
