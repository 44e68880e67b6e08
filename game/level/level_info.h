// A level as authored: board size, one tile record per cell in row-major order, the swipe
// allowance, two camera poses and a carried mesh. Loaded from level files (level_file.h) and
// read, never written, by the board.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/template.h"

namespace Tessellon::Common {

class Map_Settings;

/// What an authored tile holds. Values outside 0-3 are kept as they are and read as an empty
/// cell that the hero crosses but never stops on.
enum class TileKeyType : std::int32_t { None = 0, Player = 1, Enemy = 2, Wall = 3 };

/// One authored tile.
struct CellInfo {
  /// (row, column) as recorded by the authoring tool; the board takes a tile's place from its
  /// position in the list instead.
  engine::Vector2 CellIndex{0.0f, 0.0f};
  TileKeyType Type = TileKeyType::None;
  /// Enemy tiles: the sword-mode template naming the enemy kind (mapped per mode by the
  /// template swapper). Empty for other tiles, whatever their file names.
  engine::TemplateRef KeyPrefab;
  /// Enemy tiles: the enemy's level (a boss needs and grants it; an ordinary enemy grants 1).
  int Level = 0;
  /// Enemy tiles: the enemy is a boss.
  bool IsBoss = false;

  /// Sets index, type and template; leaves Level and IsBoss.
  void Init(engine::Vector2 cellIndex, TileKeyType type, engine::TemplateRef keyPrefab);
  /// Sets IsBoss and Level.
  void SetUnitInfo(bool isBoss, int level);

  /// Field-wise equality; templates compare by identity, vectors exactly.
  friend bool operator==(const CellInfo& a, const CellInfo& b);
};

/// The level asset. Valid assets have CellCount = Width × Height = CellInfos.size(), Width and
/// Height at least 1, exactly one Player tile, a known template on every Enemy tile and every
/// Level from 0 to LevelFile::MAX_LEVEL; entry i is the tile at row i / Width, column i % Width
/// (row 0 at the bottom, column 0 at the left).
class LevelInfo {
 public:
  LevelInfo() = default;
  /// The authoring tool's settings turned into an asset; shares no list with them.
  explicit LevelInfo(const Map_Settings& settings);

  int Level = 0;
  int CellCount = 0;
  int Height = 0;
  int Width = 0;
  int LimitCount = 0;
  engine::Vector3 CamPos{0.0f};
  /// Euler degrees.
  engine::Vector3 CamRotation{0.0f};
  engine::Vector3 CamPos_Orthogonal{0.0f};
  /// Euler degrees.
  engine::Vector3 CamRotation_Orthogonal{0.0f};
  std::vector<CellInfo> CellInfos;
  std::vector<engine::Vector3> Mesh_Vecties;
  std::vector<engine::Vector2> Mesh_UV;
  std::vector<int> Mesh_Triangles;

  friend bool operator==(const LevelInfo& a, const LevelInfo& b);
};

}  // namespace Tessellon::Common
