// Run-time board cells.
#include "game/board/cell.h"

#include "game/units/unit_base.h"

namespace Tessellon::Common {

// Fills a cell for one level and resets it for reuse; an unknown tile type in Init_Cell relies on
// that reset to None.
void Cell::Init(engine::Vector2 index, engine::Ref<UnitBase> unit, CellType type) {
  _index = index;
  _unit = unit;
  _type = type;
}

void Cell::Release() {
  _index = engine::Vector2(0.0f, 0.0f);
  _unit.Reset();
  _type = CellType::None;
}

UnitBase* Cell::Unit() const { return _unit.Get(); }

}  // namespace Tessellon::Common
