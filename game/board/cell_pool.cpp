// The process-wide cell pool.
#include "game/board/cell_pool.h"

#include <algorithm>

namespace Tessellon::Common {

CellPool& CellPool::Instance() {
  // Made on first use and never destroyed before exit, so cells stay valid for the process.
  static CellPool instance;
  instance.Init();
  return instance;
}

void CellPool::Init() {
  if (_isInit) return;
  _isInit = true;
  for (int i = 0; i < POOL_COUNT; ++i) Enqueue(MakeCell());
}

Cell* CellPool::GetCell() {
  if (_idleCount == 0) return MakeCell();  // made on demand; joins the pool once returned
  Cell* cell = _pool[_head];
  _pool[_head] = nullptr;
  _head = (_head + 1) % _pool.size();
  --_idleCount;
  return cell;
}

void CellPool::ReturnCell(Cell* pooledCell) {
  if (pooledCell == nullptr) return;
  pooledCell->Release();
  Enqueue(pooledCell);
}

void CellPool::Enqueue(Cell* cell) {
  if (_idleCount == _pool.size()) {
    // Full: unroll the ring into a larger one, oldest first, so the order is kept.
    std::vector<Cell*> grown(std::max<std::size_t>(_pool.size() * 2,
                                                   static_cast<std::size_t>(POOL_COUNT)));
    for (std::size_t i = 0; i < _idleCount; ++i) grown[i] = _pool[(_head + i) % _pool.size()];
    _pool = std::move(grown);
    _head = 0;
  }
  _pool[(_head + _idleCount) % _pool.size()] = cell;
  ++_idleCount;
}

Cell* CellPool::MakeCell() { return &_cells.emplace_back(); }

}  // namespace Tessellon::Common
