// The game scene under load: a money level whose bosses stand on 25-coin stacks and a mining
// level of 60 stones, played headless with real swipes (CPU and heap allocations per warm
// frame); the largest shipped board drawn by the software renderer in both modes (frames per
// second); and the time from an empty process to the first frame that takes a swipe, as a
// ratio to an empty frame loop of the engine measured in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/allocation_report.h"
#include "engine/allocation_counter.h"
#include "engine/gles3/egl_offscreen_context.h"
#include "engine/gles3/gles_device.h"
#include "engine/headless_driver.h"
#include "engine/log.h"
#include "engine/render/render_system.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/level_file.h"
#include "game/level_info.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Vector2;

constexpr int SCREEN_WIDTH = 540;
constexpr int SCREEN_HEIGHT = 960;

std::filesystem::path Assets() {
#ifdef TESSELLON_GAME_ASSETS
  return TESSELLON_GAME_ASSETS;
#else
  return {};
#endif
}

// A scratch folder for preferences and generated levels, removed when the run ends.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    const char* root = std::getenv("TESSELLON_TEST_TMP");
    path = root != nullptr ? root : std::filesystem::temp_directory_path();
    path /= "game_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

std::filesystem::path Scratch() {
  static const ScratchDir dir;
  return dir.path;
}

// Levels written from rows of tokens, row 0 (the bottom) first: P hero, . floor, # wall,
// eN enemy of level N, bN boss of level N.
std::filesystem::path WriteLevel(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
  // Only the template names reach the file; the game resolves them to its own templates.
  static const engine::TemplateRef enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  tc::LevelInfo level;
  level.Level = 1;
  level.LimitCount = 10;
  level.Height = static_cast<int>(rows.size());
  level.Width = static_cast<int>(rows.front().size());
  level.CellCount = level.Width * level.Height;
  level.CamPos = {static_cast<float>(level.Width) * 0.5f, 12.0f, -6.0f};
  level.CamRotation = {55.0f, 0.0f, 0.0f};
  level.CamPos_Orthogonal = {static_cast<float>(level.Width) * 0.5f, 14.0f,
                             static_cast<float>(level.Height) * 0.5f};
  level.CamRotation_Orthogonal = {90.0f, 0.0f, 0.0f};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& token = rows[r][c];
      tc::CellInfo cell;
      const Vector2 index(static_cast<float>(r), static_cast<float>(c));
      if (token == "P") {
        cell.Init(index, tc::TileKeyType::Player, nullptr);
      } else if (token == "#") {
        cell.Init(index, tc::TileKeyType::Wall, nullptr);
      } else if (token[0] == 'e' || token[0] == 'b') {
        cell.Init(index, tc::TileKeyType::Enemy, enemy);
        cell.SetUnitInfo(token[0] == 'b', std::stoi(token.substr(1)));
      } else {
        cell.Init(index, tc::TileKeyType::None, nullptr);
      }
      level.CellInfos.push_back(cell);
    }
  }
  const std::filesystem::path file = Scratch() / (name + ".json");
  tc::LevelFile::Write(file, level);
  return file;
}

std::vector<std::string> Row(std::vector<std::string> head, int count, const std::string& fill) {
  for (int i = 0; i < count; ++i) head.push_back(fill);
  return head;
}

// Width 20: the first row and the two corridor ends feed the hero 22 levels, the top row 16
// more, then three level-38 bosses (the level's strongest, so 25 coins each) fall in one swipe.
// Cleared by R U L D.
std::filesystem::path MoneyBossLevel() {
  std::vector<std::string> corridor = Row({"e1"}, 18, "#");
  corridor.push_back("e1");
  std::vector<std::string> top = Row({"b38", "b38", "b38"}, 17, "e1");
  return WriteLevel("money_bosses", {Row({"P"}, 19, "e1"), corridor, top});
}

