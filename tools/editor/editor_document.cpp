// Edits of the level being authored, with snapshots for undo, and its file.
#include "editor/editor_document.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/atomic_file.h"
#include "game/rules/level_framing.h"

namespace tessellon::editor {
namespace {

using Tessellon::Common::CellInfo;
using Tessellon::Common::LevelFile;
using Tessellon::Common::LevelInfo;
using Tessellon::Common::TileKeyType;

// The row goes in the first component and the column in the second, so a CellIndex reads (row,
// col) and not (x, y) on the board.
engine::Vector2 IndexOf(int row, int col) {
  return {static_cast<float>(row), static_cast<float>(col)};
}

}  // namespace

const char* BrushName(Brush brush) {
  switch (brush) {
    case Brush::Eraser: return "Eraser";
    case Brush::Hero: return "Hero";
    case Brush::Wall: return "Wall";
    case Brush::Enemy: return "Enemy";
    case Brush::Boss: return "Boss";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; without it the
  // function would end with no return value.
  return "Eraser";
}

EditorDocument::EditorDocument(engine::TemplateRef enemy, engine::TemplateRef boss)
    : _enemy(std::move(enemy)), _boss(std::move(boss)) {
  // Starting from a blank map means there is at least one cell and the revisions agree before any
  // caller looks at the document.
  New();
}

void EditorDocument::New(int width, int height, int level) {
  width = std::clamp(width, 1, LevelFile::MAX_SIDE);
  height = std::clamp(height, 1, LevelFile::MAX_SIDE);
  _settings = Tessellon::Common::Map_Settings{};
  _settings.Level = std::clamp(level, 0, LevelFile::MAX_LEVEL);
  _settings.Width = width;
  _settings.Height = height;
  _settings.CellCount = width * height;
  _settings.LimitCount = 1;
  _settings.CellInfos.resize(static_cast<std::size_t>(width * height));
  for (int i = 0; i < width * height; ++i) {
    // Cells lie row after row: at width 6, i = 8 is row 1, column 2. Cell and Paint compute the
    // same position back as row * width + col.
    _settings.CellInfos[static_cast<std::size_t>(i)].CellIndex = IndexOf(i / width, i % width);
  }
  // Fit works on a LevelInfo, so the settings are converted once size and cells are in place, and
  // only the four camera values are copied back.
  LevelInfo framed(_settings);
  Tessellon::Common::LevelFraming::Fit(framed);
  _settings.CamPos = framed.CamPos;
  _settings.CamRotation = framed.CamRotation;
  _settings.CamPos_Orthogonal = framed.CamPos_Orthogonal;
  _settings.CamRot_Orthogonal = framed.CamRotation_Orthogonal;
  _file.clear();
  _undo.clear();
  _redo.clear();
  // The number is new, never reused, and also becomes the saved one, so a blank map starts out not
  // dirty.
  _revision = _nextRevision++;
  _savedRevision = _revision;
}

Tessellon::Common::TemplateResolver EditorDocument::Resolver() const {
  // The lambda holds its own copies of the two references, so it does not depend on the document
  // staying alive. Any other name resolves to nullptr.
  return [enemy = _enemy, boss = _boss](std::string_view name) -> engine::TemplateRef {
    if (enemy && name == enemy->Name()) return enemy;
    if (boss && name == boss->Name()) return boss;
    return nullptr;
  };
}

bool EditorDocument::Load(const std::filesystem::path& file, std::string& error) {
  std::string reason;
  // A FIFO or a device is refused without waiting, and a huge file without reading it all.
  const std::optional<std::string> text = engine::ReadRegularFile(file, MAX_FILE_BYTES, &reason);
  if (!text) {
    error = fmt::format("cannot open {}: {}", file.string(), reason);
    return false;
  }
  std::string rule;
  // Parsing fills a local level, so a refused file leaves the settings, file and history of the
  // open document alone.
  std::optional<LevelInfo> level = LevelFile::Parse(*text, file.string(), Resolver(), &rule);
  if (!level) {
    error = fmt::format("{} is not a level this editor can open: {}", file.string(), rule);
    return false;
  }
  // From here on nothing fails by return value, and the document is replaced as a whole. The old
  // snapshots belong to another level and must go with it.
  _settings.Deconstruct(*level);
  _file = file;
  _undo.clear();
  _redo.clear();
  _inStroke = false;
  _revision = _nextRevision++;
  _savedRevision = _revision;
  return true;
}

bool EditorDocument::SaveAs(const std::filesystem::path& file, std::string& error) {
  const LevelInfo level = ToLevel();
  // Validate answers with the broken rule, or with an empty string when the level is fine.
  if (std::string rule = LevelFile::Validate(level); !rule.empty()) {
    error = fmt::format("not saved: the level breaks a rule the game needs: {}", rule);
    return false;
  }
  // The file is the designer's: only a regular file (or a link to one) is replaced, and a
  // mistyped folder is not made.
  std::error_code ec;
  // The error_code overload reports trouble without throwing. A path that does not exist passes
  // the next test, which is how a new file gets saved.
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = fmt::format("not saved: {} is not a regular file; it is left alone", file.string());
    return false;
  }
  std::string reason;
  if (!engine::CheckOutputPath(file, &reason)) {
    error = fmt::format("not saved: {}", reason);
    return false;
  }
  if (!LevelFile::Write(file, level, &reason, {.createFolders = false, .writeThrough = false})) {
    error = fmt::format("not saved: {}", reason);
    return false;
  }
  // The file and the saved revision change only after the write succeeded, so a failed save leaves
  // the document dirty and tied to its previous file.
  _file = file;
  _savedRevision = _revision;
  return true;
}

bool EditorDocument::Save(std::string& error) {
  if (_file.empty()) {
    error = "not saved: the level has no file yet";
    return false;
  }
  // `_file` is passed by reference, so SaveAs ends up assigning it to itself, which a path allows.
  return SaveAs(_file, error);
}

bool EditorDocument::Contains(int row, int col) const {
  // Rows are bounded by the height and columns by the width; swapping them would go unnoticed on
  // square maps only.
  return row >= 0 && col >= 0 && row < _settings.Height && col < _settings.Width;
}

const CellInfo* EditorDocument::Cell(int row, int col) const {
  if (!Contains(row, col)) return nullptr;
  return &_settings.CellInfos[static_cast<std::size_t>(row * _settings.Width + col)];
}

CellInfo* EditorDocument::MutableCell(int row, int col) {
  // The cast is allowed because this method is not const, so the cell it reaches is not const
  // either. It is nullptr outside the map, as for Cell.
  return const_cast<CellInfo*>(Cell(row, col));
}

void EditorDocument::BeginStroke() {
  _inStroke = true;
  _strokeRecorded = false;
}

void EditorDocument::EndStroke() {
  _inStroke = false;
  _strokeRecorded = false;
}

// Must run before the settings are touched, since it copies them as the state to return to. Edits
// call it only once they know that something will change, so a click without effect adds no undo
// step.
void EditorDocument::WillChange() {
  // Later changes of a stroke add no snapshot: a drag over ten tiles goes back to the state before
  // the first one. The redo steps were already dropped with that first change.
  if (_inStroke && _strokeRecorded) return;
  _undo.push_back({_settings, _revision});
  // The 257th snapshot pushes out the oldest.
  if (_undo.size() > UNDO_DEPTH) _undo.erase(_undo.begin());
  _redo.clear();
  _strokeRecorded = true;
}

// Each change in a stroke gets its own number, even though the stroke shares one snapshot.
void EditorDocument::Changed() { _revision = _nextRevision++; }

bool EditorDocument::Paint(int row, int col, Brush brush, int level) {
  const CellInfo* current = Cell(row, col);
  if (current == nullptr) return false;
  CellInfo wanted;
  level = std::clamp(level, 0, LevelFile::MAX_LEVEL);
  switch (brush) {
    case Brush::Eraser: wanted.Init(IndexOf(row, col), TileKeyType::None, nullptr); break;
    case Brush::Hero: wanted.Init(IndexOf(row, col), TileKeyType::Player, nullptr); break;
    case Brush::Wall: wanted.Init(IndexOf(row, col), TileKeyType::Wall, nullptr); break;
    case Brush::Enemy:
      wanted.Init(IndexOf(row, col), TileKeyType::Enemy, _enemy);
      wanted.SetUnitInfo(false, level);
      break;
    case Brush::Boss:
      wanted.Init(IndexOf(row, col), TileKeyType::Enemy, _boss);
      wanted.SetUnitInfo(true, level);
      break;
  }
  // Comparing the finished tile with the current one makes repainting a tile with the same brush
  // and level a no-op during a drag.
  if (*current == wanted) return false;
  WillChange();
  // The old hero is removed before the new tile is written; the other way round this loop would
  // erase the hero just painted.
  if (brush == Brush::Hero) {
    for (CellInfo& cell : _settings.CellInfos) {
      if (cell.Type == TileKeyType::Player) cell.Init(cell.CellIndex, TileKeyType::None, nullptr);
    }
  }
  _settings.CellInfos[static_cast<std::size_t>(row * _settings.Width + col)] = wanted;
  Changed();
  return true;
}

bool EditorDocument::SetEnemyLevel(int row, int col, int level) {
  CellInfo* cell = MutableCell(row, col);
  level = std::clamp(level, 0, LevelFile::MAX_LEVEL);
  // The null test has to come first, as the other two read the cell. The pointer stays good past
  // WillChange, which copies the settings without moving their cells.
  if (cell == nullptr || cell->Type != TileKeyType::Enemy || cell->Level == level) return false;
  WillChange();
  cell->SetUnitInfo(cell->IsBoss, level);
  Changed();
  return true;
}

bool EditorDocument::SetBoss(int row, int col, bool isBoss) {
  CellInfo* cell = MutableCell(row, col);
  if (cell == nullptr || cell->Type != TileKeyType::Enemy) return false;
  const engine::TemplateRef& key = isBoss ? _boss : _enemy;
  // The flag and the template must both match to count as unchanged, so a tile whose two halves
  // disagree is still put right.
  if (cell->IsBoss == isBoss && cell->KeyPrefab == key) return false;
  WillChange();
  cell->Init(cell->CellIndex, TileKeyType::Enemy, key);
  cell->SetUnitInfo(isBoss, cell->Level);
  Changed();
  return true;
}

bool EditorDocument::Resize(int width, int height) {
  width = std::clamp(width, 1, LevelFile::MAX_SIDE);
  height = std::clamp(height, 1, LevelFile::MAX_SIDE);
  // The clamped size is compared, so asking for more than the limit on a map already at the limit
  // records nothing.
  if (width == _settings.Width && height == _settings.Height) return false;
  WillChange();
  std::vector<CellInfo> cells(static_cast<std::size_t>(width * height));
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      CellInfo& cell = cells[static_cast<std::size_t>(row * width + col)];
      // Cell still indexes with the old width, so the settings must not change until the loop is
      // done. Going from 6 to 4 columns, tile (2, 3) moves from position 15 to 11. Tiles beyond
      // the old size stay default, and those beyond the new one are dropped, the hero included.
      if (const CellInfo* kept = Cell(row, col)) cell = *kept;
      cell.CellIndex = IndexOf(row, col);
    }
  }
  _settings.CellInfos = std::move(cells);
  _settings.Width = width;
  _settings.Height = height;
  _settings.CellCount = width * height;
  // Framing has to follow the new size, and it replaces camera poses that were set by hand.
  LevelInfo framed(_settings);
  Tessellon::Common::LevelFraming::Fit(framed);
  _settings.CamPos = framed.CamPos;
  _settings.CamRotation = framed.CamRotation;
  _settings.CamPos_Orthogonal = framed.CamPos_Orthogonal;
  _settings.CamRot_Orthogonal = framed.CamRotation_Orthogonal;
  Changed();
  return true;
}

