// The game scene under load: a money level whose bosses stand on 25-coin stacks and a mining
// level of 60 stones, played headless with real swipes (CPU and heap allocations per warm
// frame); the largest shipped board drawn in the game's window by the software renderer in both
// modes (frames per second); and the time from spawning the game's executable to its first frame
// that takes a swipe, headless and windowed. The last two are also given as a ratio to an empty
// frame loop of the engine measured in the same run.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/allocation_report.h"
#include "core/loader.h"
#include "engine/allocation_counter.h"
#include "engine/audio/audio_system.h"
#include "engine/gles3/gles_device.h"
#include "engine/headless_driver.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/sdl2/sdl_input.h"
#include "engine/sdl2/window.h"
#include "engine/sdl2/windowed_app.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/level/level_file.h"
#include "game/level/level_info.h"

extern char** environ;

namespace {

namespace tc = Tessellon::Common;
using engine::Vector2;
using engine::Vector3;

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
std::filesystem::path WriteLevel(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                                 int limitCount = 10) {
  // Only the template names reach the file; the game resolves them to its own templates.
  static const engine::TemplateRef enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  tc::LevelInfo level;
  level.Level = 1;
  level.LimitCount = limitCount;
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

// A world for the game (or, without assets, an empty one) keeping preferences in the scratch
// folder.
std::unique_ptr<engine::World> MakeWorld(const std::filesystem::path& assets) {
  engine::WorldSettings settings;
  settings.application.persistentDataPath = Scratch() / "data";
  settings.assetsPath = assets;
  settings.screen.width = SCREEN_WIDTH;
  settings.screen.height = SCREEN_HEIGHT;
  return std::make_unique<engine::World>(std::move(settings));
}

// The shared generator's seed at process start, given again to every game a benchmark starts.
constexpr std::uint32_t GAME_SEED = 0;

// Loads the game scene at `stage`, playing `level` when one is given. The shared random
// generator starts over first, so a benchmark's drops and scatter follow the same stream
// whichever benchmarks ran before it and however many iterations they took.
void StartGame(engine::World& world, int stage, const std::filesystem::path& level) {
  engine::Random::InitState(GAME_SEED);
  world.GetPreferences().SetInt(tc::GameManager::STAGE_KEY, stage);
  tc::RegisterGameScene(world);
  world.GetScenes().LoadScene(tc::GAME_SCENE_BUILD_INDEX);
  if (!level.empty()) world.FindObjectOfType<tc::GameManager>(true)->SetLevelFileOverride(level);
}

tc::GameState CurrentGameState() {
  const tc::GameManager* manager = tc::GameManager::Instance();
  return manager != nullptr ? manager->State() : tc::GameState::None;
}

// The game scene in a world of its own, run headless. Its sound renders offline, as a headless
// `tessellon` run's does: a sound lasts as many frames as in play however fast the frames run,
// so the audio manager's sources run short no more often than in the game.
struct Game {
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;

  Game(int stage, const std::filesystem::path& level) {
    engine::AudioSettings audio = engine::AudioSystem::DefaultSettings();
    audio.output = engine::AudioSettings::Output::Loopback;
    engine::AudioSystem::SetDefaultSettings(audio);
    world = MakeWorld(Assets());
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    StartGame(*world, stage, level);
  }
  ~Game() {
    driver.reset();
    world.reset();
  }
  [[nodiscard]] bool Ready() const { return world != nullptr; }

  [[nodiscard]] static tc::GameState State() { return CurrentGameState(); }
  void Frame() { driver->RunFrame(); }
  bool RunUntilInGame(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (State() == tc::GameState::InGame) return true;
      Frame();
    }
    return State() == tc::GameState::InGame;
  }
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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
      ++_plays;
      return _game->RunUntilInGame(600);
    }
    if (state == tc::GameState::InGame) {
      const Vector2 from(SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.5f);
      input.Drag(from, from + _swipes[_next % _swipes.size()] * 200.0f, 4);
      ++_next;
      ++_played;
    }
    return true;
  }

  // Swipes queued so far, over every play of the level.
  [[nodiscard]] std::int64_t Played() const { return _played; }
  // Plays of the level ended and retried so far.
  [[nodiscard]] std::int64_t Plays() const { return _plays; }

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
  std::int64_t _played = 0;
  std::int64_t _plays = 0;
};

