// Makes levels with the solver in the loop: random boards of walls, ordinary enemies and
// bosses, kept only when their par, number of optimal lines, dead ends and boss pressure fall
// in the band of the asked difficulty. The same seed gives the same levels on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/random.h"
#include "engine/template.h"
#include "game/level/level_info.h"
#include "game/rules/level_solver.h"

namespace Tessellon::Common {

class LevelGenerator {
 public:
  enum class Difficulty { Easy, Medium, Hard };

  /// What a kept level must measure (LevelSolver::Solution), bounds included. Optimal lines
  /// past the solver's cap (uncounted, 0) do not count against the band.
  struct Band {
    int minPar, maxPar;
    std::uint64_t maxOptimalLines;
    int minDeadEnds, maxDeadEnds;
    int minBossPressure, maxBossPressure;
  };

  struct Request {
    int width = 6;
    int height = 8;
    Difficulty difficulty = Difficulty::Medium;
    /// The level's own number (LevelInfo::Level).
    int number = 1;
    /// A lower ceiling on the par than the difficulty's own, if any.
    std::optional<int> maxPar;
    /// Boards tried before giving up.
    int maxAttempts = 20000;
    /// Search states per try, and over all tries.
    std::size_t maxNodes = 200'000;
    std::size_t maxTotalNodes = 20'000'000;
  };

  /// The templates the tiles name: "Enemy" and "Boss".
  struct Templates {
    engine::TemplateRef enemy;
    engine::TemplateRef boss;
  };

  [[nodiscard]] static Band BandOf(Difficulty difficulty);
  [[nodiscard]] static std::optional<Difficulty> ParseDifficulty(std::string_view name);
  [[nodiscard]] static bool InBand(const LevelSolver::Solution& solution, const Band& band);

  /// One random board of the request's size and mix (walls, enemies where slides pass,
  /// bosses asking for levels gathered before them), not yet judged; LimitCount and poses unset.
  [[nodiscard]] static LevelInfo Candidate(const Request& request, const Templates& templates,
                                           engine::RandomGenerator& random);
  /// The next level that fits the request, drawing from `random`; nullopt when none was found
  /// within the attempts. The level's LimitCount is its par and its camera poses frame it.
  [[nodiscard]] static std::optional<LevelInfo> Generate(const Request& request,
                                                         const Templates& templates,
                                                         engine::RandomGenerator& random,
                                                         LevelSolver::Solution* solution = nullptr);
};

}  // namespace Tessellon::Common
