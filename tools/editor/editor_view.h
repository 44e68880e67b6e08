// The editor scene: the board being painted (floor, tiles, the authoring cameras), the palette
// and command panel, the checks panel and the status line, and the behaviour that turns the
// designer's mouse and keys into edits of the session's document.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "game/level/level_info.h"

namespace engine {
class Button;
class Camera;
class GameObject;
class Image;
class Label;
class Transform;
class World;
}  // namespace engine

namespace Tessellon::Common {
class Map_Creator;
class Map_PrefabLoader;
class TileBrush;
}  // namespace Tessellon::Common

namespace tessellon::editor {

class EditorSession;

/// Builds the editor scene for `session` into `world` (registered as the editor's scene).
void BuildEditorScene(engine::World& world, EditorSession& session);

class EditorView final : public engine::Behaviour {
 public:
  /// Width of the palette panel and of the checks panel, and height of the status line, in
  /// pixels.
  static constexpr float PALETTE_WIDTH = 236.0f;
  static constexpr float CHECKS_WIDTH = 300.0f;
  static constexpr float STATUS_HEIGHT = 30.0f;

  void Init(EditorSession& session);

  /// The screen point (pixels from the bottom left) that shows the centre of (row, col);
  /// nullopt when it is off the board view.
  [[nodiscard]] std::optional<engine::Vector2> CellToScreen(int row, int col) const;
  /// The cell under a screen point; nullopt off the board.
  [[nodiscard]] std::optional<engine::Vector2Int> ScreenToCell(engine::Vector2 point) const;

  /// The texts of the panels as last drawn (for the headless report).
  [[nodiscard]] std::string StatusText() const;
  [[nodiscard]] std::string ChecksText() const;

 protected:
  void Update() override;

 private:
  struct TileView {
    engine::Ref<engine::GameObject> object;
    Tessellon::Common::CellInfo built;
    bool present = false;
  };

  void BuildUi();
  void BuildBoardRoot();
  void HandleKeys();
  void HandlePointer();
  void PaintLine(engine::Vector2Int from, engine::Vector2Int to);
  void SyncBoard();
  void SyncBrush(std::optional<engine::Vector2Int> hovered);
  void FaceTheView(engine::GameObject& object) const;
  void SyncCameras();
  void FrameEditorCamera(engine::Camera& camera);
  void SyncTexts();
  void PlaceEnemyLabels();
  [[nodiscard]] engine::Vector3 CellCentre(int row, int col) const;
  [[nodiscard]] engine::Camera* ViewingCamera() const;

  EditorSession* _session = nullptr;
  engine::Ref<engine::Camera> _editorCamera;
  engine::Ref<engine::Camera> _normalCamera;
  engine::Ref<engine::Camera> _orthogonalCamera;
  engine::Ref<engine::Transform> _floorRoot;
  engine::Ref<Tessellon::Common::Map_PrefabLoader> _loader;
  engine::Ref<Tessellon::Common::Map_Creator> _creator;
  engine::Ref<Tessellon::Common::TileBrush> _brush;
  int _brushShown = -1;
  std::uint64_t _clearsSeen = 0;
  engine::Ref<engine::GameObject> _selection;
  std::vector<TileView> _tiles;
  std::vector<engine::Ref<engine::GameObject>> _floor;
  std::vector<engine::Ref<engine::Label>> _enemyLabels;
  engine::Ref<engine::Transform> _labelRoot;

  engine::Ref<engine::Label> _status;
  engine::Ref<engine::Label> _title;
  engine::Ref<engine::Label> _checks;
  engine::Ref<engine::Label> _verdict;
  engine::Ref<engine::Label> _selectionText;
  engine::Ref<engine::Label> _brushText;
  std::vector<std::pair<engine::Ref<engine::Image>, int>> _brushButtons;

  std::uint64_t _builtRevision = 0;
  int _builtWidth = 0;
  int _builtHeight = 0;
  engine::Vector2 _builtScale{0.0f};
  std::optional<engine::Vector2Int> _strokeCell;
  int _screenWidth = 0;
  int _screenHeight = 0;
  int _builtView = -1;
  int _framedWidth = 0;
  int _framedHeight = 0;
  engine::Vector2 _framedScale{0.0f};
  // What the panels were last drawn from: they are redrawn only when it changes.
  struct TextStamp {
    std::uint64_t revision = 0;
    std::uint64_t checkRevision = 0;
    int checkState = -1;
    std::uint64_t message = ~std::uint64_t{0};
    int brush = -1;
    int brushLevel = -1;
    engine::Vector2Int selected{-1, -1};
    engine::Vector2 scale{0.0f};
    int view = -1;
    bool operator==(const TextStamp&) const = default;
  };
  TextStamp _shownTexts;
};

}  // namespace tessellon::editor