const Vector2 R(1.0f, 0.0f);
const Vector2 L(-1.0f, 0.0f);
const Vector2 U(0.0f, 1.0f);
const Vector2 D(0.0f, -1.0f);

void PlayLevel(benchmark::State& state, int stage, const std::filesystem::path& level,
               std::vector<Vector2> swipes, bench::Guard guard) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  Game game(stage, level);
  if (!game.Ready() || !game.RunUntilInGame(600)) {
    state.SkipWithError("the game did not start");
    return;
  }
  Player player(game, std::move(swipes));
  if (!player.WarmUp()) {
    state.SkipWithError("the level did not end while warming up");
    return;
  }
  bench::HeapTally tally;
  tally.Pause();
  const std::int64_t playedBefore = player.Played();
  for (auto _ : state) {
    state.PauseTiming();
    const bool ok = player.Prepare();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the game stopped taking swipes");
      return;
    }
    tally.Resume();
    game.Frame();
    tally.Pause();
  }
  const std::int64_t played = std::max<std::int64_t>(player.Played() - playedBefore, 1);
  state.counters["heap_calls_per_swipe"] =
      static_cast<double>(tally.Calls()) / static_cast<double>(played);
  bench::ReportAllocations(state, tally, state.iterations(), "allocs_per_frame", guard);
  state.SetItemsProcessed(state.iterations());
}

void BM_PlayMoneyBossLevel(benchmark::State& state) {
  PlayLevel(state, 6, MoneyBossLevel(), {R, U, L, D}, bench::Guard::Malloc);
}
BENCHMARK(BM_PlayMoneyBossLevel)->Unit(benchmark::kMicrosecond);

void BM_PlayMiningLevel60Stones(benchmark::State& state) {
  PlayLevel(state, 1, MiningLevel(), {R, U, L, U, R, U, L, U, R, U, L, U}, bench::Guard::Malloc);
}
BENCHMARK(BM_PlayMiningLevel60Stones)->Unit(benchmark::kMicrosecond);

// side × side: rows of ordinary enemies joined by rows of walls with a gap at alternate ends,
// the hero at the start of the first row and a boss the hero outgrows at the end of the path,
// cleared by one line of swipes (R U L U ... U). `swipes` receives that line.
std::filesystem::path SerpentineLevel(int side, std::vector<Vector2>& swipes) {
  std::vector<std::vector<std::string>> rows;
  swipes.clear();
  int enemies = 0;
  int column = 0;  // where the hero stands on the current enemy row
  for (int r = 0; r < side - 1; ++r) {
    if (r % 2 == 0) {
      rows.push_back(r == 0 ? Row({"P"}, side - 1, "e1") : Row({}, side, "e1"));
      enemies += r == 0 ? side - 1 : side;
      swipes.push_back(column == 0 ? R : L);
      column = column == 0 ? side - 1 : 0;
      swipes.push_back(U);  // through the next gap, or into the boss
    } else {
      std::vector<std::string> wall = Row({}, side, "#");
      wall[static_cast<std::size_t>(column)] = ".";
      rows.push_back(wall);
    }
  }
  std::vector<std::string> top = Row({}, side, "#");
  top[static_cast<std::size_t>(column)] = "b" + std::to_string(std::max(1, enemies / 2));
  rows.push_back(top);
  return WriteLevel("serpentine_" + std::to_string(side), rows, static_cast<int>(swipes.size()));
}

