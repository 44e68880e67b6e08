// Builds the world and the session, opens the level asked for, and runs frames with the script
// laid over the input until it has played out and the checks have settled.
#include "editor/editor_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "editor/editor_script.h"
#include "editor/editor_session.h"
#include "editor/editor_view.h"
#include "engine/audio/audio_system.h"
#include "engine/headless_driver.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "tessellon/app_world.h"
#include "tessellon/game_report.h"
#include "tessellon/swipe_driver.h"

namespace tessellon::editor {
namespace {

using Tessellon::Common::TileKeyType;

// Seconds of game time a script step may take before the run gives up (a level still being
// solved after that is reported as it stands).
constexpr double SECONDS_PER_STEP_CAP = 60.0;
// Frames run after the script, so the last step's effect shows (and test-play plays out).
constexpr int TAIL_FRAMES = 30;

// The editor keeps its own preferences: test-play must not move a player's progress.
std::unique_ptr<engine::World> MakeWorld(const EditorOptions& options, std::string& error) {
  return MakeAppWorld({"Tessellon Editor", "TessellonEditor", "tessellon-editor"},
                      options.dataDir, options.assetsDir, error);
}

// The world, the session with the level asked for, and the parsed script; nullptr after
// printing why when any of them fails.
struct Setup {
  std::unique_ptr<engine::World> world;
  std::unique_ptr<EditorSession> session;
  std::vector<EditorScript::Step> steps;
};

std::optional<Setup> Prepare(const EditorOptions& options) {
  Setup setup;
  std::string error;
  if (!EditorScript::Parse(options.script, setup.steps, error)) {
    std::fprintf(stderr, "tessellon-editor: %s\n", error.c_str());
    return std::nullopt;
  }
  setup.world = MakeWorld(options, error);
  if (setup.world == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return std::nullopt;
  }
  setup.world->MakeCurrent();
  engine::AudioSystem::Of(*setup.world).Open(options.audio);
  const std::filesystem::path levels =
      options.levelsDir.value_or(setup.world->GetResources().Root() / "LevelInfos");
  setup.session = std::make_unique<EditorSession>(*setup.world, levels);
  if (options.levelFile) {
    if (!setup.session->Open(*options.levelFile, error)) {
      std::fprintf(stderr, "tessellon-editor: %s\n", error.c_str());
      return std::nullopt;
    }
  } else {
    setup.session->NewMap();
  }
  return setup;
}

EditorView* View(engine::World& world) { return world.FindObjectOfType<EditorView>(); }

EditorScript::CellToScreen CellMapper(engine::World& world) {
  return [&world](int row, int col) -> std::optional<engine::Vector2> {
    const EditorView* view = View(world);
    return view != nullptr ? view->CellToScreen(row, col) : std::nullopt;
  };
}

engine::Vector2 ScreenSize(engine::World& world) {
  return {static_cast<float>(world.GetScreen().width), static_cast<float>(world.GetScreen().height)};
}

// A step waits for the checks of the level as it is, and, in test-play, for the game to take
// a swipe, so a script reads the same however fast the solver is.
bool Ready(EditorSession& session) {
  if (session.InTestPlay()) {
    const auto* manager = Tessellon::Common::GameManager::Instance();
    return manager != nullptr && manager->State() != Tessellon::Common::GameState::None &&
           manager->State() != Tessellon::Common::GameState::Wait;
  }
  return session.Checks().Settled() && !session.World().GetScenes().IsLoadPending();
}

// The game is made for a portrait phone: test-play shows it on a portrait screen as tall as the
// editor's, and the editor gets its own size back afterwards.
class TestPlayScreen {
 public:
  /// After each frame: the screen size the run should have now; nullopt when it stays.
  std::optional<engine::Vector2Int> AfterFrame(bool playing, engine::Vector2Int current) {
    if (playing == _playing) return std::nullopt;
    _playing = playing;
    if (playing) {
      _editorSize = current;
      return engine::Vector2Int(std::max(1, current.y * 9 / 16), current.y);
    }
    return _editorSize;
  }

