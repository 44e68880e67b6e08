// A run-time board cell: its grid coordinate, the unit placed on it when the level was built
// and whether the hero may enter it. Cells are plain objects recycled through CellPool.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "engine/ref.h"

namespace Tessellon::Common {

class UnitBase;

/// What a run-time cell allows.
enum class CellType : std::int32_t { None = 0, Movable = 1, CantMove = 2 };

class Cell {
 public:
  Cell() = default;

  /// Sets the coordinate (x = row, y = column), the unit (none for empty and wall cells) and
  /// the type.
  void Init(engine::Vector2 index, engine::Ref<UnitBase> unit, CellType type);
  /// Back to a fresh cell: index (0, 0), no unit, type None.
  void Release();

  [[nodiscard]] engine::Vector2 Index() const { return _index; }
  /// The hero or enemy placed here at build time, or nullptr (also once it is destroyed).
  /// Valid within the current call only.
  [[nodiscard]] UnitBase* Unit() const;
  [[nodiscard]] const engine::Ref<UnitBase>& UnitRef() const { return _unit; }
  [[nodiscard]] CellType Type() const { return _type; }

 private:
  engine::Vector2 _index{0.0f, 0.0f};
  engine::Ref<UnitBase> _unit;
  CellType _type = CellType::None;
};

}  // namespace Tessellon::Common