// CPU time of the calling thread: a frame's cost without the other processes of a busy machine.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Simulation per frame over whole plays of a serpentine level, headless (the world's update,
// physics, animation and UI): one iteration plays the level from its first swipe to its end and
// retries it, every frame timed in CPU time of the main thread. Counters: sim_us_per_frame, frames per play, and heap calls at
// the malloc level per warm swipe and per frame (the retry's included). The workload grows with
// side²; the time per frame should grow no faster.
void BM_PlaySerpentine(benchmark::State& state) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  const int side = static_cast<int>(state.range(0));
  const int stage = static_cast<int>(state.range(1));
  std::vector<Vector2> swipes;
  const std::filesystem::path level = SerpentineLevel(side, swipes);
  const auto swipeCount = static_cast<std::int64_t>(swipes.size());
  Game game(stage, level);
  if (!game.Ready() || !game.RunUntilInGame(600)) {
    state.SkipWithError("the game did not start");
    return;
  }
  Player player(game, std::move(swipes));
  // Several plays, at least 60 swipes: the pools hand their objects out in another order on
  // each, each object's buffers reach their size the first time it is used, and the random
  // energy drops of a mining level reach their most at once.
  const std::int64_t warmPlays =
      std::max<std::int64_t>(3, 60 / std::max<std::int64_t>(swipeCount, 1));
  for (std::int64_t i = 0; i < warmPlays; ++i) {
    if (!player.WarmUp()) {
      state.SkipWithError("the level did not end while warming up");
      return;
    }
  }
  bench::HeapTally tally;
  tally.Pause();
  double seconds = 0.0;
  std::int64_t frames = 0;
  const std::int64_t playedBefore = player.Played();
  for (auto _ : state) {
    // Prepare() retries the level once it has ended, which ends the play.
    const std::int64_t plays = player.Plays();
    const std::int64_t playStart = player.Played();
    double playSeconds = 0.0;
    for (int i = 0; i < 60 * 600; ++i) {
      if (!player.Prepare() || player.Plays() != plays) break;
      tally.Resume();
      const double start = ThreadCpuSeconds();
      game.Frame();
      playSeconds += ThreadCpuSeconds() - start;
      tally.Pause();
      ++frames;
    }
    if (player.Plays() == plays || player.Played() - playStart != swipeCount) {
      state.SkipWithError("a play of the level did not end after its line of swipes");
      return;
    }
    state.SetIterationTime(playSeconds);
    seconds += playSeconds;
  }
  const std::int64_t played = std::max<std::int64_t>(player.Played() - playedBefore, 1);
  const auto perPlay = static_cast<double>(state.iterations());
  state.counters["sim_us_per_frame"] =
      seconds * 1e6 / static_cast<double>(std::max<std::int64_t>(frames, 1));
  state.counters["frames_per_play"] = static_cast<double>(frames) / perPlay;
  state.counters["heap_calls_per_swipe"] =
      static_cast<double>(tally.Calls()) / static_cast<double>(played);
  state.counters["cells"] = static_cast<double>(side * side);
  bench::ReportAllocations(state, tally, frames, "allocs_per_frame");
}
BENCHMARK(BM_PlaySerpentine)
    ->ArgNames({"side", "stage"})
    ->ArgsProduct({{5, 10, 20}, {1, 6}})
    ->UseManualTime()
    ->Iterations(1)  // a play after the warm-up one: the smoke run stays short
    ->Unit(benchmark::kMillisecond);

// The video driver of the game's window: SDL_VIDEODRIVER when set, x11 when there is a display,
// otherwise SDL's offscreen driver, which still draws through Mesa's GL.
std::string VideoDriver() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' ? "x11" : "offscreen";
}

// The window and GL device of the windowed game, opened as engine::WindowedApp opens them.
class GameWindow {
 public:
  GameWindow() {
    setenv("SDL_VIDEODRIVER", VideoDriver().c_str(), 1);
    _window = engine::Window::Create(engine::WindowSettings{}, &_error);
    if (_window != nullptr) _device = engine::GlesDevice::Create(&_error);
    if (_device != nullptr) {
      const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      _renderer = renderer != nullptr ? renderer : "unknown renderer";
    }
  }
  ~GameWindow() {
    // The device frees its GL objects while the window's context still exists.
    _device.reset();
    _window.reset();
  }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  [[nodiscard]] bool Ready() const { return _device != nullptr; }
  [[nodiscard]] const std::string& Error() const { return _error; }
  [[nodiscard]] const std::string& Renderer() const { return _renderer; }
  [[nodiscard]] engine::Window& Get() { return *_window; }
  [[nodiscard]] engine::GlesDevice& Device() { return *_device; }

 private:
  std::unique_ptr<engine::Window> _window;
  std::unique_ptr<engine::GlesDevice> _device;
  std::string _error;
  std::string _renderer;
};