bool EditorDocument::ClearAll() {
  const bool any = std::any_of(_settings.CellInfos.begin(), _settings.CellInfos.end(),
                               [](const CellInfo& cell) {
                                 // The index is left out of the test because a blank tile carries
                                 // one too.
                                 return cell.Type != TileKeyType::None || cell.KeyPrefab ||
                                        cell.Level != 0 || cell.IsBoss;
                               });
  if (!any) return false;
  WillChange();
  for (CellInfo& cell : _settings.CellInfos) {
    // Resetting the tile would lose its position, so the index is kept aside and put back.
    const engine::Vector2 index = cell.CellIndex;
    cell = CellInfo{};
    cell.CellIndex = index;
  }
  Changed();
  return true;
}

bool EditorDocument::SetLimitCount(int limitCount) {
  limitCount = std::max(limitCount, 0);
  if (_settings.LimitCount == limitCount) return false;
  WillChange();
  _settings.LimitCount = limitCount;
  Changed();
  return true;
}

bool EditorDocument::SetLevelNumber(int level) {
  level = std::clamp(level, 0, LevelFile::MAX_LEVEL);
  if (_settings.Level == level) return false;
  WillChange();
  _settings.Level = level;
  Changed();
  return true;
}

bool EditorDocument::SetCameraPoses(engine::Vector3 position, engine::Vector3 rotation,
                                    engine::Vector3 orthogonalPosition,
                                    engine::Vector3 orthogonalRotation) {
  if (_settings.CamPos == position && _settings.CamRotation == rotation &&
      _settings.CamPos_Orthogonal == orthogonalPosition &&
      _settings.CamRot_Orthogonal == orthogonalRotation) {
    return false;
  }
  WillChange();
  _settings.CamPos = position;
  _settings.CamRotation = rotation;
  _settings.CamPos_Orthogonal = orthogonalPosition;
  _settings.CamRot_Orthogonal = orthogonalRotation;
  Changed();
  return true;
}

bool EditorDocument::FitCameras() {
  LevelInfo framed = ToLevel();
  Tessellon::Common::LevelFraming::Fit(framed);
  // Going through SetCameraPoses makes this an ordinary undo step, or no change when the cameras
  // are already framed.
  return SetCameraPoses(framed.CamPos, framed.CamRotation, framed.CamPos_Orthogonal,
                        framed.CamRotation_Orthogonal);
}

// Undo and redo are the same step with the two stacks swapped.
bool EditorDocument::Undo() { return StepHistory(_undo, _redo); }

bool EditorDocument::Redo() { return StepHistory(_redo, _undo); }

bool EditorDocument::StepHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
  if (from.empty()) return false;
  // A drag still going on after an undo or a redo records its next change afresh.
  _strokeRecorded = false;
  // The current state is put away with its own revision before being overwritten. If revision 6
  // was saved, undoing to 5 makes the document dirty, and redoing to 6 makes it clean again.
  to.push_back({std::move(_settings), _revision});
  _settings = std::move(from.back().settings);
  _revision = from.back().revision;
  from.pop_back();
  return true;
}

}  // namespace tessellon::editor
