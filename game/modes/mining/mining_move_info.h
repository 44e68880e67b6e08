// The stops of a mining swipe: where the hero halts to drill, and the stone drilled at each.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace Tessellon::Common {

class EnemyUnit;

/// Two parallel lists filled by the board's path resolution and replayed by the mover:
/// entry i of `Enemys` is the stone drilled at `StopPos[i]`, both in path order.
class MiningMoveInfo {
 public:
  /// World points where the hero stops to drill, nearest first.
  std::vector<engine::Vector3> StopPos;
  /// The stone drilled at each stop.
  std::vector<engine::Ref<EnemyUnit>> Enemys;

  /// Empties both lists, keeping their capacity.
  void Clear();
  /// Reserves room for `count` stops in both lists.
  void Reserve(std::size_t count);
};

}  // namespace Tessellon::Common
