// The editor's commands, the level series it browses and the test-play hand-over to the game.
#include "editor/editor_session.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "editor/editor_view.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/game_settings.h"
#include "game/level/level_file.h"

namespace tessellon::editor {
namespace {

namespace fs = std::filesystem;
using engine::Vector3;
using Tessellon::Common::GameManager;
using Tessellon::Common::GameMode;

// Commands that would discard an edited level.
constexpr int DISCARD_PREVIOUS = 1;
// These ids must differ from each other and from 0, the value _pendingDiscard holds while no
// command waits for a second press.
constexpr int DISCARD_NEXT = 2;
constexpr int DISCARD_NEW = 3;

// Stages whose mode is mining and money: the game picks the presentation from the stage.
constexpr int MINING_STAGE = 1;
constexpr int MONEY_STAGE = 6;

// The number n of a "Level{n}.json" name; nullopt for any other name.
std::optional<int> SeriesNumber(const fs::path& file) {
  // The match is case-sensitive and ignores the folder. "Level12.json" gives 12 and
  // "Level007.json" gives 7, while "Level.json" (a stem of exactly five characters), "level3.json"
  // and "Level2b.json" give nullopt.
  const std::string stem = file.stem().string();
  if (file.extension() != ".json" || !stem.starts_with("Level") || stem.size() == 5) return {};
  int n = 0;
  for (char c : stem.substr(5)) {
    // The bound is tested before the next digit is added, so n is at most 100000 at the
    // multiplication and at most 1000009 after it, which cannot overflow an int.
    if (c < '0' || c > '9' || n > 100000) return {};
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// _document is built from two entries of _palettes, which works because _palettes is declared
// before it: members are initialised in declaration order, whatever this list says. Both at()
// calls need a palette with at least two enemy templates and throw otherwise.
EditorSession::EditorSession(engine::World& world, fs::path levelsDir)
    : _world(&world),
      _levelsDir(std::move(levelsDir)),
      _palettes(Tessellon::Common::AuthoringPalettes::Create(
          Tessellon::Common::GameSettings::Load(world.GetResources()))),
      _document(_palettes.enemys.at(0), _palettes.enemys.at(1)),
      _testPlayFile(world.GetApplication().persistentDataPath / "testplay" / "Level.json") {}

bool EditorSession::Open(const fs::path& file, std::string& error) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // something there and goes to Load instead of becoming a new map.
  if (!fs::exists(fs::symlink_status(file, ec))) {
    // A name outside the series has no number to take, so its level gets number 1. Nothing is
    // written here; the file only appears on the first save.
    _document.New(EditorDocument::DEFAULT_SIDE, EditorDocument::DEFAULT_SIDE,
                  SeriesNumber(file).value_or(1));
    _document.SetFile(file);
    _selected.reset();
    Say(fmt::format("new {} x {} map; Ctrl+S saves it as {}", _document.Width(),
                    _document.Height(), file.string()));
    return true;
  }
  // A failed load returns before the selection or the message is touched, and the caller decides
  // how to report `error`.
  if (!_document.Load(file, error)) return false;
  _selected.reset();
  Say(fmt::format("opened {}", file.string()));
  return true;
}

void EditorSession::NewMap() {
  // The name is free only until something is saved there, so asking for a new map twice without
  // saving yields the same file name again.
  const fs::path file = FreeLevelFile();
  // The level's own number is its place in the series.
  _document.New(EditorDocument::DEFAULT_SIDE, EditorDocument::DEFAULT_SIDE,
                SeriesNumber(file).value_or(1));
  _document.SetFile(file);
  _selected.reset();
  Say(fmt::format("new 6 x 6 map; Ctrl+S saves it as {}", file.string()));
}

fs::path EditorSession::FreeLevelFile() const {
  // Counting from 1 fills gaps first: with Level1.json and Level3.json present, the result is
  // Level2.json.
  for (int n = 1;; ++n) {
    const fs::path file = _levelsDir / fmt::format("Level{}.json", n);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return file;
  }
}

void EditorSession::Start() {
  engine::World& world = *_world;
  // This callback and the sceneLoaded one below keep `this`, so the session must stay at the same
  // address for as long as the world can load scenes. The editor scene is built anew from the
  // session on each load, which is how the edit survives a test-play.
  world.GetScenes().RegisterScene(EDITOR_SCENE_BUILD_INDEX, EDITOR_SCENE_NAME,
                                  [this](engine::World& w) { BuildEditorScene(w, *this); });
  Tessellon::Common::RegisterGameScene(world);
  world.GetScenes().sceneLoaded.Add(engine::Delegate<void(int)>::FromCallable([this](int index) {
    if (index != Tessellon::Common::GAME_SCENE_BUILD_INDEX) return;
    // Built, not started: the manager reads the test-play file when its first frame runs.
    if (auto* manager = _world->FindObjectOfType<GameManager>(true)) {
      manager->SetLevelFileOverride(_testPlayFile);
    }
  }));
  world.GetScenes().LoadScene(EDITOR_SCENE_BUILD_INDEX);
}

void EditorSession::AfterFrame() {
  // The game scene knows nothing of the editor: Escape during test-play is the editor's.
  if (InTestPlay() && !_world->GetScenes().IsLoadPending() &&
      _world->GetInput().GetKeyDown(engine::KeyCode::Escape)) {
    EndTestPlay();
  }
  // Comparing revisions submits each edit state once instead of every frame. Several edits within
  // one frame collapse into a single submission of the latest level.
  if (_checks.Submitted() != _document.Revision()) {
    _checks.Submit(_document.ToLevel(), _document.Revision());
  }
  _checks.Poll();
}

engine::TemplateRef EditorSession::TemplateOf(Brush brush) const {
  switch (brush) {
    case Brush::Hero: return _palettes.Player;
    case Brush::Wall: return _palettes.walls.empty() ? nullptr : _palettes.walls.front();
    case Brush::Enemy: return _document.EnemyTemplate();
    case Brush::Boss: return _document.BossTemplate();
    case Brush::Eraser: break;
  }
  return nullptr;
}

void EditorSession::SetBrush(Brush brush) {
  _brush = brush;
  Say(fmt::format("brush: {}", BrushName(brush)));
}

void EditorSession::SetBrushLevel(int level) {
  // Out-of-range requests are pulled to the nearest limit, so callers may pass a plain sum such as
  // the current level minus 10.
  _brushLevel = std::clamp(level, 0, Tessellon::Common::LevelFile::MAX_LEVEL);
}

void EditorSession::SetTileScale(engine::Vector2 scale) {
  // The lower limit also keeps both scales above zero, which EditorView relies on when it divides
  // a floor position by them to find a cell.
  _tileScale = glm::clamp(scale, engine::Vector2(0.25f), engine::Vector2(4.0f));
  Say(fmt::format("tile scale {:g} x {:g}", _tileScale.x, _tileScale.y));
}

void EditorSession::Say(std::string message, bool isError) {
  // The log line has to be built before the next statement moves the text out of `message`.
  if (isError) engine::Debug::LogWarning("[Editor] " + message);
  _message = std::move(message);
  _messageIsError = isError;
  // The serial rises even when the same text is said twice, so the view can tell a repeated
  // message from an old one.
  ++_messageSerial;
}

std::string EditorSession::Title() const {
  const std::string name =
      _document.File().empty() ? std::string("untitled") : _document.File().filename().string();
  return _document.Dirty() ? name + "*" : name;
}

void EditorSession::Save() {
  std::string error;
  if (_document.Save(error)) {
    Say(fmt::format("saved {}", _document.File().string()));
  } else {
    Say(error, true);
  }
}

void EditorSession::Undo() {
  if (_document.Undo()) Say("undone");
  else Say("nothing to undo");
}

void EditorSession::Redo() {
  if (_document.Redo()) Say("redone");
  else Say("nothing to redo");
}

void EditorSession::ClearAll() {
  if (_document.ClearAll()) {
    // Counted only when the document reports that it cleared something. The view compares this
    // number with the last one it saw and then drops all its tile objects together.
    ++_clears;
    _selected.reset();
    Say("cleared every tile (Ctrl+Z brings them back)");
  }
}

void EditorSession::ResizeBy(int columns, int rows) {
  if (_document.Resize(_document.Width() + columns, _document.Height() + rows)) {
    // Shrinking the map can leave the selection outside it, and the commands on the selected tile
    // look the cell up by these coordinates.
    if (_selected && !_document.Contains(_selected->x, _selected->y)) _selected.reset();
    Say(fmt::format("map size {} x {}, cameras framed again", _document.Width(), _document.Height()));
  } else {
    Say(fmt::format("the map is {} x {} (1 to {} each way)", _document.Width(), _document.Height(),
                    Tessellon::Common::LevelFile::MAX_SIDE));
  }
}

void EditorSession::FitCameras() {
  _document.FitCameras();
  Say("both cameras framed on the board");
}

void EditorSession::LimitToPar() {
  const LiveCheck::Report& report = _checks.Current();
  // A par belongs to the revision it was worked out for. If the level was edited since, the old
  // number is refused even though the report still says Solved.
  if (report.revision != _document.Revision() || report.state == LiveCheck::State::Solving) {
    Say("the par is still being worked out", true);
    return;
  }
  if (report.state != LiveCheck::State::Solved) {
    Say("the level has no par to set", true);
    return;
  }
  _document.SetLimitCount(report.par);
  Say(fmt::format("LimitCount set to the par, {}", report.par));
}

void EditorSession::ChangeSelectedLevel(int delta) {
  if (_selected) {
    const Tessellon::Common::CellInfo* cell = _document.Cell(_selected->x, _selected->y);
    if (cell != nullptr && cell->Type == Tessellon::Common::TileKeyType::Enemy) {
      _document.SetEnemyLevel(_selected->x, _selected->y, cell->Level + delta);
      // The cell is read again so that the brush and the message take the level the document
      // stored, which need not be the sum that was asked for.
      const Tessellon::Common::CellInfo* now = _document.Cell(_selected->x, _selected->y);
      if (now == nullptr) return;
      SetBrushLevel(now->Level);
      Say(fmt::format("{} at {},{} is level {}", now->IsBoss ? "boss" : "enemy", _selected->x,
                      _selected->y, now->Level));
      return;
    }
  }
  // Reached with no selection or with a selected tile that is not an enemy: only the level for
  // enemies painted later changes.
  SetBrushLevel(_brushLevel + delta);
  Say(fmt::format("new enemies get level {}", _brushLevel));
}

void EditorSession::ToggleSelectedBoss() {
  if (!_selected) {
    Say("select an enemy first (click it)", true);
    return;
  }
  const Tessellon::Common::CellInfo* cell = _document.Cell(_selected->x, _selected->y);
  if (cell == nullptr || cell->Type != Tessellon::Common::TileKeyType::Enemy) {
    Say("the selected tile is not an enemy", true);
    return;
  }
  _document.SetBoss(_selected->x, _selected->y, !cell->IsBoss);
  Say(cell->IsBoss ? "made a boss" : "made an ordinary enemy");
}

void EditorSession::EraseSelected() {
  if (_selected && _document.Erase(_selected->x, _selected->y)) {
    Say(fmt::format("erased {},{}", _selected->x, _selected->y));
  }
}

// Two presses of one command at one revision confirm it. Pressing "next" at revision 7 stores (2,
// 7) and returns false; pressing it again matches and returns true. A different command, or an
// edit that moves the revision to 8, fails the match and starts the question over.
bool EditorSession::ConfirmDiscard(int command) {
  if (!_document.Dirty()) return true;
  if (_pendingDiscard == command && _pendingDiscardRevision == _document.Revision()) {
    _pendingDiscard = 0;
    return true;
  }
  _pendingDiscard = command;
  _pendingDiscardRevision = _document.Revision();
  Say("the level has unsaved edits: Ctrl+S saves them, the same key again discards them", true);
  return false;
}

void EditorSession::OpenNeighbour(int step) {
  const std::optional<int> n = SeriesNumber(_document.File());
  // A file outside the series counts as 0, so either direction leads to Level1.json. On
  // Level1.json a step back stays at 1 and opens that same file again.
  const int next = std::max(1, (n ? *n : 0) + step);
  if (!ConfirmDiscard(step < 0 ? DISCARD_PREVIOUS : DISCARD_NEXT)) return;
  const fs::path file = _levelsDir / fmt::format("Level{}.json", next);
  std::string error;
  if (!Open(file, error)) Say(error, true);
}

void EditorSession::RequestNewMap() {
  if (ConfirmDiscard(DISCARD_NEW)) NewMap();
}

void EditorSession::NudgeViewCamera(Vector3 offset) {
  const Tessellon::Common::Map_Settings& s = _document.Settings();
  // Only the position of the camera on view moves; the other three values are passed back
  // unchanged. In the editor's own view this does nothing.
  if (_view == ViewCamera::Normal) {
    _document.SetCameraPoses(s.CamPos + offset, s.CamRotation, s.CamPos_Orthogonal,
                             s.CamRot_Orthogonal);
  } else if (_view == ViewCamera::Orthogonal) {
    _document.SetCameraPoses(s.CamPos, s.CamRotation, s.CamPos_Orthogonal + offset,
                             s.CamRot_Orthogonal);
  }
}

bool EditorSession::StartTestPlay(GameMode mode) {
  const Tessellon::Common::LevelInfo level = _document.ToLevel();
  if (std::string rule = Tessellon::Common::LevelFile::Validate(level); !rule.empty()) {
    Say("cannot play the level: " + rule, true);
    return false;
  }
  std::string error;
  // The editor's own file: its folder is made when missing.
  if (!Tessellon::Common::LevelFile::Write(_testPlayFile, level, &error)) {
    Say("cannot play the level: " + error, true);
    return false;
  }
  // From here on nothing can refuse the test-play. The checks and the file write come first, so a
  // level that cannot be played leaves the mode, the preferences and the scene as they were.
  _testPlayMode = mode;
  engine::PreferenceStore& preferences = _world->GetPreferences();
  preferences.SetInt(GameManager::STAGE_KEY, mode == GameMode::Money ? MONEY_STAGE : MINING_STAGE);
  preferences.SetInt(GameManager::MINING_MODE_STAGE_KEY, 1);
  preferences.SetInt(GameManager::MONEY_MODE_STAGE_KEY, 1);
  _world->GetScenes().LoadScene(Tessellon::Common::GAME_SCENE_BUILD_INDEX);
  Say(fmt::format("test-play in the {} presentation; Escape comes back",
                  mode == GameMode::Money ? "money" : "mining"));
  return true;
}

void EditorSession::EndTestPlay() {
  _testPlayMode = GameMode::None;
  _world->GetScenes().LoadScene(EDITOR_SCENE_BUILD_INDEX);
  Say("back from test-play");
}

bool EditorSession::InTestPlay() const {
  // Decided by the active scene, not by _testPlayMode, which StartTestPlay sets before the game
  // scene has become active.
  return _world->GetScenes().ActiveSceneIndex() == Tessellon::Common::GAME_SCENE_BUILD_INDEX;
}

}  // namespace tessellon::editor
