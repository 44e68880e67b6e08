// A level reduced to what the swipe rule reads: the ground of every cell, the enemies with
// their levels and boss flags, and the hero's start. Plays one swipe from any cell with any set
// of defeated enemies, by the same rule as the board.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/level/level_info.h"
#include "game/rules/swipe_rule.h"

namespace Tessellon::Common {

class RuleBoard {
 public:
  struct Enemy {
    int cell = 0;
    int level = 0;
    bool isBoss = false;
  };

  /// The result of one swipe: its outcome and the hero's cell and level after it (on a loss, the
  /// cell stays the start). The enemies it defeated go to the caller's `claimed` list.
  struct SwipeResult {
    SwipeRule::Outcome outcome = SwipeRule::Outcome::Ignored;
    int cell = 0;
    int level = 0;
  };

  /// The level's board. The level must be valid (LevelFile::Validate finds nothing).
  explicit RuleBoard(const LevelInfo& level);

  [[nodiscard]] int Width() const { return _width; }
  [[nodiscard]] int Height() const { return _height; }
  [[nodiscard]] int Start() const { return _start; }
  [[nodiscard]] const std::vector<Enemy>& Enemies() const { return _enemies; }
  /// 64-bit words of a set of defeated enemies (bit i: enemy i).
  [[nodiscard]] int Words() const { return _words; }

  /// Plays `direction` from `cell` at `level` with the enemies in `defeated` already claimed.
  /// `remaining` is the number of enemies not in `defeated`. The enemies this swipe defeats are
  /// appended to `claimed` (which is cleared first).
  SwipeResult Play(int cell, int level, int remaining, SwipeRule::Direction direction,
                   std::span<const std::uint64_t> defeated, std::vector<int>& claimed) const;

 private:
  int _width = 0;
  int _height = 0;
  int _start = 0;
  int _words = 1;
  std::vector<SwipeRule::Step> _ground;
  /// Enemy index per cell, -1 where none.
  std::vector<int> _enemyAt;
  std::vector<Enemy> _enemies;
};

}  // namespace Tessellon::Common
