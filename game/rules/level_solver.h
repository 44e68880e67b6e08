// The fewest swipes that clear a level: a breadth-first search over (stop cell, defeated
// enemies) by the swipe rule, with dominance pruning, that also counts the optimal lines and
// measures the found line for the level generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/rule_board.h"
#include "game/rules/swipe_rule.h"

namespace Tessellon::Common {

class LevelSolver {
 public:
  enum class Result { Solved, Unsolvable, Unknown };

  struct Options {
    /// States the search may hold before it gives up with Unknown.
    std::size_t maxNodes = 2'000'000;
    /// Count the optimal lines (a second, exact search up to the par, with the same cap).
    bool countLines = true;
  };

  struct Solution {
    Result result = Result::Unknown;
    /// Solved: the fewest swipes that clear the level.
    int par = 0;
    /// Solved: one optimal line.
    std::vector<SwipeRule::Direction> line;
    /// Solved: the number of distinct optimal lines (saturates at the largest uint64); 0 when
    /// they were not counted or the count passed the cap.
    std::uint64_t optimalLines = 0;
    /// States held by the searches (the count's included).
    std::size_t nodes = 0;
    /// Solved: swipes that lose, summed over the states the line passes through (its start
    /// included, the cleared end not).
    int deadEnds = 0;
    /// Solved: bosses the line beats with at most BOSS_PRESSURE_MARGIN levels to spare.
    int bossPressure = 0;
    /// Solved: bosses the line beats.
    int bossesBeaten = 0;
  };

  /// Where play stands: the hero's cell and running level and the enemies already defeated
  /// (bit i of the RuleBoard::Words() words: enemy i; fewer words count as none set).
  struct Position {
    int cell = 0;
    int level = 1;
    std::vector<std::uint64_t> defeated;
  };

  /// A boss beaten with this many levels to spare or fewer counts as pressure.
  static constexpr int BOSS_PRESSURE_MARGIN = 2;

  [[nodiscard]] static Solution Solve(const RuleBoard& board, const Options& options);
  [[nodiscard]] static Solution Solve(const RuleBoard& board) { return Solve(board, Options{}); }
  /// The fewest swipes that clear the level from `from` on, and one such line (the measures
  /// are taken along it); Unsolvable when every line from here meets a stronger boss. As from
  /// the start, a position with no enemy left clears on the first swipe that moves.
  [[nodiscard]] static Solution Solve(const RuleBoard& board, const Position& from,
                                      const Options& options);
  /// The level's start: the hero's tile, level 1, no enemy defeated.
  [[nodiscard]] static Position StartOf(const RuleBoard& board);

  /// A line as letters separated by spaces ("R U L").
  [[nodiscard]] static std::string LineText(const std::vector<SwipeRule::Direction>& line);
  /// The line of `text` ("R U L", single spaces or none); false on any other character.
  [[nodiscard]] static bool ParseLine(const std::string& text,
                                      std::vector<SwipeRule::Direction>& line);

  /// Plays `line` from the level's start: the outcome of the last swipe played (Ignored for an
  /// empty line). Play stops at the first swipe that loses or clears; `played` receives the
  /// number of swipes played.
  [[nodiscard]] static SwipeRule::Outcome Play(const RuleBoard& board,
                                               const std::vector<SwipeRule::Direction>& line,
                                               int* played = nullptr);
  /// The same from `position`, which follows the swipes played (it is left where the last
  /// swipe that moved without clearing or losing put the hero).
  [[nodiscard]] static SwipeRule::Outcome Play(const RuleBoard& board, Position& position,
                                               const std::vector<SwipeRule::Direction>& line,
                                               int* played = nullptr);
};

}  // namespace Tessellon::Common
