// The ship checks of a level, in the order a designer fixes them.
#include "game/rules/level_check.h"

#include <fmt/format.h>

#include "game/level/level_file.h"
#include "game/rules/level_framing.h"

namespace Tessellon::Common {

// Names the first rule a level breaks, with an empty text meaning that it passed. Static makes the
// checks that need no search; AgainstSolution judges a solver result supplied by its caller.
// Validate runs first, so a level it refuses never reaches the loop, which divides by the width.
std::string LevelCheck::Static(const LevelInfo& level) {
  if (std::string rule = LevelFile::Validate(level); !rule.empty()) return rule;
  for (std::size_t i = 0; i < level.CellInfos.size(); ++i) {
    const CellInfo& cell = level.CellInfos[i];
    const int w = level.Width;
    const engine::Vector2 place(static_cast<float>(static_cast<int>(i) / w),
                                static_cast<float>(static_cast<int>(i) % w));
    // Tiles are stored row by row, with the row in x: index 7 at width 5 belongs at (1, 2).
    if (cell.CellIndex != place) {
      return fmt::format("CellInfos[{}].CellIndex is ({}, {}), its place is ({}, {})", i,
                         cell.CellIndex.x, cell.CellIndex.y, place.x, place.y);
    }
    // An enemy without a template must not be flagged as a boss.
    if (cell.Type == TileKeyType::Enemy &&
        cell.IsBoss != (cell.KeyPrefab && cell.KeyPrefab->Name() == BOSS_TEMPLATE)) {
      return fmt::format("CellInfos[{}]: IsBoss does not match its template", i);
    }
  }
  return LevelFraming::Check(level);
}

std::string LevelCheck::AgainstSolution(const LevelInfo& level,
                                        const LevelSolver::Solution& solution) {
  if (solution.result == LevelSolver::Result::Unsolvable) return "no line of swipes clears it";
  if (solution.result == LevelSolver::Result::Unknown) {
    return fmt::format("the solver stopped at its cap of {} states", solution.nodes);
  }
  // A limit above the par fails just like one below it.
  if (level.LimitCount != solution.par) {
    return fmt::format("LimitCount is {}, the par is {} ({})", level.LimitCount, solution.par,
                       LevelSolver::LineText(solution.line));
  }
  return {};
}

}  // namespace Tessellon::Common
