// Level, cell and references shared by the hero and the enemies.
#include "game/units/unit_base.h"

#include "engine/animation/animator.h"
#include "game/board/board.h"
#include "game/board/cell.h"
#include "game/presentation/level_panel.h"

namespace Tessellon::Common {

// Reads the state that the shared base keeps for a unit: a missing cell yields index zero, while
// the board, panel and animator are looked up through their references on each call.
engine::Vector2 UnitBase::CellIndex() const {
  return _cell != nullptr ? _cell->Index() : engine::VECTOR2_ZERO;
}

Board* UnitBase::GetBoard() const { return _board.Get(); }
LevelPanel* UnitBase::GetLevelPanel() const { return _levelPanel.Get(); }
engine::Animator* UnitBase::GetAnimator() const { return _animator.Get(); }

// The setters replace the stored reference without touching the unit's level or cell.
void UnitBase::SetLevelPanel(LevelPanel* panel) { _levelPanel = panel; }
void UnitBase::SetBoard(Board* board) { _board = board; }
void UnitBase::SetAnimator(engine::Animator* animator) { _animator = animator; }

}  // namespace Tessellon::Common
