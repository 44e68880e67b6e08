// Runs frames until every swipe has been given and the game waits again (or the level has
// ended), then TAIL_SECONDS more, and reports; or, asked to, only up to the first playable frame.
#include "tessellon/headless_run.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/app.h"
#include "engine/headless_driver.h"
#include "game/game_manager.h"
#include "tessellon/death_watch.h"
#include "tessellon/frame_stats.h"
#include "tessellon/game_report.h"
#include "tessellon/game_session.h"
#include "tessellon/replay_input.h"
#include "tessellon/replay_session.h"
#include "tessellon/swipe_driver.h"

namespace tessellon {
namespace {

using Tessellon::Common::GameManager;
using Tessellon::Common::GameState;

std::uint64_t FramesFor(double seconds, double step) {
  return static_cast<std::uint64_t>(std::ceil(seconds / step - 1e-9));
}

// Wall-clock seconds a development run waits, at its end, for the error reports still on their
// way; a slow or dead chat service costs no more than this.
constexpr double REPORT_WAIT_SECONDS = 15.0;

// Runs frames, with real time between them for the requests, until no error report is queued
// or in flight: a run that ends on an error (a level that fails to load) still reports it.
void SendPendingReports(engine::HeadlessDriver& driver) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(REPORT_WAIT_SECONDS);
  while (Corvantis::Core::App::ReportsPending() && std::chrono::steady_clock::now() < deadline) {
    driver.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Plays the recording frame by frame at its own steps, for exactly its frames, and reports;
// status 1 when the report differs from the recording's.
int PlayReplay(const Options& options, engine::World& world, engine::HeadlessDriver& driver) {
  const Replay& replay = *options.replay;
  InputPlayer player(replay, world.GetScreen());
  world.SetInputSource(&player);
  ReplayStepCursor steps(replay);
  DeathWatch deaths;
  std::optional<std::uint64_t> loadingFrames;
  const std::uint64_t total = replay.Frames();
  for (std::uint64_t frame = 1; frame <= total; ++frame) {
    const auto [unscaled, real] = steps.Next();
    world.RunFrame(unscaled, real);
    GameManager* manager = GameManager::Instance();
    if (manager != nullptr && manager->LevelLoadFailed()) {
      std::fprintf(stderr, "tessellon: %s\n", manager->LevelLoadError().c_str());
      SendPendingReports(driver);
      return 2;
    }
    if (!loadingFrames) {
      if (InGameScene(world)) {
        loadingFrames = frame;
        deaths.SetTimeOrigin(world.GetClock().UnscaledTime());
      }
      continue;
    }
    deaths.AfterFrame();
  }
  world.SetInputSource(&driver.Input());
  const nlohmann::json report =
      BuildReport(total - loadingFrames.value_or(total), player.Releases(), deaths.Times(),
                  loadingFrames);
  if (options.report) {
    std::string error;
    if (!WriteReport(report, *options.report, error)) {
      std::fprintf(stderr, "tessellon: %s\n", error.c_str());
      SendPendingReports(driver);
      return 1;
    }
  }
  SendPendingReports(driver);
  return SameReport(replay, report) ? 0 : 1;
}

}  // namespace

int RunHeadless(const Options& options) {
  std::unique_ptr<engine::World> world = OpenWorld(options);
  if (world == nullptr) return 2;
  std::string error;
  if ((options.recordFile || options.replay) && !ReplaysAllowed(*world, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  engine::HeadlessDriver driver(*world, options.dt);
  if (options.replay) {
    if (!PrepareReplay(*options.replay, *world, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    StartGame(*world, options);
    return PlayReplay(options, *world, driver);
  }
  SwipeDriver swipes(options.swipes, driver.Input());
  if (options.hint) swipes.HintWhenDone();
  DeathWatch deaths;
  StartGame(*world, options);
  std::optional<ReplayRecorder> recorder;
  if (options.recordFile) {
    recorder.emplace(options, *world, "headless");
    world->SetInputSource(&recorder->Wrap(driver.Input()));
  }
  // Frames of the loading scene also go into the recording.
  auto runLoadingFrame = [&] {
    driver.RunFrame();
    if (recorder) recorder->AfterFrame();
  };

  // The loading scene's waits run at the fixed step like everything else: no sleeping.
  const std::uint64_t loadingCap = FramesFor(LOADING_SECONDS_CAP, options.dt);
  std::uint64_t loadingFrames = 0;
  while (!InGameScene(*world)) {
    if (loadingFrames >= loadingCap) {
      std::fprintf(stderr,
                   "tessellon: the loading scene did not load the game within %.0f seconds of "
                   "game time\n",
                   LOADING_SECONDS_CAP);
      SendPendingReports(driver);
      return 1;
    }
    runLoadingFrame();
    ++loadingFrames;
  }
  // The report is of the game scene: its frames and times count from the load.
  deaths.SetTimeOrigin(world->GetClock().UnscaledTime());

  const std::uint64_t cap =
      FramesFor(SECONDS_PER_SWIPE_CAP * static_cast<double>(swipes.Count() + 1), options.dt);
  const std::uint64_t tailFrames = FramesFor(TAIL_SECONDS, options.dt);
  std::optional<FrameStats> stats;
  if (options.stats) stats.emplace(static_cast<std::size_t>(cap + tailFrames + 1));
  // No device headless: nothing is drawn.
  const auto runFrame = [&] {
    if (stats) stats->BeginFrame();
    driver.RunFrame();
    if (stats) stats->EndFrame(*world, std::nullopt);
    if (recorder) recorder->AfterFrame();
  };
  std::uint64_t frames = 0;
  bool capped = false;
  bool playable = false;
  for (;;) {
    runFrame();
    ++frames;
    GameManager* manager = GameManager::Instance();
    if (manager != nullptr && manager->LevelLoadFailed()) {
      std::fprintf(stderr, "tessellon: %s\n", manager->LevelLoadError().c_str());
      SendPendingReports(driver);
      return 2;
    }
    const GameState state = manager != nullptr ? manager->State() : GameState::None;
    if (options.exitWhenPlayable && state == GameState::InGame) {
      playable = true;
      break;
    }
    swipes.AfterFrame(state == GameState::InGame, world->GetScreen());
    deaths.AfterFrame();
    const bool waiting = state == GameState::InGame || state == GameState::EndGame;
    // A level that ended takes no more swipes: the rest cannot be given.
    if ((swipes.Finished() && waiting) || (state == GameState::EndGame && driver.Input().Idle())) {
      break;
    }
    if (frames >= cap) {
      capped = true;
      break;
    }
  }
  // Ended at the first playable frame: nothing has played out yet.
  const std::uint64_t tail = playable ? 0 : tailFrames;
  for (std::uint64_t i = 0; i < tail; ++i) {
    runFrame();
    deaths.AfterFrame();
  }
  frames += tail;
  // Beside a report on standard output, the figures go to standard error.
  if (stats) stats->Print(options.report && *options.report == "-" ? stderr : stdout);

  if (capped) {
    std::fprintf(stderr,
                 "tessellon: the game did not wait for a swipe within %.0f seconds of game time "
                 "per swipe; reporting where it stands\n",
                 SECONDS_PER_SWIPE_CAP);
  }
  // A recorded run counts the releases it gave, as its replay will. The report walks the
  // whole world for the HUD, so a run that neither records nor reports does not build it.
  const nlohmann::json report =
      recorder || options.report
          ? BuildReport(frames, recorder ? recorder->Releases() : swipes.Given(), deaths.Times(),
                        loadingFrames)
          : nlohmann::json();
  if (recorder && !recorder->Finish(report, error)) {
    std::fprintf(stderr, "tessellon: %s\n", error.c_str());
    SendPendingReports(driver);
    return 1;
  }
  if (options.report) {
    if (!WriteReport(report, *options.report, error)) {
      std::fprintf(stderr, "tessellon: %s\n", error.c_str());
      SendPendingReports(driver);
      return 1;
    }
  }
  SendPendingReports(driver);
  return capped ? 1 : 0;
}

}  // namespace tessellon
