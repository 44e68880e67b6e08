// Board: the rule of a swipe. Works out at once where the hero ends up, which enemies it
// claims, its level afterwards and whether a stronger boss blocks it.
#include <cstddef>

#include "engine/log.h"
#include "game/board/board.h"
#include "game/board/cell.h"
#include "game/units/enemy_unit.h"
#include "game/board/move_manager.h"
#include "game/rules/swipe_rule.h"
#include "game/units/player_unit.h"

namespace Tessellon::Common {

// Resolves a swipe completely before anything moves on screen, then hands the result to a
// coroutine that plays it out. ResolveSwipe picks a direction, Walk steps through the cells by
// VisitCell, and TryAddEnemyOnPath claims enemies into _enemyOnPath while the level is carried
// along by reference. The remaining enemy count drops here by the number claimed, so AfterMove can
// later compare it with zero to see whether the level is cleared. An unchanged destination ends
// the call before the count, the swipe counter or a running play is touched.
void Board::MovePlayer(InputEvent swipe) {
  engine::Vector2 dest = _curCellIndex;
  int level = 0;
  const bool movable = ResolveSwipe(swipe, dest, level);

  // Against the edge or an adjacent wall (or without a hero): nothing happens.
  if (engine::VectorsEqual(dest, _curCellIndex)) return;

  _remainEnemyCount -= static_cast<int>(_enemyOnPath.size());
  ++_swipesMoved;
  if (!_co_play.IsNone()) StopCoroutine(_co_play);
  _co_play = StartCoroutine(CoPlay_BySwipe(movable, level, dest));
}

bool Board::ResolveSwipe(InputEvent swipe, engine::Vector2& dest, int& level) {
  // With dest preset to the current cell, a missing hero or an unknown event looks to MovePlayer
  // like a swipe that goes nowhere.
  dest = _curCellIndex;
  const PlayerUnit* player = _player.Get();
  if (player == nullptr) {
    engine::Debug::LogError("[Board - MovePlayer] _player is not set");
    level = 0;
    return false;
  }
  // CoPlay_BySwipe stores each swipe's resulting level as the expected level, so the next swipe
  // starts from that result.
  level = player->ExpectedLevel();

  // Must be set before the walk: CalculateMiningPos reads it while stones are being recorded.
  _lastEvent = swipe;
  _enemyOnPath.clear();
  if (MoveManager* mover = _moveManager.Get(); mover != nullptr) mover->MoveInfo.Clear();

  switch (swipe) {
    case InputEvent::Swipe_Left: return CanPassPath_Left(dest, level);
    case InputEvent::Swipe_Right: return CanPassPath_Right(dest, level);
    case InputEvent::Swipe_Up: return CanPassPath_Up(dest, level);
    case InputEvent::Swipe_Down: return CanPassPath_Down(dest, level);
    default: return false;
  }
}

SwipeRule::Step Board::VisitCell(int row, int col, int& level) {
  const int index =
      ListIndex(engine::Vector2{static_cast<float>(row), static_cast<float>(col)});
  if (index < 0 || static_cast<std::size_t>(index) >= _cells.size()) {
    // Only a level with fewer tiles than its size gets here: treat the gap as the edge.
    return SwipeRule::Step::Stop;
  }
  const Cell* cell = _cells[static_cast<std::size_t>(index)];
  switch (cell->Type()) {
    case CellType::Movable: {
      EnemyUnit* enemy = EnemyOnCell(cell);
      // An enemy claimed now or by an earlier swipe leaves the cell enterable; only one the hero
      // cannot overcome blocks it.
      if (enemy != nullptr && !TryAddEnemyOnPath(enemy, level)) return SwipeRule::Step::Blocked;
      return SwipeRule::Step::Stand;
    }
    case CellType::CantMove:
      return SwipeRule::Step::Stop;
    case CellType::None:
    default:
      return SwipeRule::Step::Cross;
  }
}

// Takes the start cell in cellIndex and overwrites it with the destination. The result is false
// only if an enemy blocked the slide; running into a wall or the edge still returns true.
bool Board::Walk(SwipeRule::Direction direction, engine::Vector2& cellIndex, int& level) {
  const int row = static_cast<int>(cellIndex.x);
  const int col = static_cast<int>(cellIndex.y);
  const SwipeRule::Slide slide =
      SwipeRule::Walk(direction, row, col, _boardWidth, _boardHeight,
                      [&](int r, int c) { return VisitCell(r, c, level); });
  const float blockedDistance = CurrentMode() == GameMode::Mining
                                    ? MINING_MOVE_DISTANCE_FROM_STONE
                                    : BLOCKED_MOVE_DISTANCE_FROM_BOSS;
  cellIndex = SwipeRule::Destination(direction, cellIndex, slide, blockedDistance);
  return !slide.blocked;
}

bool Board::CanPassPath_Left(engine::Vector2& cellIndex, int& level) {
  return Walk(SwipeRule::Direction::Left, cellIndex, level);
}

bool Board::CanPassPath_Right(engine::Vector2& cellIndex, int& level) {
  return Walk(SwipeRule::Direction::Right, cellIndex, level);
}

bool Board::CanPassPath_Up(engine::Vector2& cellIndex, int& level) {
  return Walk(SwipeRule::Direction::Up, cellIndex, level);
}

bool Board::CanPassPath_Down(engine::Vector2& cellIndex, int& level) {
  return Walk(SwipeRule::Direction::Down, cellIndex, level);
}

bool Board::TryAddEnemyOnPath(EnemyUnit* enemy, int& level) {
  if (enemy == nullptr) return true;
  // Claimed by an earlier swipe: passed over, adds nothing.
  if (enemy->IsCount()) return true;

  const bool mining = CurrentMode() == GameMode::Mining;
  if (!SwipeRule::Overcome(enemy->IsBoss(), enemy->Level(), level)) {
    // Keeps the first stone that blocked the hero, for the failed drilling in CoPlay_BySwipe;
    // Release clears it.
    if (mining && !_blockedBlock) _blockedBlock = enemy;
    return false;
  }
  if (mining) RecordStone(enemy);
  _enemyOnPath.emplace_back(enemy);
  // Marked while resolving, before the hit is played, so later swipes pass over this enemy and the
  // count drops once for it.
  enemy->SetIsCount(true);
  return true;
}

void Board::RecordStone(EnemyUnit* enemy) {
  MoveManager* mover = _moveManager.Get();
  if (mover == nullptr) {
    engine::Debug::LogError("[Board - TryAddEnemyOnPath] _moveManager is not set");
    return;
  }
  // Both lists grow together, so a stone and its stop position share the same index.
  mover->MoveInfo.Enemys.emplace_back(enemy);
  mover->MoveInfo.StopPos.push_back(CalculateMiningPos(enemy));
}

// Moves the stop position from the stone's cell back towards the side the hero comes from. Here x
// is the row and y the column: a left swipe at a stone in column 3 stops at 3 plus the distance, a
// right swipe at 3 minus it. Up runs towards higher rows, so it subtracts from x.
engine::Vector3 Board::CalculateMiningPos(const EnemyUnit* enemy) const {
  if (enemy == nullptr) return engine::Vector3{0.0f, 0.0f, 0.0f};
  engine::Vector2 index = enemy->CellIndex();
  switch (_lastEvent) {
    case InputEvent::Swipe_Left: index.y += MINING_MOVE_DISTANCE_FROM_STONE; break;
    case InputEvent::Swipe_Right: index.y -= MINING_MOVE_DISTANCE_FROM_STONE; break;
    case InputEvent::Swipe_Up: index.x -= MINING_MOVE_DISTANCE_FROM_STONE; break;
    case InputEvent::Swipe_Down: index.x += MINING_MOVE_DISTANCE_FROM_STONE; break;
    default: break;
  }
  return BoardToWorldPos(index);
}

}  // namespace Tessellon::Common
