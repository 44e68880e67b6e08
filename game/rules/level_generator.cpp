// Random boards, judged by the solver.
#include "game/rules/level_generator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/level/level_file.h"
#include "game/rules/level_framing.h"
#include "game/rules/rule_board.h"

namespace Tessellon::Common {

namespace {

// How densely a difficulty fills the board, in thousandths of its cells.
struct Mix {
  int walls;
  int enemies;
  int minBosses, maxBosses;
};

// Enough for the largest boards; more would make the search too wide to judge quickly.
constexpr int MAX_ENEMIES = 40;

Mix MixOf(LevelGenerator::Difficulty difficulty) {
  switch (difficulty) {
    case LevelGenerator::Difficulty::Easy: return {80, 110, 0, 1};
    case LevelGenerator::Difficulty::Medium: return {120, 150, 1, 3};
    case LevelGenerator::Difficulty::Hard: return {150, 170, 2, 5};
  }
  return {120, 150, 1, 3};
}

// Cells some slide passes or stops on, over the cells the hero can reach on a board without
// enemies.
std::vector<bool> PassedCells(const LevelInfo& level) {
  const RuleBoard board(level);
  const auto cells = static_cast<std::size_t>(level.Width * level.Height);
  std::vector<bool> reached(cells, false);
  std::vector<bool> passed(cells, false);
  std::vector<int> queue{board.Start()};
  reached[static_cast<std::size_t>(board.Start())] = true;
  const std::vector<std::uint64_t> none(static_cast<std::size_t>(board.Words()), 0);
  std::vector<int> claimed;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int cell = queue[head];
    for (const SwipeRule::Direction d : SwipeRule::DIRECTIONS) {
      const int row = cell / level.Width;
      const int col = cell % level.Width;
      SwipeRule::Walk(d, row, col, level.Width, level.Height, [&](int r, int c) {
        const auto at = static_cast<std::size_t>(r * level.Width + c);
        const SwipeRule::Step step = SwipeRule::StepOfTile(level.CellInfos[at].Type);
        if (step == SwipeRule::Step::Stand) passed[at] = true;
        return step;
      });
      const RuleBoard::SwipeResult r = board.Play(cell, 1, 1, d, none, claimed);
      if (r.outcome == SwipeRule::Outcome::Moved && !reached[static_cast<std::size_t>(r.cell)]) {
        reached[static_cast<std::size_t>(r.cell)] = true;
        queue.push_back(r.cell);
      }
    }
  }
  return passed;
}

}  // namespace

LevelInfo LevelGenerator::Candidate(const Request& request, const Templates& templates,
                                    engine::RandomGenerator& random) {
  const int cells = request.width * request.height;
  const Mix mix = MixOf(request.difficulty);
  LevelInfo level;
  level.Level = request.number;
  level.Width = request.width;
  level.Height = request.height;
  level.CellCount = cells;
  level.CellInfos.resize(static_cast<std::size_t>(cells));
  for (int i = 0; i < cells; ++i) {
    CellInfo& info = level.CellInfos[static_cast<std::size_t>(i)];
    info.CellIndex = engine::Vector2(static_cast<float>(i / request.width),
                                     static_cast<float>(i % request.width));
  }
  // A shuffled order of the cells: the first takes the hero, the next the walls, then the
  // enemies.
  std::vector<int> order(static_cast<std::size_t>(cells));
  for (int i = 0; i < cells; ++i) order[static_cast<std::size_t>(i)] = i;
  for (int i = cells - 1; i > 0; --i) {
    std::swap(order[static_cast<std::size_t>(i)],
              order[static_cast<std::size_t>(random.Range(0, i + 1))]);
  }
  const int walls = std::max(1, cells * mix.walls / 1000);
  std::size_t next = 0;
  level.CellInfos[static_cast<std::size_t>(order[next++])].Type = TileKeyType::Player;
  for (int i = 0; i < walls && next < order.size(); ++i) {
    level.CellInfos[static_cast<std::size_t>(order[next++])].Type = TileKeyType::Wall;
  }
  // Enemies go only where some slide from a cell the hero can reach passes, bosses aside:
  // elsewhere they could never be met.
  const std::vector<bool> passed = PassedCells(level);
  std::vector<int> spots;
  for (std::size_t i = next; i < order.size(); ++i) {
    if (passed[static_cast<std::size_t>(order[i])]) spots.push_back(order[i]);
  }
  const int enemies = std::min(static_cast<int>(spots.size()),
                               std::clamp(cells * mix.enemies / 1000, 3, MAX_ENEMIES));
  const int bosses = std::min(enemies - 1, random.Range(mix.minBosses, mix.maxBosses + 1));
  // Bosses ask for about as much as the enemies before them could give: each asks for a share
  // of the levels on the board so far, so some must be met late.
  int gathered = 1;
  for (int i = 0; i < enemies; ++i) {
    CellInfo& info = level.CellInfos[static_cast<std::size_t>(spots[static_cast<std::size_t>(i)])];
    info.Type = TileKeyType::Enemy;
    const bool boss = i >= enemies - bosses;
    if (boss) {
      const int asks = std::max(2, random.Range(gathered / 3, gathered + 1));
      info.SetUnitInfo(true, asks);
      info.KeyPrefab = templates.boss;
      gathered += asks;
    } else {
      info.SetUnitInfo(false, random.Range(1, 6));
      info.KeyPrefab = templates.enemy;
      gathered += 1;
    }
  }
  return level;
}