// 10 × 13: rows of stones joined by wall rows with a gap at alternating ends, sixty stones in
// all. Cleared by R U L U R U L U R U L U.
std::filesystem::path MiningLevel() {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(Row({"P"}, 9, "e1"));
  for (int r = 1; r < 12; ++r) {
    if (r % 2 == 0) {
      rows.push_back(Row({}, 10, "e1"));
    } else if (r % 4 == 1) {
      std::vector<std::string> wall = Row({}, 9, "#");
      wall.push_back(".");
      rows.push_back(wall);
    } else {
      rows.push_back(Row({"."}, 9, "#"));
    }
  }
  rows.push_back(Row({"e1"}, 9, "."));
  return WriteLevel("mining_stones", rows);
}

// The largest shipped board, by cell count.
std::filesystem::path LargestShippedLevel() {
  std::filesystem::path largest;
  int cells = -1;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Assets() / "LevelInfos", error)) {
    // Any enemy name will do: only the size is read.
    static const engine::TemplateRef any = engine::Template::Create("Any", [](engine::GameObject&) {});
    const std::optional<tc::LevelInfo> level =
        tc::LevelFile::Read(entry.path(), [](std::string_view) { return any; }, nullptr);
    if (level && level->CellCount > cells) {
      cells = level->CellCount;
      largest = entry.path();
    }
  }
  return largest;
}

// The game scene in a world of its own, optionally drawn through the software renderer.
struct Game {
  std::unique_ptr<engine::EglOffscreenContext> context;
  std::unique_ptr<engine::GlesDevice> device;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;
  std::string error;
  std::uint64_t frames = 0;

  Game(int stage, const std::filesystem::path& level, bool draw) {
    if (draw) {
      context = engine::EglOffscreenContext::Create(SCREEN_WIDTH, SCREEN_HEIGHT, &error);
      if (context == nullptr) return;
      device = engine::GlesDevice::Create(&error);
      if (device == nullptr) return;
    }
    engine::WorldSettings settings;
    settings.application.persistentDataPath = Scratch() / "data";
    settings.assetsPath = Assets();
    settings.screen.width = SCREEN_WIDTH;
    settings.screen.height = SCREEN_HEIGHT;
    world = std::make_unique<engine::World>(std::move(settings));
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    if (device != nullptr) engine::RenderSystem::Of(*world).SetDevice(device.get());
    world->GetPreferences().SetInt(tc::GameManager::STAGE_KEY, stage);
    tc::RegisterGameScene(*world);
    world->GetScenes().LoadScene(tc::GAME_SCENE_BUILD_INDEX);
    if (!level.empty()) world->FindObjectOfType<tc::GameManager>(true)->SetLevelFileOverride(level);
  }
  ~Game() {
    if (world != nullptr) engine::RenderSystem::Of(*world).SetDevice(nullptr);
    driver.reset();
    world.reset();
    device.reset();
  }
  [[nodiscard]] bool Ready() const { return world != nullptr; }

  [[nodiscard]] static tc::GameState State() {
    const tc::GameManager* manager = tc::GameManager::Instance();
    return manager != nullptr ? manager->State() : tc::GameState::None;
  }
  void Frame() {
    driver->RunFrame();
    ++frames;
  }
  bool RunUntilInGame(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (State() == tc::GameState::InGame) return true;
      Frame();
    }
    return State() == tc::GameState::InGame;
  }
};

// Plays swipes in a loop through real drags: the next one as soon as the game waits, and the
// level again (a retry, not measured) once it has ended.
class Player {
 public:
  Player(Game& game, std::vector<Vector2> swipes) : _game(&game), _swipes(std::move(swipes)) {}

  // Before a measured frame: queues the next drag or restarts the level. False when the game
  // no longer answers.
  bool Prepare() {
    engine::ScriptedInput& input = _game->driver->Input();
    if (!input.Idle()) return true;
    const tc::GameState state = Game::State();
    if (state == tc::GameState::EndGame) {
      _game->driver->RunSeconds(2.0);
      tc::GameManager::Instance()->Retry();
      _next = 0;
      return _game->RunUntilInGame(600);
    }
    if (state == tc::GameState::InGame) {
      const Vector2 from(SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.5f);
      input.Drag(from, from + _swipes[_next % _swipes.size()] * 200.0f, 4);
      ++_next;
    }
    return true;
  }

  // A whole play of the level and a restart: every pool, list and routine frame at its size.
  bool WarmUp() {
    for (int i = 0; i < 60 * 120; ++i) {
      const std::size_t before = _next;
      if (!Prepare()) return false;
      _game->Frame();
      if (_next < before) return true;  // restarted once
    }
    return false;
  }