// A world drawn in the window with the window's input, each frame run as engine::WindowedApp
// runs one at a fixed step: events pumped, the world's frame (drawing included), the swap. The
// frame is then waited for: the offscreen driver's swap shows nothing, so Mesa could leave the
// frame unrasterised, where presenting it on a display would have to finish it.
class WindowedWorld {
 public:
  WindowedWorld(GameWindow& window, std::unique_ptr<engine::World> world)
      : _window(&window), _world(std::move(world)) {
    engine::RenderSystem::Of(*_world).SetDevice(&_window->Device());
    _input = std::make_unique<engine::SdlInput>(*_world, _window->Get());
    _world->SetInputSource(_input.get());
  }
  ~WindowedWorld() {
    _world->SetInputSource(nullptr);
    engine::RenderSystem::Of(*_world).SetDevice(nullptr);
    _input.reset();
    _world.reset();
  }
  WindowedWorld(const WindowedWorld&) = delete;
  WindowedWorld& operator=(const WindowedWorld&) = delete;

  [[nodiscard]] engine::World& GetWorld() { return *_world; }
  void Frame() {
    _input->Pump();
    _world->RunFrame(STEP, STEP);
    _window->Get().SwapBuffers();
    _window->Device().Finish();
  }
  void Frames(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) Frame();
  }

 private:
  static constexpr double STEP = 1.0 / 60.0;

  GameWindow* _window;
  std::unique_ptr<engine::World> _world;
  std::unique_ptr<engine::SdlInput> _input;
};

// Frames per second (items per second) of the game in its window playing `level` at `stage`,
// drawn by the software renderer, with the heap allocations and draw calls per warm frame.
// ratio_to_empty_loop is its frame time over that of an empty world (a camera only) drawn in the
// same window and device for as many frames right after.
void DrawLevel(benchmark::State& state, int stage, const std::filesystem::path& level) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  GameWindow window;
  if (!window.Ready()) {
    state.SkipWithError(("no window with GL (" + VideoDriver() + "): " + window.Error()).c_str());
    return;
  }
  double gameSeconds = 0.0;
  std::uint64_t draws = 0;
  {
    WindowedWorld game(window, MakeWorld(Assets()));
    StartGame(game.GetWorld(), stage, level);
    for (int i = 0; i < 600 && CurrentGameState() != tc::GameState::InGame; ++i) game.Frame();
    if (CurrentGameState() != tc::GameState::InGame) {
      state.SkipWithError("the game did not start");
      return;
    }
    game.Frames(60);
    bench::HeapTally tally;
    const std::uint64_t drawsBefore = window.Device().Stats().drawCalls;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) game.Frame();
    gameSeconds = SecondsSince(start);
    draws = window.Device().Stats().drawCalls - drawsBefore;
    bench::ReportAllocations(state, tally, state.iterations());
  }
  double emptySeconds = 0.0;
  {
    WindowedWorld empty(window, MakeWorld({}));
    empty.GetWorld().CreateGameObject("Main Camera")->AddComponent<engine::Camera>()->SetIsMain(true);
    empty.Frames(60);
    const Clock::time_point start = Clock::now();
    empty.Frames(state.iterations());
    emptySeconds = SecondsSince(start);
  }
  const auto frames = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations());
  state.counters["draws_per_frame"] = static_cast<double>(draws) / frames;
  state.counters["ratio_to_empty_loop"] = gameSeconds / std::max(emptySeconds, 1e-9);
  state.counters["empty_loop_fps"] = frames / std::max(emptySeconds, 1e-9);
  state.SetLabel(std::string(stage == 1 ? "mining" : "money") + ", " + VideoDriver() + ", " +
                 window.Renderer());
}