 private:
  bool _playing = false;
  engine::Vector2Int _editorSize{0, 0};
};

}  // namespace

nlohmann::json SessionReport(EditorSession& session) {
  const EditorDocument& document = session.Document();
  const Tessellon::Common::Map_Settings& s = document.Settings();
  nlohmann::json report;
  report["file"] = document.File().string();
  report["dirty"] = document.Dirty();
  report["level"] = s.Level;
  report["width"] = s.Width;
  report["height"] = s.Height;
  report["limitCount"] = s.LimitCount;
  nlohmann::json rows = nlohmann::json::array();
  nlohmann::json enemies = nlohmann::json::array();
  for (int row = 0; row < s.Height; ++row) {
    std::string text;
    for (int col = 0; col < s.Width; ++col) {
      const Tessellon::Common::CellInfo* cell = document.Cell(row, col);
      if (cell == nullptr) {
        text += '?';
        continue;
      }
      switch (cell->Type) {
        case TileKeyType::None: text += '.'; break;
        case TileKeyType::Player: text += 'H'; break;
        case TileKeyType::Wall: text += '#'; break;
        case TileKeyType::Enemy:
          text += cell->IsBoss ? 'B' : 'e';
          enemies.push_back({{"cell", {row, col}}, {"level", cell->Level}, {"boss", cell->IsBoss}});
          break;
        default: text += '?'; break;
      }
    }
    rows.push_back(text);
  }
  report["rows"] = rows;
  report["enemies"] = enemies;
  const LiveCheck::Report& checks = session.Checks().Current();
  static constexpr const char* STATES[] = {"invalid", "solving", "solved", "unsolvable", "unknown"};
  nlohmann::json c;
  c["state"] = STATES[static_cast<int>(checks.state)];
  c["par"] = checks.state == LiveCheck::State::Solved ? nlohmann::json(checks.par) : nlohmann::json();
  c["line"] = checks.state == LiveCheck::State::Solved ? nlohmann::json(checks.line) : nlohmann::json();
  c["problem"] = checks.problem;
  report["checks"] = c;
  report["message"] = session.Message();
  report["messageIsError"] = session.MessageIsError();
  report["scene"] = session.InTestPlay() ? "game" : "editor";
  if (const EditorView* view = View(session.World())) report["status"] = view->StatusText();
  if (session.InTestPlay()) report["game"] = tessellon::BuildReport(0, 0, {});
  return report;
}

int RunEditorHeadless(const EditorOptions& options) {
  std::optional<Setup> setup = Prepare(options);
  if (!setup) return 2;
  engine::World& world = *setup->world;
  world.GetScreen().width = options.window.window.width;
  world.GetScreen().height = options.window.window.height;
  engine::HeadlessDriver driver(world, options.dt);
  EditorSession& session = *setup->session;
  EditorScript script(std::move(setup->steps));
  session.Start();

  const auto cap = static_cast<std::uint64_t>(std::ceil(SECONDS_PER_STEP_CAP / options.dt));
  std::uint64_t sinceProgress = 0;
  std::size_t pending = driver.Input().PendingFrames();
  bool capped = false;
  const EditorScript::CellToScreen mapper = CellMapper(world);
  TestPlayScreen playScreen;
  for (;;) {
    driver.RunFrame();
    session.AfterFrame();
    engine::ScreenInfo& screen = world.GetScreen();
    if (const auto size = playScreen.AfterFrame(session.InTestPlay(), {screen.width, screen.height})) {
      screen.width = size->x;
      screen.height = size->y;
    }
    const bool ready = Ready(session);
    script.AfterFrame(ready, driver.Input(), mapper, ScreenSize(world));
    if (script.Finished(driver.Input()) && ready) break;
    // The solver works in real time, the frames at a fixed step: a wait gives it the time.
    if (!ready && !session.InTestPlay()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::size_t now = driver.Input().PendingFrames();
    sinceProgress = now != pending ? 0 : sinceProgress + 1;
    pending = now;
    if (sinceProgress >= cap) {
      capped = true;
      break;
    }
  }
  for (int i = 0; i < TAIL_FRAMES; ++i) {
    driver.RunFrame();
    session.AfterFrame();
  }
  if (script.Failed()) std::fprintf(stderr, "tessellon-editor: %s\n", script.Failure().c_str());
  if (capped) {
    std::fprintf(stderr, "tessellon-editor: the script made no progress for %.0f seconds of game "
                         "time; reporting where it stands\n", SECONDS_PER_STEP_CAP);
  }
  int status = script.Failed() || capped ? 1 : 0;
  if (options.report) {
    std::string error;
    if (!tessellon::WriteReport(SessionReport(session), *options.report, error)) {
      std::fprintf(stderr, "tessellon-editor: %s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}

int RunEditorWindowed(const EditorOptions& options) {
  std::optional<Setup> setup = Prepare(options);
  if (!setup) return 2;
  engine::World& world = *setup->world;
  EditorSession& session = *setup->session;
  EditorScript script(std::move(setup->steps));
  std::unique_ptr<tessellon::OverlaidInput> input;
  bool started = false;
  EditorScript::CellToScreen mapper = CellMapper(world);

  engine::WindowedAppSettings app = options.window;
  app.onStart = [&](engine::WindowedApp& running) {
    started = true;
    input = std::make_unique<tessellon::OverlaidInput>(running.Input());
    running.GetWorld().SetInputSource(input.get());
    session.Start();
    return true;
  };
  TestPlayScreen playScreen;
  std::uint64_t titleRevision = 0;
  bool titleDirty = false;
  std::filesystem::path titleFile;
  app.onFrame = [&](engine::WindowedApp& running) {
    session.AfterFrame();
    // The title bar names the level, with "*" while it has unsaved edits (made again only
    // when one of them changed).
    const EditorDocument& document = session.Document();
    if (document.Revision() != titleRevision || document.Dirty() != titleDirty ||
        document.File() != titleFile) {
      titleRevision = document.Revision();
      titleDirty = document.Dirty();
      titleFile = document.File();
      running.GetWindow().SetTitle("Tessellon Editor - " + session.Title());
    }
    if (const auto size = playScreen.AfterFrame(session.InTestPlay(), running.GetWindow().Size())) {
      running.GetWindow().SetSize(size->x, size->y);
      running.Input().RefreshScreen();
    }
    script.AfterFrame(Ready(session), input->Script(), mapper, ScreenSize(running.GetWorld()));
  };
  app.onStop = [&](engine::WindowedApp& running) {
    if (input != nullptr) running.GetWorld().SetInputSource(nullptr);
  };
  const int status = engine::WindowedApp::Run(world, app);
  if (!started) {
    std::fprintf(stderr, "tessellon-editor: no window could be opened (see the message above); "
                         "--headless runs without one\n");
    return 2;
  }
  if (script.Failed()) {
    std::fprintf(stderr, "tessellon-editor: %s\n", script.Failure().c_str());
    return status == 0 ? 1 : status;
  }
  return status;
}

}  // namespace tessellon::editor
