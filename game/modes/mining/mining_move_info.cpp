// The stops of a mining swipe.
#include "game/modes/mining/mining_move_info.h"

namespace Tessellon::Common {

void MiningMoveInfo::Clear() {
  StopPos.clear();
  Enemys.clear();
}

void MiningMoveInfo::Reserve(std::size_t count) {
  StopPos.reserve(count);
  Enemys.reserve(count);
}

}  // namespace Tessellon::Common
