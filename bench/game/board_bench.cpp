// The cost of the board: resolving swipes on the largest board, and building and releasing a
// level of the real game scene. Warm swipes and warm rebuilds must not allocate (cells and
// enemies come from pools, the lists keep their capacity); one that does reports an error,
// which fails the smoke run.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <any>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/allocation_report.h"
#include "engine/allocation_counter.h"
#include "engine/audio/audio_system.h"
#include "engine/game_object.h"
#include "engine/headless_driver.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/units/enemy_pool.h"
#include "game/units/enemy_unit.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/level/level_file.h"
#include "game/level/level_info.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_pool.h"
#include "game/board/move_manager.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"

namespace {

namespace tc = Tessellon::Common;

using bench::ReportAllocations;

std::filesystem::path SceneDataDir(const char* name) {
  const char* tmp = std::getenv("TESSELLON_TEST_TMP");
  std::filesystem::path dir =
      (tmp != nullptr && *tmp != '\0') ? std::filesystem::path(tmp)
                                       : std::filesystem::temp_directory_path();
  dir /= name;
  std::filesystem::create_directories(dir);
  return dir;
}

// A 20 × 20 board of bare units: the hero in the middle, ordinary enemies everywhere else, a
// boss too strong to pass below the hero and a wall to its left.
struct ResolveScene {
  engine::World world;
  engine::HeadlessDriver driver{world};
  tc::GameManager* manager = nullptr;
  tc::Board* board = nullptr;
  tc::PlayerUnit* player = nullptr;

