// What a level is held to before it ships: a valid file, every tile recorded at its place, boss
// flags that match their templates, camera poses that frame the board, and a par the solver
// finds that equals the swipes the level grants. Shared by the level tool and the editor.
#pragma once

#include <string>
#include <string_view>

#include "game/level/level_info.h"
#include "game/rules/level_solver.h"

namespace Tessellon::Common {

class LevelCheck {
 public:
  /// The name of the boss template in level files; an Enemy tile is a boss exactly when its
  /// template has this name.
  static constexpr std::string_view BOSS_TEMPLATE = "Boss";

  /// The first rule `level` breaks that needs no search: the file invariants
  /// (LevelFile::Validate), each CellIndex at its place, IsBoss against the template, and the
  /// framing of both camera poses (LevelFraming::Check). Empty when it breaks none.
  [[nodiscard]] static std::string Static(const LevelInfo& level);

  /// What the solver's answer says about a level that passed Static: empty when it is solved
  /// and LimitCount is its par; otherwise the failure ("no line of swipes clears it", the cap,
  /// or the LimitCount against the par and its line).
  [[nodiscard]] static std::string AgainstSolution(const LevelInfo& level,
                                                   const LevelSolver::Solution& solution);
};

}  // namespace Tessellon::Common
