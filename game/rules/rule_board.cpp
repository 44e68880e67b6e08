// The swipe rule over a plain grid.
#include "game/rules/rule_board.h"

#include <cstddef>

namespace Tessellon::Common {

// Flattens a level into arrays indexed row by row, then answers swipe queries without changing the
// board. The caller keeps the game state: beaten enemies come in as a bit set, and newly beaten
// ones go out through `claimed`. During the walk the callback raises the running level, so enemies
// met early count towards a boss further along the same slide.
RuleBoard::RuleBoard(const LevelInfo& level) : _width(level.Width), _height(level.Height) {
  const std::size_t cells = level.CellInfos.size();
  _ground.reserve(cells);
  _enemyAt.assign(cells, -1);
  for (std::size_t i = 0; i < cells; ++i) {
    const CellInfo& info = level.CellInfos[i];
    _ground.push_back(SwipeRule::StepOfTile(info.Type));
    if (info.Type == TileKeyType::Player) _start = static_cast<int>(i);
    if (info.Type == TileKeyType::Enemy) {
      _enemyAt[i] = static_cast<int>(_enemies.size());
      _enemies.push_back({static_cast<int>(i), info.Level, info.IsBoss});
    }
  }
  // Rounds up: 64 enemies need one word, 65 need two.
  _words = static_cast<int>((_enemies.size() + 63) / 64);
  if (_words == 0) _words = 1;
}

RuleBoard::SwipeResult RuleBoard::Play(int cell, int level, int remaining,
                                       SwipeRule::Direction direction,
                                       std::span<const std::uint64_t> defeated,
                                       std::vector<int>& claimed) const {
  claimed.clear();
  const int row = cell / _width;
  const int col = cell % _width;
  const SwipeRule::Slide slide =
      SwipeRule::Walk(direction, row, col, _width, _height, [&](int r, int c) {
        const auto at = static_cast<std::size_t>(r * _width + c);
        const SwipeRule::Step ground = _ground[at];
        const int enemy = _enemyAt[at];
        if (ground != SwipeRule::Step::Stand || enemy < 0) return ground;
        const auto e = static_cast<std::size_t>(enemy);
        if ((defeated[e / 64] >> (e % 64)) & 1u) return ground;  // claimed earlier: passed over
        // Raises `level` in place: from 3, a plain enemy gives 4, which then beats a level 4 boss
        // and gives 8.
        if (!SwipeRule::Overcome(_enemies[e].isBoss, _enemies[e].level, level)) {
          return SwipeRule::Step::Blocked;
        }
        claimed.push_back(enemy);
        return ground;
      });
  const bool horizontal =
      direction == SwipeRule::Direction::Left || direction == SwipeRule::Direction::Right;
  const int moving = horizontal ? col : row;
  SwipeResult result;
  // A boss right beside the hero leaves `last` at the start, so `blocked` must count as movement
  // or the loss would be judged Ignored.
  result.outcome = SwipeRule::Judge(slide.blocked || slide.last != moving, slide.blocked,
                                    remaining - static_cast<int>(claimed.size()));
  result.level = level;
  result.cell = slide.blocked ? cell : horizontal ? row * _width + slide.last
                                                  : slide.last * _width + col;
  return result;
}

}  // namespace Tessellon::Common
