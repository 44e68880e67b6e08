// The process-wide pool of board cells: fifty made in advance, more on demand, none ever freed
// while the process runs.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "game/board/cell.h"

namespace Tessellon::Common {

class CellPool {
 public:
  /// Cells made by the advance fill.
  static constexpr int POOL_COUNT = 50;

  /// The single instance, made (and filled) on first use.
  static CellPool& Instance();

  /// An empty pool; Init fills it. Tests may make their own; the game uses Instance().
  CellPool() = default;
  CellPool(const CellPool&) = delete;
  CellPool& operator=(const CellPool&) = delete;

  /// Enqueues POOL_COUNT new cells the first time it runs on this pool; later calls do
  /// nothing.
  void Init();
  /// The oldest idle cell, or a new one when none is idle. Never fails. The pool keeps
  /// ownership: the pointer stays valid for the pool's lifetime.
  Cell* GetCell();
  /// Resets the cell (as Cell::Release) and enqueues it. A null cell is ignored. Allocates
  /// only when the queue outgrows every size it had before.
  void ReturnCell(Cell* pooledCell);

  /// Cells waiting in the queue.
  [[nodiscard]] std::size_t IdleCount() const { return _idleCount; }
  /// Cells this pool has made in total.
  [[nodiscard]] std::size_t CreatedCount() const { return _cells.size(); }

 private:
  Cell* MakeCell();
  /// Appends to the back of the queue, growing the ring when it is full.
  void Enqueue(Cell* cell);

  bool _isInit = false;
  std::deque<Cell> _cells;  // owns every cell made; a deque keeps their addresses stable
  // Idle cells, first in first out, in a ring over a vector that only grows: taking and
  // returning cells at a size the pool has seen before allocates nothing.
  std::vector<Cell*> _pool;
  std::size_t _head = 0;       // slot of the oldest idle cell
  std::size_t _idleCount = 0;  // idle cells from _head on, wrapping around
};

}  // namespace Tessellon::Common