 private:
  Game* _game;
  std::vector<Vector2> _swipes;
  std::size_t _next = 0;
};

const Vector2 R(1.0f, 0.0f);
const Vector2 L(-1.0f, 0.0f);
const Vector2 U(0.0f, 1.0f);
const Vector2 D(0.0f, -1.0f);

void PlayLevel(benchmark::State& state, int stage, const std::filesystem::path& level,
               std::vector<Vector2> swipes) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  Game game(stage, level, false);
  if (!game.Ready() || !game.RunUntilInGame(600)) {
    state.SkipWithError("the game did not start");
    return;
  }
  Player player(game, std::move(swipes));
  if (!player.WarmUp()) {
    state.SkipWithError("the level did not end while warming up");
    return;
  }
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool ok = player.Prepare();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the game stopped taking swipes");
      return;
    }
    const std::uint64_t before = engine::AllocationCounter::Count();
    game.Frame();
    allocations += engine::AllocationCounter::Count() - before;
  }
  bench::ReportAllocations(state, engine::AllocationCounter::Count() - allocations,
                           state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_PlayMoneyBossLevel(benchmark::State& state) {
  PlayLevel(state, 6, MoneyBossLevel(), {R, U, L, D});
}
BENCHMARK(BM_PlayMoneyBossLevel)->Unit(benchmark::kMicrosecond);

void BM_PlayMiningLevel60Stones(benchmark::State& state) {
  PlayLevel(state, 1, MiningLevel(), {R, U, L, U, R, U, L, U, R, U, L, U});
}
BENCHMARK(BM_PlayMiningLevel60Stones)->Unit(benchmark::kMicrosecond);

// Frames per second of the drawn game (items per second) on the largest shipped board.
void BM_DrawLargestBoard(benchmark::State& state) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  const int stage = static_cast<int>(state.range(0));
  Game game(stage, LargestShippedLevel(), true);
  if (!game.Ready()) {
    state.SkipWithError(("no GL: " + game.error).c_str());
    return;
  }
  if (!game.RunUntilInGame(600)) {
    state.SkipWithError("the game did not start");
    return;
  }
  game.driver->RunFrames(60);
  for (auto _ : state) game.Frame();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(stage == 1 ? "mining" : "money");
}
BENCHMARK(BM_DrawLargestBoard)->ArgName("stage")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// From nothing to the first frame that takes a swipe, against an empty world running as many
// frames: counters "ratio_to_empty_loop" and "frames".
void BM_StartToFirstSwipe(benchmark::State& state) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  const bool draw = state.range(0) != 0;
  using Clock = std::chrono::steady_clock;
  double gameSeconds = 0.0;
  double emptySeconds = 0.0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    {
      Game game(1, {}, draw);
      if (!game.Ready() || !game.RunUntilInGame(600)) {
        state.SkipWithError(("the game did not start " + game.error).c_str());
        return;
      }
      frames = game.frames;
      gameSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.PauseTiming();
    const Clock::time_point emptyStart = Clock::now();
    {
      std::unique_ptr<engine::EglOffscreenContext> context;
      std::unique_ptr<engine::GlesDevice> device;
      if (draw) {
        context = engine::EglOffscreenContext::Create(SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
        device = context != nullptr ? engine::GlesDevice::Create(nullptr) : nullptr;
      }
      engine::World world;
      engine::HeadlessDriver driver(world);
      if (device != nullptr) engine::RenderSystem::Of(world).SetDevice(device.get());
      driver.RunFrames(static_cast<int>(frames));
      engine::RenderSystem::Of(world).SetDevice(nullptr);
    }
    emptySeconds += std::chrono::duration<double>(Clock::now() - emptyStart).count();
    state.ResumeTiming();
  }
  state.counters["ratio_to_empty_loop"] = gameSeconds / std::max(emptySeconds, 1e-9);
  state.counters["frames"] = static_cast<double>(frames);
  state.SetLabel(draw ? "drawn" : "headless");
}
BENCHMARK(BM_StartToFirstSwipe)->ArgName("drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
