// The rule of a swipe, free of any scene: the order in which a slide visits the cells, what an
// enemy met on the way does to the running level, where the hero ends up and what the swipe
// means for the level. The board plays swipes with it and the level tools search with it, so
// the two can never disagree.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/level/level_info.h"

namespace Tessellon::Common::SwipeRule {

enum class Direction : std::uint8_t { Left, Right, Up, Down };

inline constexpr Direction DIRECTIONS[] = {Direction::Right, Direction::Up, Direction::Left,
                                           Direction::Down};

/// The letter of a direction in a line of swipes ("R U L D").
[[nodiscard]] constexpr char Letter(Direction d) {
  switch (d) {
    case Direction::Left: return 'L';
    case Direction::Right: return 'R';
    case Direction::Up: return 'U';
    case Direction::Down: return 'D';
  }
  return '?';
}

/// What a visited cell does to a slide.
enum class Step : std::uint8_t {
  Stand,    ///< passable; the hero may stop here
  Cross,    ///< passable, never stopped on (a tile of unknown type)
  Stop,     ///< a wall: the slide ends before it
  Blocked,  ///< a boss too strong for the running level: the slide ends in front of it
};

/// How an authored tile acts on a slide, enemies aside (an enemy's cell is passable floor).
[[nodiscard]] constexpr Step StepOfTile(TileKeyType type) {
  switch (type) {
    case TileKeyType::None:
    case TileKeyType::Player:
    case TileKeyType::Enemy: return Step::Stand;
    case TileKeyType::Wall: return Step::Stop;
  }
  return Step::Cross;
}

/// What an enemy adds to the running level once it is defeated.
[[nodiscard]] constexpr int Gain(bool isBoss, int enemyLevel) { return isBoss ? enemyLevel : 1; }

/// Meeting an enemy that no swipe has claimed yet at running level `level`: false when it is a
/// boss above `level` (an equal level wins); otherwise it is defeated and `level` grows.
[[nodiscard]] constexpr bool Overcome(bool isBoss, int enemyLevel, int& level) {
  if (isBoss && level < enemyLevel) return false;
  level += Gain(isBoss, enemyLevel);
  return true;
}

/// Where a slide ended, along its moving coordinate (a column for Left and Right, a row for Up
/// and Down).
struct Slide {
  bool blocked = false;
  /// The last cell the hero may stop on; the start when it passed none.
  int last = 0;
  /// The blocking boss's cell, when blocked.
  int blockedAt = 0;
};

/// Slides from (row, col) over a width × height board, nearest cell first, until the edge, a
/// wall or a blocking boss. `visit(row, col)` returns the Step of each visited cell and does
/// whatever meeting that cell means (claiming an enemy, raising the level).
template <class Visit>
Slide Walk(Direction d, int row, int col, int width, int height, Visit&& visit) {
  const bool horizontal = d == Direction::Left || d == Direction::Right;
  const int step = d == Direction::Right || d == Direction::Up ? 1 : -1;
  const int limit = horizontal ? width : height;
  Slide slide;
  slide.last = horizontal ? col : row;
  for (int k = slide.last + step; k >= 0 && k < limit; k += step) {
    switch (visit(horizontal ? row : k, horizontal ? k : col)) {
      case Step::Stand: slide.last = k; break;
      case Step::Cross: break;
      case Step::Stop: return slide;
      case Step::Blocked:
        slide.blocked = true;
        slide.blockedAt = k;
        return slide;
    }
  }
  return slide;
}

/// The cell coordinate (x = row, y = column) where a slide that started at `from` leaves the
/// hero: `from` with its moving coordinate set to the last cell it may stop on, or
/// `blockedDistance` cells short of the blocking boss's centre on the start's (whole) row or
/// column.
[[nodiscard]] inline engine::Vector2 Destination(Direction d, engine::Vector2 from,
                                                 const Slide& slide, float blockedDistance) {
  const bool horizontal = d == Direction::Left || d == Direction::Right;
  if (!slide.blocked) {
    (horizontal ? from.y : from.x) = static_cast<float>(slide.last);
    return from;
  }
  const auto row = static_cast<float>(static_cast<int>(from.x));
  const auto col = static_cast<float>(static_cast<int>(from.y));
  const auto k = static_cast<float>(slide.blockedAt);
  switch (d) {
    case Direction::Left: return {row, k + blockedDistance};
    case Direction::Right: return {row, k - blockedDistance};
    case Direction::Up: return {k - blockedDistance, col};
    case Direction::Down: return {k + blockedDistance, col};
  }
  return from;
}

/// What a swipe means for the level.
enum class Outcome : std::uint8_t {
  Ignored,  ///< the hero did not move (edge, adjacent wall): nothing happens
  Moved,    ///< the hero moved and enemies remain
  Cleared,  ///< the hero moved and no enemy remains: the level is won
  Lost,     ///< a stronger boss blocked the slide: the hero dies and the level is lost
};

/// `moved`: the destination differs from the start; `remaining`: enemies left after the
/// swipe's claims.
[[nodiscard]] constexpr Outcome Judge(bool moved, bool blocked, int remaining) {
  if (!moved) return Outcome::Ignored;
  if (blocked) return Outcome::Lost;
  return remaining == 0 ? Outcome::Cleared : Outcome::Moved;
}

}  // namespace Tessellon::Common::SwipeRule
