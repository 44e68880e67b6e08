// The process-wide cell pool.
#include "game/cell_pool.h"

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
  for (int i = 0; i < POOL_COUNT; ++i) _pool.push_back(MakeCell());
}

Cell* CellPool::GetCell() {
  if (_pool.empty()) return MakeCell();  // made on demand; joins the pool once returned
  Cell* cell = _pool.front();
  _pool.pop_front();
  return cell;
}

void CellPool::ReturnCell(Cell* pooledCell) {
  if (pooledCell == nullptr) return;
  pooledCell->Release();
  _pool.push_back(pooledCell);
}

Cell* CellPool::MakeCell() { return &_cells.emplace_back(); }

}  // namespace Tessellon::Common
