// Everything the editor keeps across its scenes: the document, its live checks, the brush and
// the selection, the palette templates, the status line and the test-play of the edited level
// in the real game scene. The editor scene is rebuilt from it whenever it is loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "editor/editor_document.h"
#include "editor/live_check.h"
#include "engine/math.h"
#include "engine/template.h"
#include "game/authoring/authoring_palettes.h"
#include "game/game_mode.h"

namespace engine {
class World;
}

namespace tessellon::editor {

/// Build indices of the editor's scenes; the game scene keeps its own index.
inline constexpr int EDITOR_SCENE_BUILD_INDEX = 2;
inline constexpr const char* EDITOR_SCENE_NAME = "Editor";

/// What the editor view shows the board through.
enum class ViewCamera : std::uint8_t { Editor, Normal, Orthogonal };

class EditorSession {
 public:
  /// Level{n}.json files are looked up and new ones saved in `levelsDir`.
  EditorSession(engine::World& world, std::filesystem::path levelsDir);

  /// Opens `file`; a path where nothing is becomes a new map saved there. False with `error`
  /// when something is there that is not a level (nothing else changes).
  bool Open(const std::filesystem::path& file, std::string& error);
  /// A new 6 × 6 map saved as the first free Level{n}.json of the levels folder.
  void NewMap();

  /// Registers the editor and game scenes and loads the editor scene.
  void Start();
  /// After every frame: takes the solver's answers and submits the level when it changed.
  void AfterFrame();

  [[nodiscard]] EditorDocument& Document() { return _document; }
  [[nodiscard]] const EditorDocument& Document() const { return _document; }
  [[nodiscard]] LiveCheck& Checks() { return _checks; }
  /// The game's own templates the designer paints with (walls, "Enemy" and "Boss", the hero).
  [[nodiscard]] const Tessellon::Common::AuthoringPalettes& Palettes() const { return _palettes; }
  /// The template a brush paints; none for the eraser.
  [[nodiscard]] engine::TemplateRef TemplateOf(Brush brush) const;
  [[nodiscard]] engine::World& World() { return *_world; }
  [[nodiscard]] const std::filesystem::path& LevelsDir() const { return _levelsDir; }

  // The brush and the selection.
  [[nodiscard]] Brush CurrentBrush() const { return _brush; }
  void SetBrush(Brush brush);
  /// Level given to painted enemies.
  [[nodiscard]] int BrushLevel() const { return _brushLevel; }
  void SetBrushLevel(int level);
  [[nodiscard]] std::optional<engine::Vector2Int> Selected() const { return _selected; }
  /// (x = row, y = column); nullopt clears the selection.
  void Select(std::optional<engine::Vector2Int> cell) { _selected = cell; }
  [[nodiscard]] engine::Vector2 TileScale() const { return _tileScale; }
  void SetTileScale(engine::Vector2 scale);
  [[nodiscard]] ViewCamera View() const { return _view; }
  void SetView(ViewCamera view) { _view = view; }

  // Commands with their status line message.
  void Save();
  void Undo();
  void Redo();
  void ClearAll();
  /// Counts the clear-all commands that emptied the board, so the view clears its tiles at once.
  [[nodiscard]] std::uint64_t Clears() const { return _clears; }
  void ResizeBy(int columns, int rows);
  void FitCameras();
  void LimitToPar();
  /// Changes the selected enemy's level by `delta` (and the brush's, so the next one matches).
  void ChangeSelectedLevel(int delta);
  void ToggleSelectedBoss();
  void EraseSelected();
  /// Opens the previous (-1) or next (+1) Level{n}.json of the levels folder. An edited level
  /// is kept: the first press says so, a second one in a row discards the edits.
  void OpenNeighbour(int step);
  /// Asks for a new map the same way.
  void RequestNewMap();
  /// Moves the authoring camera on view by `offset` (world units).
  void NudgeViewCamera(engine::Vector3 offset);

  /// Saves the level to the test-play file and loads the game scene on it in `mode` (Mining
  /// or Money). False, with the reason on the status line, when the level cannot be played.
  bool StartTestPlay(Tessellon::Common::GameMode mode);
  /// Back from the game to the editor scene, the edit as it was.
  void EndTestPlay();
  [[nodiscard]] bool InTestPlay() const;
  [[nodiscard]] Tessellon::Common::GameMode TestPlayMode() const { return _testPlayMode; }
  [[nodiscard]] const std::filesystem::path& TestPlayFile() const { return _testPlayFile; }

  /// The last command's message and whether it was a failure (shown in red).
  [[nodiscard]] const std::string& Message() const { return _message; }
  [[nodiscard]] bool MessageIsError() const { return _messageIsError; }
  void Say(std::string message, bool isError = false);
  /// Counts the messages said, so a view redraws only when there is a new one.
  [[nodiscard]] std::uint64_t MessageSerial() const { return _messageSerial; }
  /// The file name shown in the title and status line, "*" appended when edited.
  [[nodiscard]] std::string Title() const;

 private:
  /// The first Level{n}.json of the levels folder that does not exist.
  [[nodiscard]] std::filesystem::path FreeLevelFile() const;
  /// A discarding command (open, new) on an edited level: true once it is confirmed.
  bool ConfirmDiscard(int command);

  engine::World* _world;
  std::filesystem::path _levelsDir;
  Tessellon::Common::AuthoringPalettes _palettes;
  EditorDocument _document;
  LiveCheck _checks;
  Brush _brush = Brush::Wall;
  int _brushLevel = 1;
  std::optional<engine::Vector2Int> _selected;
  engine::Vector2 _tileScale{1.0f, 1.0f};
  ViewCamera _view = ViewCamera::Editor;
  std::string _message;
  bool _messageIsError = false;
  std::uint64_t _messageSerial = 0;
  std::uint64_t _clears = 0;
  int _pendingDiscard = 0;
  std::uint64_t _pendingDiscardRevision = 0;
  Tessellon::Common::GameMode _testPlayMode = Tessellon::Common::GameMode::None;
  std::filesystem::path _testPlayFile;
};

}  // namespace tessellon::editor
