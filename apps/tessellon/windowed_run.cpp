// Builds the scene once the window is up, lays the scripted swipes over the window's input,
// writes the probe on the screenshot's frame and, when asked, stops at the first playable frame.
// The probe's report counts as the headless report does: frames and death times from the game
// scene's load, and the loading scene's frames apart.
#include "tessellon/windowed_run.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/game_object.h"
#include "engine/gles3/gles_device.h"
#include "engine/render/render_system.h"
#include "engine/sdl2/windowed_app.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "tessellon/death_watch.h"
#include "tessellon/frame_stats.h"
#include "tessellon/game_report.h"
#include "tessellon/game_session.h"
#include "tessellon/load_error_banner.h"
#include "tessellon/replay_input.h"
#include "tessellon/replay_session.h"
#include "tessellon/screen_probe.h"
#include "tessellon/swipe_driver.h"

namespace tessellon {

using Tessellon::Common::GameManager;
using Tessellon::Common::GameState;

int RunWindowed(const Options& options) {
  std::unique_ptr<engine::World> world = OpenWorld(options);
  if (world == nullptr) return 2;
  std::string error;
  if ((options.recordFile || options.replay) && !ReplaysAllowed(*world, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.replay && !PrepareReplay(*options.replay, *world, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::optional<ReplayRecorder> recorder;
  std::optional<InputPlayer> player;
  std::optional<ReplayStepCursor> replaySteps;
  bool recordFailed = false;
  bool replayDiffers = false;

  std::unique_ptr<OverlaidInput> input;
  std::optional<SwipeDriver> swipes;
  bool started = false;
  bool probeFailed = false;
  std::optional<std::string> loadError;
  DeathWatch deaths;
  std::optional<std::uint64_t> loadingFrames;  // set once the loader has built the game scene

  // With --stats, a frame is sampled from one onFrame to the next: its CPU time includes the
  // drawing and the swap.
  std::optional<FrameStats> stats;
  if (options.stats) stats.emplace();
  bool frameBegun = false;
  const auto drawing = [](engine::World& w) -> std::optional<FrameStats::Drawing> {
    const engine::RenderSystem& render = engine::RenderSystem::Of(w);
    const auto* device = dynamic_cast<const engine::GlesDevice*>(render.Device());
    if (device == nullptr) return std::nullopt;
    return FrameStats::Drawing{device->Stats().drawCalls, render.DrawnFrameCount()};
  };

  engine::WindowedAppSettings app = options.window;
  if (options.replay) {
    replaySteps.emplace(*options.replay);
    app.frameSteps = [&](std::uint64_t) { return replaySteps->Next(); };
  }
  // Swipes given so far; a recorded or replayed run counts the releases it gave.
  auto given = [&] {
    if (player) return player->Releases();
    if (recorder) return recorder->Releases();
    return swipes ? swipes->Given() : 0;
  };
  app.onStart = [&](engine::WindowedApp& running) {
    started = true;
    engine::World& w = running.GetWorld();
    if (!options.swipes.empty() || options.hint) {
      input = std::make_unique<OverlaidInput>(running.Input());
      w.SetInputSource(input.get());
      swipes.emplace(options.swipes, input->Script());
      if (options.hint) swipes->HintWhenDone();
    }
    StartGame(w, options);
    if (options.recordFile) {
      recorder.emplace(options, w, "window");
      engine::InputSource& base =
          input != nullptr ? static_cast<engine::InputSource&>(*input) : running.Input();
      w.SetInputSource(&recorder->Wrap(base));
    }
    if (options.replay) {
      player.emplace(*options.replay, w.GetScreen());
      w.SetInputSource(&*player);
    }
    engine::GameObject* banner = w.CreateGameObject("LoadErrorBanner");
    banner->AddComponent<LoadErrorBanner>();
    w.SetPersistent(banner);  // it watches the game scene that the loader loads
    return true;
  };
  app.onFrame = [&](engine::WindowedApp& running) {
    engine::World& w = running.GetWorld();
    if (stats) {
      if (frameBegun) stats->EndFrame(w, drawing(w));
      stats->BeginFrame();
      frameBegun = true;
    }
    if (recorder) recorder->AfterFrame();
    const bool gameFrame = loadingFrames.has_value();
    if (!gameFrame && InGameScene(w)) {
      loadingFrames = running.FrameCount();
      deaths.SetTimeOrigin(w.GetClock().UnscaledTime());
    }
    const GameManager* manager = GameManager::Instance();
    const bool inGame = manager != nullptr && manager->State() == GameState::InGame;
    if (swipes) swipes->AfterFrame(inGame, w.GetScreen());
    if (gameFrame) deaths.AfterFrame();
    if (options.exitWhenPlayable && (inGame || (manager != nullptr && manager->LevelLoadFailed()))) {
      // A level that cannot be loaded never becomes playable: the run ends as a failure.
      if (!inGame) loadError = manager->LevelLoadError();
      running.RequestStop();
    }
    if (options.probeFile && running.FrameCount() == std::max<std::uint64_t>(options.window.screenshotFrame, 1)) {
      const nlohmann::json report =
          loadingFrames ? BuildReport(running.FrameCount() - *loadingFrames, given(),
                                      deaths.Times(), loadingFrames)
                        : nlohmann::json::object();
      std::string reason;
      if (!WriteProbe(w, report, *options.probeFile, reason)) {
        std::fprintf(stderr, "tessellon: cannot write the probe: %s\n", reason.c_str());
        probeFailed = true;
      }
    }
  };
  app.onStop = [&](engine::WindowedApp& running) {
    if (recorder || player) {
      const std::uint64_t frames = running.FrameCount();
      const nlohmann::json report =
          BuildReport(loadingFrames ? frames - *loadingFrames : 0, given(), deaths.Times(),
                      loadingFrames);
      if (recorder && !recorder->Finish(report, error)) {
        std::fprintf(stderr, "tessellon: %s\n", error.c_str());
        recordFailed = true;
      }
      if (player && !SameReport(*options.replay, report)) replayDiffers = true;
    }
    if (input != nullptr || recorder || player) running.GetWorld().SetInputSource(nullptr);
  };

  const int status = engine::WindowedApp::Run(*world, app);
  if (!started) {
    std::fprintf(stderr,
                 "tessellon: no window could be opened (see the message above); "
                 "--headless runs without one\n");
    return 2;
  }
  if (loadError) {
    std::fprintf(stderr, "tessellon: %s\n", loadError->c_str());
    return 2;
  }
  if (stats) stats->Print(stdout);
  if (probeFailed || recordFailed || replayDiffers) return 1;
  return status;
}

}  // namespace tessellon