  explicit ResolveScene(tc::GameMode mode) {
    engine::GameObject* managerObject = world.CreateGameObject("GameManager");
    managerObject->SetActive(false);  // its scene start routine does not run
    manager = managerObject->AddComponent<tc::GameManager>();
    manager->Init_Vars();
    manager->Mode = mode;

    const auto bare = [](engine::GameObject& root) { root.AddComponent<tc::EnemyUnit>(); };
    const engine::TemplateRef sabrel = engine::Template::Create("SabrelEnemy", bare);
    const engine::TemplateRef money = engine::Template::Create("MoneyEnemy", bare);
    const engine::TemplateRef mining = engine::Template::Create("MiningEnemy", bare);
    auto* enemyPool = world.CreateGameObject("EnemyPool")->AddComponent<tc::EnemyPool>();
    enemyPool->SetKeyPrefabs({sabrel});
    enemyPool->Init();
    auto* moneyPool = world.CreateGameObject("MoneyGamePool")->AddComponent<tc::MoneyGamePool>();
    moneyPool->SetKeyPrefabs({money});
    moneyPool->Init();
    auto* miningPool =
        world.CreateGameObject("MiningGamePool")->AddComponent<tc::MiningGamePool>();
    miningPool->SetKeyPrefabs({mining});
    miningPool->Init();
    auto* swaper = world.CreateGameObject("PrefabSwaper")->AddComponent<tc::PrefabSwaper>();
    swaper->SetSabrelGamePrefabs({sabrel});
    swaper->SetMoneyGamePrefabs({money});
    swaper->SetMiningGamePrefabs({mining});
    swaper->Init();

    player = world.CreateGameObject("Player")->AddComponent<tc::PlayerUnit>();
    auto* mover = world.CreateGameObject("MoveManager")->AddComponent<tc::MoveManager>();
    board = world.CreateGameObject("Board")->AddComponent<tc::Board>();
    board->SetPlayer(player);
    board->SetMoveManager(mover);
    player->SetBoard(board);

    tc::LevelInfo level;
    level.Width = 20;
    level.Height = 20;
    level.CellCount = 400;
    for (int i = 0; i < 400; ++i) {
      const int row = i / 20;
      const int col = i % 20;
      tc::CellInfo info;
      const engine::Vector2 index{static_cast<float>(row), static_cast<float>(col)};
      if (row == 10 && col == 10) {
        info.Init(index, tc::TileKeyType::Player, nullptr);
      } else if (row == 10 && col == 2) {
        info.Init(index, tc::TileKeyType::Wall, nullptr);
      } else {
        info.Init(index, tc::TileKeyType::Enemy, sabrel);
        const bool boss = row == 3 && col == 10;
        info.SetUnitInfo(boss, boss ? 1000 : 1);
      }
      level.CellInfos.push_back(info);
    }
    board->Init(level, 1);
    driver.RunFrame();
  }
};

constexpr tc::InputEvent SWIPES[] = {tc::InputEvent::Swipe_Left, tc::InputEvent::Swipe_Right,
                                     tc::InputEvent::Swipe_Up, tc::InputEvent::Swipe_Down};

// One iteration resolves a swipe in each direction from the middle of the board, then
// unclaims what it claimed so that the next iteration walks the same paths.
void BM_BoardResolveSwipe(benchmark::State& state) {
  engine::Debug::SetStderrEnabled(false);
  ResolveScene scene(static_cast<tc::GameMode>(state.range(0)));
  tc::Board& board = *scene.board;
  const auto resolveAll = [&board] {
    int claimed = 0;
    for (const tc::InputEvent swipe : SWIPES) {
      engine::Vector2 dest;
      int level = 0;
      benchmark::DoNotOptimize(board.ResolveSwipe(swipe, dest, level));
      benchmark::DoNotOptimize(dest);
      for (const auto& enemy : board.EnemyOnPath()) enemy->SetIsCount(false);
      claimed += static_cast<int>(board.EnemyOnPath().size());
    }
    return claimed;
  };
  const int claimedPerIteration = resolveAll();  // warm
  if (claimedPerIteration != 9 + 7 + 9 + 6) state.SkipWithError("unexpected paths");

  bench::HeapTally before;
  for (auto _ : state) benchmark::DoNotOptimize(resolveAll());
  ReportAllocations(state, before, state.iterations() * 4, "allocs_per_swipe");
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_BoardResolveSwipe)
    ->ArgNames({"mode"})
    ->Arg(static_cast<int>(tc::GameMode::Money))
    ->Arg(static_cast<int>(tc::GameMode::Mining))
    ->Unit(benchmark::kMicrosecond);

// The sword-mode template that the shipped series names for its ordinary enemies.
engine::TemplateRef SeriesEnemyKey(const tc::LevelInfo& series) {
  for (const tc::CellInfo& info : series.CellInfos) {
    if (info.Type == tc::TileKeyType::Enemy) return info.KeyPrefab;
  }
  return {};
}

// The largest board a level may have, 20 × 20, with the series' enemy template. Row 0 holds
// the hero, three floor cells, a wall and an enemy beyond it, so a swipe right and back plays
// the same slide for ever; above it every third cell is an enemy, every seventh a wall, and a
// boss stands in the top row.
tc::LevelInfo FullBoard(const tc::LevelInfo& series) {
  const engine::TemplateRef enemyKey = SeriesEnemyKey(series);
  tc::LevelInfo level = series;
  level.Width = tc::LevelFile::MAX_SIDE;
  level.Height = tc::LevelFile::MAX_SIDE;
  level.CellCount = level.Width * level.Height;
  level.CellInfos.clear();
  for (int i = 0; i < level.CellCount; ++i) {
    const int row = i / level.Width;
    const int col = i % level.Width;
    tc::TileKeyType type = tc::TileKeyType::None;
    if (row == 0) {
      type = col == 0   ? tc::TileKeyType::Player
             : col == 4 ? tc::TileKeyType::Wall
             : col == 5 ? tc::TileKeyType::Enemy
                        : tc::TileKeyType::None;
    } else if (i % 7 == 0) {
      type = tc::TileKeyType::Wall;
    } else if (i % 3 == 0) {
      type = tc::TileKeyType::Enemy;
    }
    tc::CellInfo info;
    info.Init(engine::Vector2{static_cast<float>(row), static_cast<float>(col)}, type,
              type == tc::TileKeyType::Enemy ? enemyKey : nullptr);
    const bool boss = type == tc::TileKeyType::Enemy && row == level.Height - 1;
    info.SetUnitInfo(boss, boss ? 40 : 1 + i % 4);
    level.CellInfos.push_back(info);
  }
  return level;
}

// The real game scene in a scratch data folder, with its own level released and `level` built
// in the mode of `stage` instead. `error` is set when the scene has no board or level.
struct GameSceneBench {
  std::filesystem::path data;
  std::optional<engine::World> world;
  std::optional<engine::HeadlessDriver> driver;
  tc::GameManager* manager = nullptr;
  tc::Board* board = nullptr;
  std::optional<tc::LevelInfo> series;  // the first level of the shipped series
  std::string error;

