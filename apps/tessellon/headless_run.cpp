// Runs frames until every swipe has been given and the game waits again (or the level has
// ended), then TAIL_SECONDS more, and reports; or, asked to, only up to the first playable frame.
#include "tessellon/headless_run.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/headless_driver.h"
#include "game/game_manager.h"
#include "tessellon/death_watch.h"
#include "tessellon/game_report.h"
#include "tessellon/game_session.h"
#include "tessellon/swipe_driver.h"

namespace tessellon {
namespace {

using Tessellon::Common::GameManager;
using Tessellon::Common::GameState;

std::uint64_t FramesFor(double seconds, double step) {
  return static_cast<std::uint64_t>(std::ceil(seconds / step - 1e-9));
}

}  // namespace

int RunHeadless(const Options& options) {
  std::unique_ptr<engine::World> world = OpenWorld(options);
  if (world == nullptr) return 2;
  engine::HeadlessDriver driver(*world, options.dt);
  SwipeDriver swipes(options.swipes, driver.Input());
  DeathWatch deaths;
  StartGame(*world, options);

  // The loading scene's waits run at the fixed step like everything else: no sleeping.
  const std::uint64_t loadingCap = FramesFor(LOADING_SECONDS_CAP, options.dt);
  std::uint64_t loadingFrames = 0;
  while (!InGameScene(*world)) {
    if (loadingFrames >= loadingCap) {
      std::fprintf(stderr,
                   "tessellon: the loading scene did not load the game within %.0f seconds of "
                   "game time\n",
                   LOADING_SECONDS_CAP);
      return 1;
    }
    driver.RunFrame();
    ++loadingFrames;
  }
  // The report is of the game scene: its frames and times count from the load.
  deaths.SetTimeOrigin(world->GetClock().UnscaledTime());

  const std::uint64_t cap =
      FramesFor(SECONDS_PER_SWIPE_CAP * static_cast<double>(swipes.Count() + 1), options.dt);
  std::uint64_t frames = 0;
  bool capped = false;
  bool playable = false;
  for (;;) {
    driver.RunFrame();
    ++frames;
    GameManager* manager = GameManager::Instance();
    if (manager != nullptr && manager->LevelLoadFailed()) {
      std::fprintf(stderr, "tessellon: %s\n", manager->LevelLoadError().c_str());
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
  const std::uint64_t tail = playable ? 0 : FramesFor(TAIL_SECONDS, options.dt);
  for (std::uint64_t i = 0; i < tail; ++i) {
    driver.RunFrame();
    deaths.AfterFrame();
  }
  frames += tail;

  if (capped) {
    std::fprintf(stderr,
                 "tessellon: the game did not wait for a swipe within %.0f seconds of game time "
                 "per swipe; reporting where it stands\n",
                 SECONDS_PER_SWIPE_CAP);
  }
  if (options.report) {
    std::string error;
    if (!WriteReport(BuildReport(frames, swipes.Given(), deaths.Times(), loadingFrames),
                     *options.report, error)) {
      std::fprintf(stderr, "tessellon: %s\n", error.c_str());
      return 1;
    }
  }
  return capped ? 1 : 0;
}

}  // namespace tessellon
