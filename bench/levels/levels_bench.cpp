// The level tools' cost: solving the whole shipped series, solving the largest hard generated
// level (20 × 20, seed 1, kept in data/), and generating one hard 8 × 12 level. Heap
// allocations per iteration are reported, not judged: a search allocates as it grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/allocation_counter.h"
#include "engine/random.h"
#include "engine/template.h"
#include "game/level/level_file.h"
#include "game/rules/level_generator.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

namespace tc = Tessellon::Common;

// Holds one template per enemy kind, each created with an empty second argument. Resolver hands
// out a function that captures this, so the Templates object must outlive every resolver made from
// it.
struct Templates {
  engine::TemplateRef enemy = engine::Template::Create("Enemy", {});
  engine::TemplateRef boss = engine::Template::Create("Boss", {});
  [[nodiscard]] tc::TemplateResolver Resolver() const {
    return [this](std::string_view name) -> engine::TemplateRef {
      // Only the exact names Enemy and Boss resolve; another name yields a null template
      // reference.
      return name == "Enemy" ? enemy : name == "Boss" ? boss : nullptr;
    };
  }
};

// The static is built on the first call and lives until the program ends, which keeps the pointer
// captured by its resolvers valid. Reading and generating levels share the same two templates
// through it.
const Templates& SharedTemplates() {
  static const Templates templates;
  return templates;
}

std::optional<tc::LevelInfo> Read(const std::filesystem::path& file) {
  return tc::LevelFile::Read(file, SharedTemplates().Resolver());
}

// Call this after the timed loop, with a count taken right before it, so that setup stays out of
// the figure. 1200 allocations over 10 iterations report 120.
void CountAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(engine::AllocationCounter::Count() - before) /
      static_cast<double>(state.iterations()));
}

void BM_Solve_ShippedSeries_AllLevels(benchmark::State& state) {
  std::vector<tc::RuleBoard> boards;
  // Files are tried as Level1, Level2 and so on until a number is missing, so a gap ends the
  // series early: without Level7.json only 6 boards load and the check for 40 below rejects the
  // run.
  for (int n = 1;; ++n) {
    const auto file =
        std::filesystem::path(TESSELLON_LEVELS_DIR) / fmt::format("Level{}.json", n);
    if (!std::filesystem::exists(file)) break;
    const std::optional<tc::LevelInfo> level = Read(file);
    if (!level) {
      state.SkipWithError("a shipped level does not read");
      return;
    }
    // Boards are built up front, which keeps file reading and parsing out of the measured time.
    boards.emplace_back(*level);
  }
  if (boards.size() < 40) {
    state.SkipWithError("the shipped series holds fewer than 40 levels");
    return;
  }
  const std::uint64_t before = engine::AllocationCounter::Count();
  std::size_t nodes = 0;
  for (auto _ : state) {
    for (const tc::RuleBoard& board : boards) {
      const tc::LevelSolver::Solution s = tc::LevelSolver::Solve(board);
      if (s.result != tc::LevelSolver::Result::Solved) state.SkipWithError("a level is unsolved");
      // The sum runs over every board and every iteration; the division after the loop turns it
      // into the states of one pass through the series.
      nodes += s.nodes;
      benchmark::DoNotOptimize(s.par);
    }
  }
  CountAllocations(state, before);
  state.counters["levels"] = static_cast<double>(boards.size());
  state.counters["states/iter"] =
      static_cast<double>(nodes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Solve_ShippedSeries_AllLevels)->Unit(benchmark::kMillisecond);

// The par search alone: counting the optimal lines of this level runs to the solver's cap.
void BM_SolvePar_Hard20x20Generated_Seed1(benchmark::State& state) {
  const std::optional<tc::LevelInfo> level =
      Read(std::filesystem::path(TESSELLON_BENCH_DATA) / "hard_20x20_seed1.json");
  if (!level) {
    state.SkipWithError("the generated level does not read");
    return;
  }
  const tc::RuleBoard board(*level);
  const std::uint64_t before = engine::AllocationCounter::Count();
  tc::LevelSolver::Options options;
  options.countLines = false;
  // Declared outside the loop because the counters below read the last solution. They describe a
  // single solve and are therefore not divided by the iterations.
  tc::LevelSolver::Solution s;
  for (auto _ : state) {
    s = tc::LevelSolver::Solve(board, options);
    benchmark::DoNotOptimize(s.par);
  }
  CountAllocations(state, before);
  state.counters["par"] = s.par;
  state.counters["states"] = static_cast<double>(s.nodes);
  state.counters["enemies"] = static_cast<double>(board.Enemies().size());
}
BENCHMARK(BM_SolvePar_Hard20x20Generated_Seed1)->Unit(benchmark::kMillisecond);

// One hint as the game asks for it (the par search alone, capped as the hint caps it) on the
// largest shipped level, from its start and from halfway along its optimal line.
void BM_Hint_Level40(benchmark::State& state, bool halfway) {
  const std::optional<tc::LevelInfo> level =
      Read(std::filesystem::path(TESSELLON_LEVELS_DIR) / "Level40.json");
  if (!level) {
    state.SkipWithError("Level40 does not read");
    return;
  }
  const tc::RuleBoard board(*level);
  tc::LevelSolver::Options options;
  options.countLines = false;
  options.maxNodes = 50'000;  // SwipeHint::MAX_NODES
  tc::LevelSolver::Position from = tc::LevelSolver::StartOf(board);
  if (halfway) {
    // Solving once from the start gives the line, and integer division keeps its first half: of 7
    // swipes, 3 remain.
    std::vector<tc::SwipeRule::Direction> line = tc::LevelSolver::Solve(board, options).line;
    line.resize(line.size() / 2);
    // Playing the half line moves the starting position forward for the timed solves. An outcome
    // other than Moved gives no position to ask a hint from, so the run stops.
    if (tc::LevelSolver::Play(board, from, line) != tc::SwipeRule::Outcome::Moved) {
      state.SkipWithError("the first half of the line does not play");
      return;
    }
  }
  // Counted only now, so that the extra solve and replay of the halfway case are left out.
  const std::uint64_t before = engine::AllocationCounter::Count();
  tc::LevelSolver::Solution s;
  for (auto _ : state) {
    s = tc::LevelSolver::Solve(board, from, options);
    if (s.result != tc::LevelSolver::Result::Solved) state.SkipWithError("no hint");
    benchmark::DoNotOptimize(s.line);
  }
  CountAllocations(state, before);
  // The par is measured from the chosen position, so the halfway case reports the swipes still to
  // go, not the par of the whole level.
  state.counters["swipesLeft"] = s.par;
  state.counters["states"] = static_cast<double>(s.nodes);
}
BENCHMARK_CAPTURE(BM_Hint_Level40, FromStart, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hint_Level40, Halfway, true)->Unit(benchmark::kMicrosecond);

void BM_Generate_Hard8x12_OneLevel(benchmark::State& state) {
  tc::LevelGenerator::Request request;
  request.width = 8;
  request.height = 12;
  request.difficulty = tc::LevelGenerator::Difficulty::Hard;
  // Seeded once, outside the loop: each run of the benchmark begins with the same random sequence.
  engine::RandomGenerator random(1);
  const Templates& t = SharedTemplates();
  for (auto _ : state) {
    std::optional<tc::LevelInfo> level = tc::LevelGenerator::Generate(request, {t.enemy, t.boss}, random);
    if (!level) state.SkipWithError("no level generated");
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_Generate_Hard8x12_OneLevel)->Unit(benchmark::kMillisecond);

}  // namespace

// This expands to the program's main function, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