// User and system CPU seconds of the whole process so far, the driver's threads included.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One second (60 frames at 60 fps, in real time) of a window left alone, run by the window's own
// frame loop once the scene has settled: the CPU time of the process over that second, in
// cores, and the frames drawn and shown. skip:0 draws every frame, as before frames in which
// nothing visible changed were passed over; skip:1 passes them over. scene:0 is a still
// engine scene (a lit 20 x 20 board of cubes); scene:1 and scene:6 are the game at the start of
// Level1 in mining and money, whose hero and enemies idle-animate (so they keep drawing).
void BM_IdleSecondInWindow(benchmark::State& state) {
  engine::Debug::SetFilterLogType(engine::LogType::Warning);
  const auto scene = static_cast<int>(state.range(0));
  const bool skip = state.range(1) != 0;
  constexpr std::uint64_t IDLE_FRAMES = 60;
  constexpr std::uint64_t SETTLE_FRAMES = 30;
  constexpr std::uint64_t MAX_START_FRAMES = 1200;
  double cpu = 0.0;
  double wall = 0.0;
  std::uint64_t shown = 0;
  std::uint64_t runs = 0;
  for (auto _ : state) {
    std::unique_ptr<engine::World> world =
        MakeWorld(scene == 0 ? std::filesystem::path{} : Assets());
    engine::WindowedAppSettings settings;
    settings.window.width = SCREEN_WIDTH;
    settings.window.height = SCREEN_HEIGHT;
    settings.skipUnchangedFrames = skip;
    std::optional<std::uint64_t> settledAt;
    std::uint64_t shownAtStart = 0;
    double cpuAtStart = 0.0;
    Clock::time_point wallAtStart;
    bool failed = false;
    settings.onStart = [&](engine::WindowedApp& app) {
      engine::World& w = app.GetWorld();
      if (scene != 0) {
        StartGame(w, scene, Assets() / "LevelInfos" / "Level1.json");
        return true;
      }
      engine::GameObject* eye = w.CreateGameObject("Main Camera");
      eye->GetTransform()->SetPosition(Vector3(9.5f, 24.0f, -14.0f));
      eye->GetTransform()->LookAt(Vector3(9.5f, 0.0f, 9.5f));
      eye->AddComponent<engine::Camera>()->SetIsMain(true);
      w.CreateGameObject("Sun")->AddComponent<engine::Light>();
      for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 20; ++col) {
          engine::GameObject* cube =
              engine::Primitives::CreateObject(w, engine::PrimitiveType::Cube, "Cube");
          cube->GetTransform()->SetPosition(
              Vector3(static_cast<float>(col), 0.0f, static_cast<float>(row)));
        }
      }
      return true;
    };
    settings.onFrame = [&](engine::WindowedApp& app) {
      const std::uint64_t frame = app.FrameCount();
      if (!settledAt) {
        const bool ready = scene == 0 || CurrentGameState() == tc::GameState::InGame;
        if (ready) settledAt = frame + SETTLE_FRAMES;
        if (frame > MAX_START_FRAMES) {
          failed = true;
          app.RequestStop();
        }
        return;
      }
      if (frame == *settledAt) {
        shownAtStart = app.PresentedFrameCount();
        cpuAtStart = ProcessCpuSeconds();
        wallAtStart = Clock::now();
      } else if (frame == *settledAt + IDLE_FRAMES) {
        cpu += ProcessCpuSeconds() - cpuAtStart;
        wall += SecondsSince(wallAtStart);
        shown += app.PresentedFrameCount() - shownAtStart;
        ++runs;
        app.RequestStop();
      }
    };
    if (engine::WindowedApp::Run(*world, settings) != 0 || failed) {
      state.SkipWithError(
          ("the window or the scene could not start (" + VideoDriver() + ")").c_str());
      return;
    }
    state.SetIterationTime(cpu / static_cast<double>(std::max<std::uint64_t>(runs, 1)));
  }
  const auto count = static_cast<double>(std::max<std::uint64_t>(runs, 1));
  state.counters["cpu_cores"] = cpu / std::max(wall, 1e-9);
  state.counters["cpu_seconds"] = cpu / count;
  state.counters["frames_shown"] = static_cast<double>(shown) / count;
  const char* workload = scene == 0   ? "still engine scene"
                         : scene == 1 ? "mining Level1"
                                      : "money Level1";
  state.SetLabel(std::string(workload) +
                 (skip ? ", unchanged frames passed over" : ", every frame drawn") + ", " +
                 VideoDriver());
}
BENCHMARK(BM_IdleSecondInWindow)
    ->ArgNames({"scene", "skip"})
    ->ArgsProduct({{0, 1, 6}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Stage 1 plays mining, stage 6 money.
void BM_DrawLargestBoard(benchmark::State& state) {
  DrawLevel(state, static_cast<int>(state.range(0)), LargestShippedLevel());
}
BENCHMARK(BM_DrawLargestBoard)->ArgName("stage")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// 20 × 20: rows of level-1 enemies joined by wall rows with a gap at alternating ends, and a
// boss at the end of the last row: the fullest board a level can show. Cleared by R U L U ...
std::filesystem::path Serpentine20x20Level() {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(Row({"P"}, 19, "e1"));
  for (int r = 1; r < 19; ++r) {
    if (r % 2 == 0) {
      rows.push_back(Row({}, 20, "e1"));
    } else if (r % 4 == 1) {
      std::vector<std::string> wall = Row({}, 19, "#");
      wall.push_back(".");
      rows.push_back(wall);
    } else {
      rows.push_back(Row({"."}, 19, "#"));
    }
  }
  std::vector<std::string> last = Row({}, 19, "e1");
  last.push_back("b30");
  rows.push_back(last);
  return WriteLevel("serpentine_20x20", rows);
}

void BM_DrawSerpentine20x20(benchmark::State& state) {
  DrawLevel(state, static_cast<int>(state.range(0)), Serpentine20x20Level());
}
BENCHMARK(BM_DrawSerpentine20x20)
    ->ArgName("stage")
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);

// The numbers of the shipped level files (LevelN.json), in order: however many ship.
std::vector<int> ShippedLevelNumbers() {
  std::vector<int> numbers;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Assets() / "LevelInfos", error)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view PREFIX = "Level";
    constexpr std::string_view SUFFIX = ".json";
    if (name.size() <= PREFIX.size() + SUFFIX.size() || !name.starts_with(PREFIX) ||
        !name.ends_with(SUFFIX)) {
      continue;
    }
    const std::string digits =
        name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        digits.size() > 6) {
      continue;
    }
    numbers.push_back(std::stoi(digits));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Both modes for every shipped level; level 0 (no file) when none is found, so the run says so.
