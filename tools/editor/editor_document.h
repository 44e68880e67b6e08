// The level being edited: a Map_Settings painted cell by cell, with its file, undo and redo,
// and the conversions to and from the level files the game reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/template.h"
#include "game/level/level_file.h"
#include "game/level/level_info.h"
#include "game/level/map_settings.h"

namespace tessellon::editor {

/// What a click paints.
enum class Brush : std::uint8_t { Eraser, Hero, Wall, Enemy, Boss };

/// The brush's name as the palette shows it ("Eraser", "Hero", "Wall", "Enemy", "Boss").
[[nodiscard]] const char* BrushName(Brush brush);

class EditorDocument {
 public:
  /// A new map is this many cells each way.
  static constexpr int DEFAULT_SIDE = 6;
  /// Undo steps kept; the oldest go first.
  static constexpr std::size_t UNDO_DEPTH = 256;
  /// Largest level file the editor opens.
  static constexpr std::size_t MAX_FILE_BYTES = 4u << 20;

  /// `enemy` and `boss` are the templates enemy tiles are painted with; level files name them
  /// ("Enemy", "Boss") and are read back through the same two.
  EditorDocument(engine::TemplateRef enemy, engine::TemplateRef boss);

  /// A blank map of `width` × `height` (clamped to 1 … LevelFile::MAX_SIDE) numbered `level`,
  /// with its cameras framed, no file, no history.
  void New(int width = DEFAULT_SIDE, int height = DEFAULT_SIDE, int level = 1);
  /// Opens a level file. On failure nothing changes and `error` holds one line naming the file.
  bool Load(const std::filesystem::path& file, std::string& error);
  /// Writes the level to `file` atomically and makes it the document's file. Refused, with the
  /// target left as it was, when the level breaks a file invariant (it could not be opened
  /// again), when `file` is not a regular file, or when its folder is missing or not writable.
  bool SaveAs(const std::filesystem::path& file, std::string& error);
  /// SaveAs to the document's file; an error when it has none.
  bool Save(std::string& error);

  [[nodiscard]] const Tessellon::Common::Map_Settings& Settings() const { return _settings; }
  /// The level as the game reads it.
  [[nodiscard]] Tessellon::Common::LevelInfo ToLevel() const {
    return Tessellon::Common::LevelInfo(_settings);
  }
  [[nodiscard]] const std::filesystem::path& File() const { return _file; }
  void SetFile(std::filesystem::path file) { _file = std::move(file); }
  /// Edited since it was opened or saved.
  [[nodiscard]] bool Dirty() const { return _revision != _savedRevision; }
  /// Names the level's state: a new number for every edit and load, the number of the state
  /// returned to for an undo or redo.
  [[nodiscard]] std::uint64_t Revision() const { return _revision; }

  [[nodiscard]] int Width() const { return _settings.Width; }
  [[nodiscard]] int Height() const { return _settings.Height; }
  [[nodiscard]] bool Contains(int row, int col) const;
  /// The tile at (row, col); nullptr outside the map.
  [[nodiscard]] const Tessellon::Common::CellInfo* Cell(int row, int col) const;
  [[nodiscard]] const engine::TemplateRef& EnemyTemplate() const { return _enemy; }
  [[nodiscard]] const engine::TemplateRef& BossTemplate() const { return _boss; }

  // Edits. Each returns whether the level changed; each change is one undo step, except that
  // the changes between BeginStroke and EndStroke (one drag of the mouse) are one together.
  void BeginStroke();
  void EndStroke();
  /// Paints (row, col). The hero is unique: painting it moves it. An enemy or boss gets `level`.
  bool Paint(int row, int col, Brush brush, int level);
  bool Erase(int row, int col) { return Paint(row, col, Brush::Eraser, 0); }
  /// The level of the enemy at (row, col), clamped to 0 … LevelFile::MAX_LEVEL.
  bool SetEnemyLevel(int row, int col, int level);
  /// Makes the enemy at (row, col) a boss or an ordinary enemy, template and flag together.
  bool SetBoss(int row, int col, bool isBoss);
  /// A new size; tiles inside both sizes stay, the cameras are framed again.
  bool Resize(int width, int height);
  /// Every tile empty.
  bool ClearAll();
  bool SetLimitCount(int limitCount);
  bool SetLevelNumber(int level);
  /// The two camera poses (position and Euler degrees of the normal and the top-down pose).
  bool SetCameraPoses(engine::Vector3 position, engine::Vector3 rotation,
                      engine::Vector3 orthogonalPosition, engine::Vector3 orthogonalRotation);
  /// Both camera poses framed on the board as the shipped levels are.
  bool FitCameras();

  [[nodiscard]] bool CanUndo() const { return !_undo.empty(); }
  [[nodiscard]] bool CanRedo() const { return !_redo.empty(); }
  bool Undo();
  bool Redo();

 private:
  // Records the state before a change (once per stroke) and marks the change.
  void WillChange();
  void Changed();
  [[nodiscard]] Tessellon::Common::TemplateResolver Resolver() const;
  [[nodiscard]] Tessellon::Common::CellInfo* MutableCell(int row, int col);

  engine::TemplateRef _enemy;
  engine::TemplateRef _boss;
  Tessellon::Common::Map_Settings _settings;
  std::filesystem::path _file;
  struct Snapshot {
    Tessellon::Common::Map_Settings settings;
    std::uint64_t revision = 0;
  };
  std::vector<Snapshot> _undo;
  std::vector<Snapshot> _redo;
  // Puts the current state on `to` and makes the newest of `from` current.
  bool StepHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
  bool _inStroke = false;
  bool _strokeRecorded = false;
  std::uint64_t _revision = 1;
  std::uint64_t _nextRevision = 2;
  std::uint64_t _savedRevision = 1;
};

}  // namespace tessellon::editor
