// Board: grid-to-world geometry, read access and scene wiring.
#include "game/board/board.h"

#include <cstddef>
#include <cstdint>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/board/cell.h"
#include "game/board/cell_pool.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_unit.h"
#include "game/game_manager.h"
#include "game/presentation/main_ui.h"
#include "game/board/move_manager.h"
#include "game/units/player_unit.h"
#include "game/board/walls.h"

namespace Tessellon::Common {

// Converts between cells, list indices and world points, and reports where play stands. Scene
// objects are held as references that may be empty or gone, so the methods that work through one
// fetch the pointer at that moment and test it. Cells are plain pointers in the order of the
// level's tile records, which lets LivePosition pair the two by index.
bool Board::isInitEvent = false;

PlayerUnit* Board::Player() const { return _player.Get(); }

Common::AcadeIdleBlock* Board::AcadeIdleBlock() const {
  const Walls* walls = _wallMaker.Get();
  return walls != nullptr ? walls->AcadeIdleBlock() : nullptr;
}

GameMode Board::CurrentMode() { return GameManager::CurrentMode(); }

void Board::SetGameState(GameState state) {
  if (GameManager* manager = GameManager::Instance(); manager != nullptr) manager->SetState(state);
}

int Board::ListIndex(engine::Vector2 cellPos) const { return ListIndex(cellPos, _boardWidth); }

int Board::ListIndex(engine::Vector2 cellPos, int boardWidth) {
  // 32-bit float math truncated toward zero, as the grid has always been addressed.
  const float index = cellPos.y + cellPos.x * static_cast<float>(boardWidth);
  // At width 6, cell (2, 3) gives 3 + 2 × 6 = 15. Nothing checks the range: column 6 of row 0
  // gives 6, the first cell of row 1.
  return static_cast<int>(index);
}

engine::Vector2 Board::CellIndex(int listIndex) const { return CellIndex(listIndex, _boardWidth); }

engine::Vector2 Board::CellIndex(int listIndex, int boardWidth) {
  // Guards the division below against a zero width.
  if (boardWidth < 1) return engine::Vector2{0.0f, 0.0f};
  // Index 15 at width 6 gives row 2, then column 15 - 12 = 3.
  const int row = listIndex / boardWidth;
  const int col = listIndex - boardWidth * row;
  return engine::Vector2{static_cast<float>(row), static_cast<float>(col)};
}

engine::Vector3 Board::BoardToWorldPos(engine::Vector2 cellPos) {
  // The axes swap here: the column becomes x and the row becomes z. Cell (2, 3) has its centre at
  // (3.5, 0, 2.5).
  return engine::Vector3{cellPos.y + 0.5f * CELL_WIDTH, 0.0f, cellPos.x + 0.5f * CELL_HEIGHT};
}

engine::Vector3 Board::BoardToWorldPos(int row, int col) {
  return BoardToWorldPos(engine::Vector2{static_cast<float>(row), static_cast<float>(col)});
}

void Board::RefreshBossEnemyPanel() {
  const PlayerUnit* player = _player.Get();
  if (player == nullptr) return;
  // Read once, so the panels are all judged against the same level.
  const int expected = player->ExpectedLevel();
  for (const engine::Ref<EnemyUnit>& pawn : _enemyPawns) {
    if (EnemyUnit* enemy = pawn.Get(); enemy != nullptr) enemy->RefreshPanelColor(expected);
  }
}

LevelSolver::Position Board::LivePosition() const {
  LevelSolver::Position position;
  position.cell = ListIndex(_curCellIndex);
  const PlayerUnit* player = _player.Get();
  position.level = player != nullptr ? player->ExpectedLevel() : 1;
  std::size_t enemy = 0;
  for (std::size_t i = 0; i < _levelInfo.CellInfos.size(); ++i) {
    if (_levelInfo.CellInfos[i].Type != TileKeyType::Enemy) continue;
    // There may be fewer cells than tile records, so the index is checked first.
    const EnemyUnit* unit = i < _cells.size() ? EnemyOnCell(_cells[i]) : nullptr;
    if (unit != nullptr && unit->IsCount()) {
      // Grows only when a claimed enemy needs the word, so the list stays empty while none is
      // claimed, and skipped words are filled with zeros.
      if (position.defeated.size() <= enemy / 64) position.defeated.resize(enemy / 64 + 1, 0);
      // Enemy 70 is bit 6 of word 1.
      position.defeated[enemy / 64] |= std::uint64_t{1} << (enemy % 64);
    }
    // Counts each enemy tile, claimed or not and even with no unit on it, so later enemies keep
    // their numbers.
    ++enemy;
  }
  return position;
}

EnemyUnit* Board::EnemyOnCell(const Cell* cell) {
  UnitBase* unit = cell != nullptr ? cell->Unit() : nullptr;
  // The hero can stand on a cell too; the cast turns any unit that is not an enemy into nullptr.
  return unit != nullptr ? dynamic_cast<EnemyUnit*>(unit) : nullptr;
}

void Board::OnDestroy() {
  // Cells are borrowed from the process-wide pool: give them back even without a Release.
  for (Cell* cell : _cells) CellPool::Instance().ReturnCell(cell);
  // Drops the pointers, since the pool may now lend these cells to another board.
  _cells.clear();
}

// Overwrites each reference, so a field left unset in the definition clears what a setter stored
// before.
void Board::Wire(const BoardDef& def) {
  _plane = def.plane;
  _wallMaker = def.wallMaker;
  _player = def.player;
  _director = def.director;
  _floor = def.floor;
  _moveManager = def.moveManager;
  _wallParent = def.wallParent;
  _enemyParent = def.enemyParent;
  _mainUI = def.mainUI;
  _test_Resolution_Init = def.test_Resolution_Init;
  _moneyConfetti = def.moneyConfetti;
  _floor_Mining = def.floor_Mining;
  _floor_Water = def.floor_Water;
}

void Board::SetPlane(engine::GameObject* plane) { _plane = plane; }
void Board::SetWallMaker(Walls* wallMaker) { _wallMaker = wallMaker; }
void Board::SetPlayer(PlayerUnit* player) { _player = player; }
void Board::SetDirector(DirectingManager* director) { _director = director; }
void Board::SetFloor(engine::Transform* floor) { _floor = floor; }
void Board::SetMoveManager(MoveManager* moveManager) { _moveManager = moveManager; }
void Board::SetWallParent(engine::Transform* wallParent) { _wallParent = wallParent; }
void Board::SetEnemyParent(engine::Transform* enemyParent) { _enemyParent = enemyParent; }
void Board::SetMainUI(MainUI* mainUI) { _mainUI = mainUI; }
void Board::SetMoneyConfetti(engine::GameObject* confetti) { _moneyConfetti = confetti; }
void Board::SetFloorMining(engine::Transform* floor) { _floor_Mining = floor; }
void Board::SetFloorWater(engine::Transform* water) { _floor_Water = water; }

}  // namespace Tessellon::Common