void ShippedLevelArgs(benchmark::internal::Benchmark* benchmark) {
  std::vector<int> numbers = ShippedLevelNumbers();
  if (numbers.empty()) numbers.push_back(0);
  for (const int stage : {1, 6}) {
    for (const int number : numbers) benchmark->Args({stage, number});
  }
}

// Every shipped level (the number is the file's) in both modes.
void BM_DrawShippedLevel(benchmark::State& state) {
  const auto number = static_cast<int>(state.range(1));
  if (number == 0) {
    const std::string folder = (Assets() / "LevelInfos").string();
    state.SkipWithError(("no shipped level files in " + folder).c_str());
    return;
  }
  DrawLevel(state, static_cast<int>(state.range(0)),
            Assets() / "LevelInfos" / ("Level" + std::to_string(number) + ".json"));
}
BENCHMARK(BM_DrawShippedLevel)
    ->ArgNames({"stage", "level"})
    ->Apply(ShippedLevelArgs)
    ->Unit(benchmark::kMillisecond);

#if defined(TESSELLON_EXE) && defined(EMPTY_FRAME_LOOP_EXE)

// Longer than any start-up could take: a child still running then is stuck.
constexpr std::chrono::seconds SPAWN_TIMEOUT{60};

std::string CommandText(const std::vector<std::string>& argv) {
  std::string text = std::filesystem::path(argv.front()).filename().string();
  for (std::size_t i = 1; i < argv.size(); ++i) text += " " + argv[i];
  return text;
}