LevelGenerator::Band LevelGenerator::BandOf(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy: return {2, 7, 1'000'000, 0, 3, 0, 1};
    case Difficulty::Medium: return {6, 14, 24, 2, 16, 1, 4};
    case Difficulty::Hard: return {10, 80, 8, 4, 1000, 2, 100};
  }
  return {5, 10, 24, 2, 12, 1, 3};
}

std::optional<LevelGenerator::Difficulty> LevelGenerator::ParseDifficulty(std::string_view name) {
  if (name == "easy") return Difficulty::Easy;
  if (name == "medium") return Difficulty::Medium;
  if (name == "hard") return Difficulty::Hard;
  return std::nullopt;
}

bool LevelGenerator::InBand(const LevelSolver::Solution& s, const Band& band) {
  return s.result == LevelSolver::Result::Solved && s.par >= band.minPar && s.par <= band.maxPar &&
         s.optimalLines <= band.maxOptimalLines && s.deadEnds >= band.minDeadEnds &&
         s.deadEnds <= band.maxDeadEnds && s.bossPressure >= band.minBossPressure &&
         s.bossPressure <= band.maxBossPressure;
}

std::optional<LevelInfo> LevelGenerator::Generate(const Request& request,
                                                  const Templates& templates,
                                                  engine::RandomGenerator& random,
                                                  LevelSolver::Solution* solution) {
  Band band = BandOf(request.difficulty);
  if (request.maxPar) band.maxPar = std::min(band.maxPar, *request.maxPar);
  LevelSolver::Options options;
  options.maxNodes = request.maxNodes;
  std::size_t spent = 0;
  for (int attempt = 0; attempt < request.maxAttempts && spent < request.maxTotalNodes;
       ++attempt) {
    LevelInfo level = Candidate(request, templates, random);
    if (!LevelFile::Validate(level).empty()) continue;
    const LevelSolver::Solution found = LevelSolver::Solve(RuleBoard(level), options);
    spent += found.nodes;
    if (!InBand(found, band)) continue;
    level.LimitCount = found.par;
    LevelFraming::Fit(level);
    // The carried mesh: the board's floor as two triangles.
    const auto w = static_cast<float>(level.Width);
    const auto h = static_cast<float>(level.Height);
    level.Mesh_Vecties = {{0.0f, 0.0f, 0.0f}, {w, 0.0f, 0.0f}, {0.0f, 0.0f, h}, {w, 0.0f, h}};
    level.Mesh_UV = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    level.Mesh_Triangles = {0, 2, 1, 2, 3, 1};
    if (solution != nullptr) *solution = found;
    return level;
  }
  return std::nullopt;
}

}  // namespace Tessellon::Common