  explicit GameSceneBench(const char* name) : data(SceneDataDir(name)) {
    // The sound renders offline, as in a headless run: a sound lasts as many frames as in
    // play, however fast the frames run.
    engine::AudioSettings audio = engine::AudioSystem::DefaultSettings();
    audio.output = engine::AudioSettings::Output::Loopback;
    engine::AudioSystem::SetDefaultSettings(audio);
    engine::WorldSettings settings;
    settings.application.persistentDataPath = data;
#ifdef TESSELLON_GAME_ASSETS
    settings.assetsPath = TESSELLON_GAME_ASSETS;
#endif
    world.emplace(settings);
    driver.emplace(*world);
    tc::BuildGameScene(*world);
    driver->RunFrames(3);
    manager = tc::GameManager::Instance();
    board = manager != nullptr ? manager->GameBoard() : nullptr;
    series = tc::GameManager::LoadSeriesLevel(1, &error);
    if (board == nullptr || !series) error = "the game scene has no board or level: " + error;
    else error.clear();
  }
  GameSceneBench(const GameSceneBench&) = delete;
  GameSceneBench& operator=(const GameSceneBench&) = delete;
  ~GameSceneBench() {
    driver.reset();
    world.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }

  // The scene built its own level in the stored stage's mode: release it in that mode.
  void Play(const tc::LevelInfo& level, int stage) {
    board->Release();
    driver->RunFrame();
    manager->Init_TempSetting(stage);
    board->Init(level, stage);
    driver->RunFrames(2);
  }
};

// The real game scene; one iteration releases the level and builds it again (both build
// steps), as the retry button does.
void BM_BoardRebuild(benchmark::State& state) {
  engine::Debug::SetStderrEnabled(false);
  const int stage = static_cast<int>(state.range(0));
  const bool full = state.range(1) != 0;
  GameSceneBench scene("board_bench");
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  const tc::LevelInfo level = full ? FullBoard(*scene.series) : *scene.series;
  scene.Play(level, stage);
  const auto rebuild = [&] {
    scene.board->Release();
    scene.driver->RunFrame();
    scene.board->Init(level, stage);
    scene.driver->RunFrames(2);
  };
  for (int i = 0; i < 3; ++i) rebuild();  // warm: pools and lists at their size

  bench::HeapTally before;
  for (auto _ : state) rebuild();
  ReportAllocations(state, before, state.iterations(), "allocs_per_rebuild");
  state.counters["cells"] = static_cast<double>(level.CellCount);
}
BENCHMARK(BM_BoardRebuild)
    ->ArgNames({"stage", "full"})
    ->Args({1, 0})  // mining, the first shipped level
    ->Args({6, 0})  // money
    ->Args({1, 1})  // mining, 20 × 20
    ->Args({6, 1})  // money
    ->Unit(benchmark::kMicrosecond);

// MovePlayer on the real game scene and a 20 × 20 board: one iteration plays a swipe right and
// a swipe back along row 0, each from the swipe event to the state InGame again (resolution,
// play sequence, mover, the hero's turn and run). The enemies left keep the level going.
void BM_BoardPlaySwipe(benchmark::State& state) {
  engine::Debug::SetStderrEnabled(false);
  const int stage = static_cast<int>(state.range(0));
  GameSceneBench scene("board_bench_play");
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  scene.Play(FullBoard(*scene.series), stage);
  scene.manager->StartGame();
  bool stuck = false;
  const auto play = [&](tc::InputEvent swipe) {
    scene.manager->InputEventBus()->DoEvent(swipe, std::any{});
    if (!scene.driver->RunUntil([&] { return scene.manager->State() == tc::GameState::InGame; },
                                600)) {
      stuck = true;
    }
  };
  const auto both = [&] {
    play(tc::InputEvent::Swipe_Right);
    play(tc::InputEvent::Swipe_Left);
  };
  for (int i = 0; i < 3; ++i) both();  // warm
  const int movedBefore = scene.board->SwipesMoved();

  bench::HeapTally before;
  for (auto _ : state) both();
  ReportAllocations(state, before, state.iterations() * 2, "allocs_per_swipe");
  state.counters["heap_calls_per_swipe"] =
      static_cast<double>(before.Calls()) / static_cast<double>(state.iterations() * 2);
  if (stuck || scene.board->SwipesMoved() - movedBefore != state.iterations() * 2) {
    state.SkipWithError("a swipe did not play out");
  }
}
BENCHMARK(BM_BoardPlaySwipe)
    ->ArgNames({"stage"})
    ->Arg(1)   // mining
    ->Arg(6)   // money
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