// Runs `argv` with standard output and error on /dev/null and `env` ("NAME=value") over this
// process's environment. The seconds from the spawn until it has exited, and in `cpuSeconds`
// (when given) the user and system CPU time it used; nullopt, with the reason in `error`, when
// it cannot start, exits with a status other than 0, dies of a signal or is still running after
// SPAWN_TIMEOUT.
std::optional<double> TimeRun(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env, std::string& error,
                              double* cpuSeconds = nullptr, double* peakMib = nullptr) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(argv.front(), ec)) {
    error = argv.front() + " is missing (build it first)";
    return std::nullopt;
  }
  std::vector<std::string> variables = env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    const std::string_view name = variable.substr(0, variable.find('=') + 1);
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
      return std::string_view(mine).substr(0, mine.find('=') + 1) == name;
    });
    if (!replaced) variables.emplace_back(variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = argv;
  std::vector<char*> args;
  for (std::string& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, args.front(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "cannot start " + argv.front() + ": " + std::strerror(spawned);
    return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      error = "cannot wait for " + CommandText(argv) + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (Clock::now() - start > SPAWN_TIMEOUT) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      error = CommandText(argv) + " did not exit within " +
              std::to_string(SPAWN_TIMEOUT.count()) + " s";
      return std::nullopt;
    }
    // Short enough not to matter next to a start-up of tens of milliseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const double seconds = SecondsSince(start);
  if (cpuSeconds != nullptr) {
    const auto toSeconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    *cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
  }
  if (peakMib != nullptr) *peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (WIFSIGNALED(status)) {
    error = CommandText(argv) + " died of signal " + std::to_string(WTERMSIG(status));
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = CommandText(argv) + " exited with status " + std::to_string(WEXITSTATUS(status)) +
            " (run it by hand to see why)";
    return std::nullopt;
  }
  return seconds;
}

// Seconds from spawning the game's executable until it has exited at the end of its first frame
// that takes a swipe (--exit-when-playable), headless or in a window, against an empty frame
// loop of the engine (bench/game/empty_loop) spawned as many times in the same run, started the
// same way and ending after its first frame. Both run once untimed first, so the executables,
// the libraries and the data folders are warm. The game starts in the loading scene, whose
// loader waits by design (the logo's second and its fade of about a second) before it loads the
// game scene: in the window those are real seconds, headless they are frames simulated at the
// fixed step without sleeping. Counters: seconds_to_playable and empty_loop_seconds (means),
// ratio_to_empty_loop, loader_designed_wait_seconds (the part of seconds_to_playable that is
// the loader's designed waits: about 2 in the window, 0 headless), seconds_beyond_designed_waits,
// headless loading_frames (the loading scene's simulated frames, from the report), and
// peak_rss_mib and empty_loop_peak_rss_mib (the largest peak resident set of the runs).
void BM_StartToPlayable(benchmark::State& state) {
  const bool windowed = state.range(0) != 0;
  const std::vector<std::string> env = {"ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy",
                                        "SDL_VIDEODRIVER=" + VideoDriver()};
  const std::filesystem::path data = Scratch() / (windowed ? "start_windowed" : "start_headless");
  std::vector<std::string> game = {TESSELLON_EXE, "--exit-when-playable", "--data-dir",
                                   (data / "game").string()};
  std::vector<std::string> empty = {EMPTY_FRAME_LOOP_EXE, "--data-dir", (data / "empty").string()};
  const std::filesystem::path report = data / "report.json";
  if (!windowed) {
    game.emplace_back("--headless");
    empty.emplace_back("--headless");
    game.insert(game.end(), {"--report", report.string()});
  }
  std::filesystem::create_directories(data);
  std::string error;
  if (!TimeRun(game, env, error) || !TimeRun(empty, env, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double gameSeconds = 0.0;
  double emptySeconds = 0.0;
  double gamePeakMib = 0.0;
  double emptyPeakMib = 0.0;
  for (auto _ : state) {
    double gamePeak = 0.0;
    double emptyPeak = 0.0;
    const std::optional<double> toPlayable = TimeRun(game, env, error, nullptr, &gamePeak);
    const std::optional<double> emptyLoop =
        toPlayable ? TimeRun(empty, env, error, nullptr, &emptyPeak) : std::nullopt;
    if (!emptyLoop) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(*toPlayable);
    gameSeconds += *toPlayable;
    emptySeconds += *emptyLoop;
    gamePeakMib = std::max(gamePeakMib, gamePeak);
    emptyPeakMib = std::max(emptyPeakMib, emptyPeak);
  }
  const auto runs = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["seconds_to_playable"] = gameSeconds / runs;
  state.counters["empty_loop_seconds"] = emptySeconds / runs;
  state.counters["ratio_to_empty_loop"] = gameSeconds / std::max(emptySeconds, 1e-9);
  // Peak resident sets (the largest of the runs), game and empty loop, in MiB.
  state.counters["peak_rss_mib"] = gamePeakMib;
  state.counters["empty_loop_peak_rss_mib"] = emptyPeakMib;
  // The logo's wait and the fade, which ends in the first frame past one second of it.
  const double designedWait =
      windowed ? static_cast<double>(Corvantis::Core::Loader::LOGO_SECONDS) + 1.0 + 1.0 / 60.0
               : 0.0;
  state.counters["loader_designed_wait_seconds"] = designedWait;
  state.counters["seconds_beyond_designed_waits"] = gameSeconds / runs - designedWait;
  if (!windowed) {
    std::ifstream in(report);
    const nlohmann::json written = nlohmann::json::parse(in, nullptr, false);
    if (written.is_object() && written.contains("loadingFrames") &&
        written["loadingFrames"].is_number()) {
      state.counters["loading_frames"] = written["loadingFrames"].get<double>();
    }
  }
  state.SetLabel(windowed ? "windowed, " + VideoDriver() : std::string("headless"));
}
// A few spawns suffice: each is a whole start-up, and the smoke run stays short.
BENCHMARK(BM_StartToPlayable)
    ->ArgName("windowed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

#if defined(GODOT_EMPTY_SCENE_DIR)

// CPU time (user + system) from spawning the game headless until it has exited at the end of
// its first frame that takes a swipe, against Godot 3.2's headless server running an empty 3D
// scene (a camera, a cube and a script that quits on the first frame, bench/game/
// godot_empty_scene) and the engine's empty frame loop, spawned alternately in the same run.
// Designed waits (the loading scene's logo and fade) run at a fixed step headless and cost only
// the CPU of their frames. Counters: mean CPU seconds of each and the game's ratio to both.
void BM_StartCpuAgainstGodot(benchmark::State& state) {
  const std::string godot = "/usr/bin/godot3-server";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(godot, ec)) {
    // Not an error: the anchor is optional on a build machine.
    for (auto _ : state) state.SetIterationTime(0.0);
    state.SetLabel("skipped: godot3-server is not installed (apt-get install godot3-server)");
    return;
  }
  const std::filesystem::path data = Scratch() / "start_cpu";
  const std::filesystem::path godotHome = data / "godot_home";
  std::filesystem::create_directories(godotHome, ec);
  const std::vector<std::string> env = {"ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy",
                                        "SDL_VIDEODRIVER=offscreen"};
  // Godot keeps its logs and editor settings under the home folders: a scratch one.
  const std::vector<std::string> godotEnv = {"HOME=" + godotHome.string(),
                                             "XDG_DATA_HOME=" + godotHome.string(),
                                             "XDG_CONFIG_HOME=" + godotHome.string(),
                                             "XDG_CACHE_HOME=" + godotHome.string()};
  const std::vector<std::string> game = {TESSELLON_EXE, "--headless", "--exit-when-playable",
                                         "--data-dir", (data / "game").string()};
  const std::vector<std::string> empty = {EMPTY_FRAME_LOOP_EXE, "--headless", "--data-dir",
                                          (data / "empty").string()};
  const std::vector<std::string> anchor = {godot, "--path", GODOT_EMPTY_SCENE_DIR};
  std::string error;
  double cpu = 0.0;
  if (!TimeRun(game, env, error) || !TimeRun(empty, env, error) ||
      !TimeRun(anchor, godotEnv, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> gameCpu;
  std::vector<double> emptyCpu;
  std::vector<double> godotCpu;
  for (auto _ : state) {
    if (!TimeRun(game, env, error, &cpu)) break;
    gameCpu.push_back(cpu);
    if (!TimeRun(empty, env, error, &cpu)) break;
    emptyCpu.push_back(cpu);
    if (!TimeRun(anchor, godotEnv, error, &cpu)) break;
    godotCpu.push_back(cpu);
    state.SetIterationTime(gameCpu.back());
  }
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
  };
  const double gameMedian = median(gameCpu);
  state.counters["game_cpu_seconds"] = gameMedian;
  state.counters["empty_loop_cpu_seconds"] = median(emptyCpu);
  state.counters["godot_cpu_seconds"] = median(godotCpu);
  state.counters["ratio_to_godot"] = gameMedian / std::max(median(godotCpu), 1e-9);
  state.counters["ratio_to_empty_loop"] = gameMedian / std::max(median(emptyCpu), 1e-9);
  state.SetLabel("headless, medians");
}
BENCHMARK(BM_StartCpuAgainstGodot)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

#endif

#endif

}  // namespace
