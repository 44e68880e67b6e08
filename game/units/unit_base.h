// The common base of everything that stands on a board cell and has a level: the hero and the
// enemies. Holds the level, the cell, the owning board, the animator and the level panel.
#pragma once

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {
class Animator;
}

namespace Tessellon::Common {

class Board;
class Cell;
class LevelPanel;

/// A unit on the board. Units compare by level.
class UnitBase : public engine::Behaviour {
 public:
  /// The unit's level; -1 until the unit is initialised.
  [[nodiscard]] int Level() const { return _level; }
  /// The index of the cell the unit stands on (x the row, y the column); zero without a cell.
  [[nodiscard]] engine::Vector2 CellIndex() const;
  /// The board that owns the unit, or nullptr.
  [[nodiscard]] Board* GetBoard() const;
  /// The unit's floating level label, or nullptr.
  [[nodiscard]] LevelPanel* GetLevelPanel() const;
  /// The unit's model animator, or nullptr.
  [[nodiscard]] engine::Animator* GetAnimator() const;

  // Template and scene wiring.
  void SetLevelPanel(LevelPanel* panel);
  void SetBoard(Board* board);
  void SetAnimator(engine::Animator* animator);

  friend bool operator<(const UnitBase& lhs, const UnitBase& rhs) { return lhs._level < rhs._level; }
  friend bool operator>(const UnitBase& lhs, const UnitBase& rhs) { return lhs._level > rhs._level; }

 protected:
  UnitBase() = default;

  engine::Ref<LevelPanel> _levelPanel;
  engine::Ref<Board> _board;
  engine::Ref<engine::Animator> _animator;
  int _level = -1;
  /// Owned by the cell pool, which never frees cells while the process runs.
  Cell* _cell = nullptr;
};

}  // namespace Tessellon::Common
