// The editor scene's layout and the designer's input: painting with the mouse, the shortcuts,
// and keeping the board's objects, the cameras and the panels in step with the document.
#include "editor/editor_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "editor/editor_session.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "engine/render/guide_pass.h"
#include "engine/selection.h"
#include "game/authoring/map_creator.h"
#include "game/authoring/map_prefab_loader.h"
#include "game/authoring/map_tile.h"
#include "game/authoring/tile_brush.h"
#include "game/game_mode.h"
#include "game/game_settings.h"
#include "game/units/player_unit.h"
#include "game/templates/model_kit.h"

namespace tessellon::editor {
namespace {

using engine::Color;
using engine::GameObject;
using engine::KeyCode;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Tessellon::Common::CellInfo;
using Tessellon::Common::GameMode;
using Tessellon::Common::Map_Creator;
using Tessellon::Common::Map_PrefabLoader;
using Tessellon::Common::Map_Tile;
using Tessellon::Common::TileBrush;
using Tessellon::Common::TileKeyType;
namespace ModelKit = Tessellon::Common::ModelKit;

// The editor's look: a dark tool frame around the bright board.
constexpr Color PANEL{0.13f, 0.14f, 0.17f, 1.0f};
constexpr Color PANEL_EDGE{0.2f, 0.22f, 0.27f, 1.0f};
constexpr Color BUTTON{0.24f, 0.26f, 0.32f, 1.0f};
constexpr Color BUTTON_ON{0.26f, 0.5f, 0.86f, 1.0f};
constexpr Color TEXT{0.92f, 0.93f, 0.96f, 1.0f};
constexpr Color DIM{0.62f, 0.65f, 0.72f, 1.0f};
constexpr Color GOOD{0.42f, 0.86f, 0.5f, 1.0f};
constexpr Color BAD{1.0f, 0.36f, 0.36f, 1.0f};
constexpr Color WARN{1.0f, 0.78f, 0.3f, 1.0f};
constexpr Color BACKDROP{0.2f, 0.23f, 0.28f, 1.0f};
constexpr Color SELECTION{1.0f, 0.82f, 0.2f, 1.0f};

constexpr float EDITOR_FOV = 38.0f;
constexpr float EDITOR_PITCH = 62.0f;

std::string ToString(std::string_view text) { return std::string(text); }

// A rectangle stretched between two anchors with pixel offsets.
engine::RectTransform* Stretch(Transform* parent, std::string_view name, Vector2 anchorMin,
                               Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
  engine::RectTransform* rect = ModelKit::Rect(parent, name, anchorMin, Vector2(0.0f), Vector2(0.0f));
  rect->SetAnchors(anchorMin, anchorMax);
  // With the pivot in the middle, the offsets of the two corners are these.
  rect->SetSizeDelta(offsetMax - offsetMin);
  // The size delta is what the rectangle has beyond its anchors' span. The status text uses
  // offsets (12, 0) and (-12, 0) between the bar's two corners: size delta (-24, 0) and position
  // (0, 0), which is the whole bar less 12 pixels on either side.
  rect->SetAnchoredPosition((offsetMin + offsetMax) * 0.5f);
  return rect;
}

// A rectangle of `size` whose top-left corner is `topLeft` pixels from its parent's top left.
engine::RectTransform* At(Transform* parent, std::string_view name, Vector2 topLeft, Vector2 size) {
  // Layout code counts y downwards from the top, while the rectangle's own y runs upwards and its
  // position is that of its centre. A top left of (16, 46) with size (200, 20) therefore becomes
  // the position (116, -56).
  return ModelKit::Rect(parent, name, Vector2(0.0f, 1.0f),
                        Vector2(topLeft.x + size.x * 0.5f, -(topLeft.y + size.y * 0.5f)), size);
}

engine::Label* Text(engine::RectTransform& rect, std::string_view text, float size, Color color,
                    engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft) {
  return ModelKit::AddLabel(rect, text, size, color, anchor);
}

// The frame of a cell: four thin bars just above the floor.
GameObject* Frame(Transform* parent, std::string_view name, Color color, float height) {
  GameObject* frame = ModelKit::Group(parent, name);
  const ModelKit::MaterialRef material = ModelKit::Glow(color, 0.8f);
  // The bars are laid out for a cell of 1 x 1 around the origin, each pulled in by half its
  // thickness so that its outer side falls on the cell's edge: the N bar is centred at 0.465 and
  // ends at 0.5. SyncTexts later moves the frame to the selected cell and stretches it to the tile
  // scale, and it stays inactive until then.
  const float t = 0.07f;
  ModelKit::Shape(frame->GetTransform(), "N", engine::PrimitiveType::Cube, {0.0f, height, 0.5f - t * 0.5f},
                  {1.0f, 0.04f, t}, material);
  ModelKit::Shape(frame->GetTransform(), "S", engine::PrimitiveType::Cube, {0.0f, height, -0.5f + t * 0.5f},
                  {1.0f, 0.04f, t}, material);
  ModelKit::Shape(frame->GetTransform(), "E", engine::PrimitiveType::Cube, {0.5f - t * 0.5f, height, 0.0f},
                  {t, 0.04f, 1.0f}, material);
  ModelKit::Shape(frame->GetTransform(), "W", engine::PrimitiveType::Cube, {-0.5f + t * 0.5f, height, 0.0f},
                  {t, 0.04f, 1.0f}, material);
  frame->SetActive(false);
  return frame;
}

bool Ctrl(const engine::InputState& input) { return input.GetKey(KeyCode::Control); }
bool Shift(const engine::InputState& input) { return input.GetKey(KeyCode::Shift); }

const char* TileName(const CellInfo& cell) {
  switch (cell.Type) {
    case TileKeyType::None: return "empty";
    case TileKeyType::Player: return "Hero";
    case TileKeyType::Wall: return "Wall";
    case TileKeyType::Enemy: return cell.IsBoss ? "Boss" : "Enemy";
  }
  // Reached only for a value that is none of the enumerators; leaving `default` out of the switch
  // lets a compiler warn when a new tile type is not handled.
  return "unknown";
}

}  // namespace

// Runs on every load of the editor scene, including the return from test-play. All objects and the
// view are made from nothing, while the document, brush, selection and messages come back out of
// the session that is handed in.
void BuildEditorScene(engine::World& world, EditorSession& session) {
  const Tessellon::Common::GameSettings settings;
  engine::RenderSystem::Of(world).SetAmbientLight(settings.light.ambient);
  GameObject* sun = world.CreateGameObject("Directional Light");
  sun->GetTransform()->SetRotation(engine::Euler(settings.light.rotation));
  auto* light = sun->AddComponent<engine::Light>();
  light->SetColor(settings.light.color);
  light->SetIntensity(settings.light.intensity);
  world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
  // Init follows at once because the view has no session before it, and Update does nothing as
  // long as that pointer is null.
  world.CreateGameObject("Editor")->AddComponent<EditorView>()->Init(session);
}

// The order matters. The session pointer comes first because both build steps read it. BuildUi has
// to precede SyncCameras, which places the enemy tags and needs their parent. The cameras are
// synced before the board so that the tags are projected through a camera that is already framed.
void EditorView::Init(EditorSession& session) {
  _session = &session;
  BuildBoardRoot();
  BuildUi();
  SyncCameras();
  SyncBoard();
  SyncTexts();
}

void EditorView::BuildBoardRoot() {
  engine::World& world = GetWorld();
  Transform* root = GetTransform();
  const Tessellon::Common::GameSettings settings;

  // Only the editor camera is made the main one, with its own field of view and backdrop. The two
  // authoring cameras take both from the game's settings.
  auto camera = [&](std::string_view name, bool main) {
    GameObject* object = ModelKit::Group(root, name);
    auto* cam = object->AddComponent<engine::Camera>();
    cam->SetFieldOfView(main ? EDITOR_FOV : settings.camera.fieldOfView);
    cam->SetClipPlanes(0.1f, 200.0f);
    cam->SetBackgroundColor(main ? BACKDROP : settings.camera.background);
    cam->SetIsMain(main);
    return cam;
  };
  _editorCamera = camera("Editor Camera", true);
  // The authoring cameras: their poses are the level's; each shows what the game will.
  _normalCamera = camera("Camera", false);
  _orthogonalCamera = camera("Camera_Orthogonal", false);
  // Both start switched off; SyncCameras enables the one that matches the session's view and keeps
  // the other two disabled.
  _normalCamera->SetEnabled(false);
  _orthogonalCamera->SetEnabled(false);

  _floorRoot = ModelKit::Group(root, "Floor")->GetTransform();

  // The authoring scene's fixtures: the loader with its parents, cameras and palettes; the
  // grid, selected so the guide pass draws it; and the brush that follows the pointer.
  GameObject* map = ModelKit::Group(root, "Map");
  auto* loader = map->AddComponent<Map_PrefabLoader>();
  loader->WallParent = ModelKit::Group(map->GetTransform(), "WallParent")->GetTransform();
  loader->EnemyParent = ModelKit::Group(map->GetTransform(), "EnemyParent")->GetTransform();
  loader->OthersParent = ModelKit::Group(map->GetTransform(), "OthersParent")->GetTransform();
  loader->Camera = _normalCamera.Get();
  loader->Camera_Orthogonal = _orthogonalCamera.Get();
  // SyncBoard takes the hero and wall templates from the loader's fields, so the loader must be
  // filled before the first sync.
  _session->Palettes().FillLoader(*loader);
  _loader = loader;
  GameObject* grid = ModelKit::Group(root, "Grid");
  // The creator is handed the same loader that SyncBoard paints through, so the grid and the tiles
  // work on one set of parents and palettes.
  auto* creator = grid->AddComponent<Map_Creator>(loader);
  auto* brush = ModelKit::Group(grid->GetTransform(), "TileBrush")->AddComponent<TileBrush>();
  creator->SetBrush(brush);
  _creator = creator;
  _brush = brush;
  engine::Selection::Of(world).Select(grid);
  _selection = Frame(root, "Selection", SELECTION, 0.02f);
  (void)world;
}

void EditorView::BuildUi() {
  engine::World& world = GetWorld();
  // A root of its own: a screen canvas is laid out from the screen, not from a parent.
  GameObject* canvasObject = world.CreateGameObject("EditorUI");
  // Its rectangle now, not when the canvas wakes: the panels are placed against it below.
  auto* rootRect = canvasObject->AddComponent<engine::RectTransform>();
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->SetSortingOrder(10);
  // One canvas unit has to equal one screen pixel. PlaceEnemyLabels uses projected screen points
  // directly as tag positions, and SyncCameras subtracts the panel widths from the screen width in
  // pixels; a scaling canvas would put both out of step with the picture.
  canvasObject->AddComponent<engine::CanvasScaler>()->SetScaleMode(
      engine::CanvasScaleMode::ConstantPixelSize);
  Transform* ui = canvasObject->GetTransform();
  // The canvas takes the screen's size at every layout; it has it from the start, so the
  // panels placed below keep their offsets from the screen's edges.
  {
    // A window with no width or height still gives a canvas of at least 1 x 1 pixel.
    const Vector2 pixels(static_cast<float>(std::max(world.GetScreen().width, 1)),
                         static_cast<float>(std::max(world.GetScreen().height, 1)));
    // The pivot set below is the middle, so the canvas sits at half the screen: a 1280 x 720
    // window puts it at (640, 360) and its lower left corner at the origin.
    ui->SetPosition(Vector3(pixels * 0.5f, 0.0f));
    rootRect->SetAnchors(Vector2(0.0f), Vector2(0.0f));
    rootRect->SetPivot(Vector2(0.5f));
    rootRect->SetSizeDelta(pixels);
  }

  // Enemy level tags sit under the panels, so a panel hides a tag that strays under it.
  _labelRoot = Stretch(ui, "Tags", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f})->GetTransform();

  // The palette and commands on the left.
  engine::RectTransform* left = Stretch(ui, "Palette", {0.0f, 0.0f}, {0.0f, 1.0f},
                                        {0.0f, STATUS_HEIGHT}, {PALETTE_WIDTH, 0.0f});
  ModelKit::AddImage(*left, PANEL, true);
  Transform* l = left->GetTransform();
  _title = Text(*At(l, "Title", {16.0f, 12.0f}, {PALETTE_WIDTH - 32.0f, 28.0f}), "", 19.0f, TEXT);
  Text(*At(l, "PaletteHeading", {16.0f, 46.0f}, {200.0f, 20.0f}), "PALETTE", 13.0f, DIM);

  EditorSession* session = _session;
  auto button = [&](std::string_view name, std::string_view caption, Vector2 topLeft, Vector2 size,
                    auto onClick) {
    engine::RectTransform* rect = At(l, name, topLeft, size);
    engine::Image* face = ModelKit::AddImage(*rect, BUTTON, true);
    auto* b = rect->GetGameObject()->AddComponent<engine::Button>();
    b->SetTargetGraphic(face);
    // The click comes long after BuildUi has returned, so the handler copies the session pointer
    // and the action instead of referring to locals that no longer exist.
    b->onClick.Add(engine::Delegate<void(engine::Button&)>::FromCallable(
        [session, onClick](engine::Button&) { onClick(*session); }));
    Text(*ModelKit::FillRect(rect->GetTransform(), "Caption"), caption, 15.0f, TEXT,
         engine::TextAnchor::MiddleCenter);
    return face;
  };
  struct Entry {
    Brush brush;
    const char* caption;
  };
  const Entry entries[] = {{Brush::Hero, "1  Hero"},
                           {Brush::Wall, "2  Wall"},
                           {Brush::Enemy, "3  Enemy"},
                           {Brush::Boss, "4  Boss"},
                           {Brush::Eraser, "0  Eraser"}};
  // y is a cursor that runs down the panel, and each block starts where the last one moved it.
  // Five brush rows of 35 take it from 70 to 245; from there the commands heading lands at 275,
  // the first command row at 299 and the key list at 460. Adding a row shifts everything below it,
  // so check that the list still fits the window.
  float y = 70.0f;
  for (const Entry& entry : entries) {
    const Brush brush = entry.brush;
    engine::Image* face = button(BrushName(brush), entry.caption, {16.0f, y}, {204.0f, 30.0f},
                                 [brush](EditorSession& s) { s.SetBrush(brush); });
    // The face is kept with its brush so that SyncTexts can light up the current one and dim the
    // rest, whether the brush was changed by a click or by a key.
    _brushButtons.emplace_back(face, static_cast<int>(brush));
    y += 35.0f;
  }
  _brushText = Text(*At(l, "BrushLevel", {16.0f, y}, {204.0f, 22.0f}), "", 14.0f, TEXT);
  y += 30.0f;
  Text(*At(l, "CommandsHeading", {16.0f, y}, {200.0f, 20.0f}), "COMMANDS", 13.0f, DIM);
  y += 24.0f;
  // Two columns of 100 starting at 16 and 120 leave a gap of 4 and end at 220, in line with the
  // right edge of the 204-wide brush buttons.
  const float half = 100.0f;
  button("Undo", "Undo", {16.0f, y}, {half, 28.0f}, [](EditorSession& s) { s.Undo(); });
  button("Redo", "Redo", {120.0f, y}, {half, 28.0f}, [](EditorSession& s) { s.Redo(); });
  y += 33.0f;
  button("Save", "Save", {16.0f, y}, {half, 28.0f}, [](EditorSession& s) { s.Save(); });
  button("ClearAll", "Clear all", {120.0f, y}, {half, 28.0f}, [](EditorSession& s) { s.ClearAll(); });
  y += 33.0f;
  button("Fit", "Fit cameras", {16.0f, y}, {half, 28.0f}, [](EditorSession& s) { s.FitCameras(); });
  button("Par", "Limit = par", {120.0f, y}, {half, 28.0f}, [](EditorSession& s) { s.LimitToPar(); });
  y += 33.0f;
  button("PlayMining", "Play mining", {16.0f, y}, {half, 28.0f},
         [](EditorSession& s) { s.StartTestPlay(GameMode::Mining); });
  button("PlayMoney", "Play money", {120.0f, y}, {half, 28.0f},
         [](EditorSession& s) { s.StartTestPlay(GameMode::Money); });
  y += 40.0f;
  Text(*At(l, "KeysHeading", {16.0f, y}, {200.0f, 20.0f}), "KEYS", 13.0f, DIM);
  y += 22.0f;
  const char* keys =
      "click/drag  paint\n"
      "Del  erase selected\n"
      "+ / -  enemy level\n"
      "B  boss on/off\n"
      "arrows  map size\n"
      ", / .  tile scale\n"
      "C  view camera   F  fit\n"
      "L  LimitCount = par\n"
      "Ctrl+S  Z  Y  N  Del\n"
      "PgUp/PgDn  level file\n"
      "F5 / F6  play   Esc  back";
  engine::Label* help = Text(*At(l, "Keys", {16.0f, y}, {212.0f, 230.0f}), keys, 13.0f, DIM,
                             engine::TextAnchor::UpperLeft);
  help->SetLineSpacing(1.15f);

  // The checks on the right.
  engine::RectTransform* right = Stretch(ui, "Checks", {1.0f, 0.0f}, {1.0f, 1.0f},
                                         {-CHECKS_WIDTH, STATUS_HEIGHT}, {0.0f, 0.0f});
  ModelKit::AddImage(*right, PANEL, true);
  Transform* r = right->GetTransform();
  Text(*At(r, "ChecksHeading", {16.0f, 14.0f}, {260.0f, 20.0f}), "LEVEL CHECKS", 13.0f, DIM);
  _verdict = Text(*At(r, "Verdict", {16.0f, 38.0f}, {270.0f, 30.0f}), "", 22.0f, GOOD);
  _checks = Text(*At(r, "Details", {16.0f, 76.0f}, {270.0f, 300.0f}), "", 14.0f, TEXT,
                 engine::TextAnchor::UpperLeft);
  // The solver's problem text and optimal line have no fixed length, so they are wrapped to the
  // 270-pixel column.
  _checks->SetWordWrap(true);
  _checks->SetLineSpacing(1.15f);
  Text(*At(r, "SelectionHeading", {16.0f, 390.0f}, {260.0f, 20.0f}), "SELECTED TILE", 13.0f, DIM);
  _selectionText = Text(*At(r, "Selection", {16.0f, 414.0f}, {270.0f, 80.0f}), "", 14.0f, TEXT,
                        engine::TextAnchor::UpperLeft);
  _selectionText->SetWordWrap(true);

  // The status line along the bottom.
  engine::RectTransform* bar = Stretch(ui, "StatusLine", {0.0f, 0.0f}, {1.0f, 0.0f},
                                       {0.0f, 0.0f}, {0.0f, STATUS_HEIGHT});
  ModelKit::AddImage(*bar, PANEL_EDGE, true);
  _status = Text(*Stretch(bar->GetTransform(), "Text", {0.0f, 0.0f}, {1.0f, 1.0f}, {12.0f, 0.0f},
                          {-12.0f, 0.0f}),
                 "", 14.0f, TEXT);
}

// Rows run along z and columns along x, with the outer corner of cell (0, 0) at the world origin.
// Row 2, column 3 lies at (3.5, 0, 2.5) with 1 x 1 tiles and at (7, 0, 2.5) when tiles are 2 wide.
// ScreenToCell is the inverse, so the two must change together.
engine::Vector3 EditorView::CellCentre(int row, int col) const {
  const Vector2 scale = _session->TileScale();
  return {(static_cast<float>(col) + 0.5f) * scale.x, 0.0f, (static_cast<float>(row) + 0.5f) * scale.y};
}

// Picking, the guide pass and the enemy tags all ask here, so they agree on which camera the
// designer is looking through. The result can be null once the camera object is gone, and callers
// check for that.
engine::Camera* EditorView::ViewingCamera() const {
  switch (_session->View()) {
    case ViewCamera::Normal: return _normalCamera.Get();
    case ViewCamera::Orthogonal: return _orthogonalCamera.Get();
    case ViewCamera::Editor: break;
  }
  return _editorCamera.Get();
}

std::optional<engine::Vector2> EditorView::CellToScreen(int row, int col) const {
  const engine::Camera* camera = ViewingCamera();
  if (camera == nullptr || !_session->Document().Contains(row, col)) return std::nullopt;
  const Vector3 p = camera->WorldToScreenPoint(CellCentre(row, col));
  const engine::Rect rect = camera->PixelRect();
  // z is the depth in front of the camera. A point behind it can still project to plausible x and
  // y values, so depth is tested along with the camera's rectangle, which leaves out the panels.
  if (p.z <= 0.0f || p.x < rect.x || p.y < rect.y || p.x > rect.x + rect.width ||
      p.y > rect.y + rect.height) {
    return std::nullopt;
  }
  return Vector2(p.x, p.y);
}

std::optional<engine::Vector2Int> EditorView::ScreenToCell(Vector2 point) const {
  const engine::Camera* camera = ViewingCamera();
  if (camera == nullptr) return std::nullopt;
  // A pointer outside the camera's rectangle, over a side panel for example, would still give a
  // ray, so it is turned away before one is made.
  const engine::Rect rect = camera->PixelRect();
  if (point.x < rect.x || point.y < rect.y || point.x > rect.x + rect.width ||
      point.y > rect.y + rect.height) {
    return std::nullopt;
  }
  const engine::Ray ray = camera->ScreenPointToRay(Vector3(point, 0.0f));
  // A ray that is level or points upwards does not meet the floor ahead of the camera, and a
  // direction.y close to zero would make the division below blow up.
  if (ray.direction.y > -1e-4f) return std::nullopt;
  // The distance at which the ray's height reaches 0: from a height of 10 with direction.y = -0.8
  // that is 12.5 units along the ray.
  const Vector3 hit = ray.GetPoint(-ray.origin.y / ray.direction.y);
  const Vector2 scale = _session->TileScale();
  // floor, not a bare cast: a hit at x = -0.3 has to give column -1 and be rejected, while a cast
  // would cut it to 0 and pick the first column from outside the board.
  const int col = static_cast<int>(std::floor(hit.x / scale.x));
  const int row = static_cast<int>(std::floor(hit.z / scale.y));
  if (!_session->Document().Contains(row, col)) return std::nullopt;
  // Cells travel through the editor as (x = row, y = column), the reverse of what the names
  // suggest for a position on screen.
  return engine::Vector2Int(row, col);
}

void EditorView::Update() {
  if (_session == nullptr) return;
  HandleKeys();
  // A key may have left the editor (test-play): the scene is going away.
  if (_session->InTestPlay() || GetWorld().GetScenes().IsLoadPending()) return;
  // Input comes first so that a tile painted now is built and described in this same frame. The
  // cameras follow before the board, because SyncBoard projects the enemy tags through them, and
  // the texts come last to report the final state.
  HandlePointer();
  SyncCameras();
  SyncBoard();
  SyncTexts();
}

void EditorView::HandleKeys() {
  const engine::InputState& input = GetWorld().GetInput();
  EditorSession& s = *_session;
  auto down = [&](KeyCode key) { return input.GetKeyDown(key); };
  if (Ctrl(input)) {
    if (down(KeyCode::S)) s.Save();
    // Redo has two shortcuts, Ctrl+Shift+Z here and Ctrl+Y below.
    if (down(KeyCode::Z)) Shift(input) ? s.Redo() : s.Undo();
    if (down(KeyCode::Y)) s.Redo();
    if (down(KeyCode::N)) s.RequestNewMap();
    if (down(KeyCode::Delete) || down(KeyCode::Backspace)) s.ClearAll();
    // The keys further down must not see a press made with Ctrl: Ctrl+Delete would clear the board
    // and then also run the plain Delete that erases the selected tile.
    return;
  }
  static constexpr struct {
    KeyCode key;
    Brush brush;
  } BRUSH_KEYS[] = {{KeyCode::Alpha1, Brush::Hero},  {KeyCode::Alpha2, Brush::Wall},
                    {KeyCode::Alpha3, Brush::Enemy}, {KeyCode::Alpha4, Brush::Boss},
                    {KeyCode::Alpha0, Brush::Eraser}, {KeyCode::E, Brush::Eraser}};
  for (const auto& entry : BRUSH_KEYS) {
    // Looking through an authoring camera, E raises that camera instead.
    if (entry.key == KeyCode::E && s.View() != ViewCamera::Editor) continue;
    if (down(entry.key)) s.SetBrush(entry.brush);
  }
  if (down(KeyCode::Delete) || down(KeyCode::Backspace)) s.EraseSelected();
  // This is the key and not the character. On a layout where plus is typed as Shift with this key,
  // typing a plus changes the level by 10 and the bare key by 1.
  if (down(KeyCode::Equals)) s.ChangeSelectedLevel(Shift(input) ? 10 : 1);
  if (down(KeyCode::Minus)) s.ChangeSelectedLevel(Shift(input) ? -10 : -1);
  if (down(KeyCode::B)) s.ToggleSelectedBoss();
  // The arrows do two jobs, chosen by the view: they resize the board in the editor's view and
  // move the camera in the other two. Left and right change the columns, up and down the rows.
  if (s.View() == ViewCamera::Editor) {
    if (down(KeyCode::RightArrow)) s.ResizeBy(1, 0);
    if (down(KeyCode::LeftArrow)) s.ResizeBy(-1, 0);
    if (down(KeyCode::UpArrow)) s.ResizeBy(0, 1);
    if (down(KeyCode::DownArrow)) s.ResizeBy(0, -1);
  } else {
    // Looking through an authoring camera, the arrows and Q/E move it.
    const float step = Shift(input) ? 1.0f : 0.25f;
    if (down(KeyCode::RightArrow)) s.NudgeViewCamera({step, 0.0f, 0.0f});
    if (down(KeyCode::LeftArrow)) s.NudgeViewCamera({-step, 0.0f, 0.0f});
    if (down(KeyCode::UpArrow)) s.NudgeViewCamera({0.0f, 0.0f, step});
    if (down(KeyCode::DownArrow)) s.NudgeViewCamera({0.0f, 0.0f, -step});
    if (down(KeyCode::Q)) s.NudgeViewCamera({0.0f, -step, 0.0f});
    if (down(KeyCode::E)) s.NudgeViewCamera({0.0f, step, 0.0f});
  }
  // Both axes change by the same amount. SetTileScale holds them at 0.25 or more, so repeated
  // presses go 1, 0.75, 0.5, 0.25 and stay there.
  if (down(KeyCode::Comma)) s.SetTileScale(s.TileScale() - Vector2(0.25f));
  if (down(KeyCode::Period)) s.SetTileScale(s.TileScale() + Vector2(0.25f));
  if (down(KeyCode::F)) s.FitCameras();
  if (down(KeyCode::L)) s.LimitToPar();
  if (down(KeyCode::C)) {
    // Steps through 0, 1, 2 and back to 0. The 3 is the number of ViewCamera values, and NAMES
    // below is indexed by the same number, so a new view needs a change in all three places.
    const auto next = static_cast<ViewCamera>((static_cast<int>(s.View()) + 1) % 3);
    s.SetView(next);
    static constexpr const char* NAMES[] = {"the editor's view", "the level's camera",
                                            "the level's top-down camera"};
    s.Say(fmt::format("looking through {}", NAMES[static_cast<int>(next)]));
  }
  if (down(KeyCode::PageUp)) s.OpenNeighbour(-1);
  if (down(KeyCode::PageDown)) s.OpenNeighbour(1);
  if (down(KeyCode::F5)) s.StartTestPlay(GameMode::Mining);
  if (down(KeyCode::F6)) s.StartTestPlay(GameMode::Money);
}

void EditorView::HandlePointer() {
  engine::World& world = GetWorld();
  const engine::InputState& input = world.GetInput();
  EditorSession& s = *_session;
  EditorDocument& document = s.Document();
  const Vector2 point = input.PointerPosition();
  const std::optional<engine::Vector2Int> cell = ScreenToCell(point);

  // A stroke can only start on a board cell that no panel covers. A press elsewhere leaves
  // _strokeCell empty, so dragging onto the board afterwards paints nothing.
  if (input.PointerDown() && cell && !engine::EventSystem::IsPointerOverUi(world)) {
    document.BeginStroke();
    _strokeCell = cell;
    s.Select(cell);
    document.Paint(cell->x, cell->y, s.CurrentBrush(), s.BrushLevel());
  } else if (_strokeCell && (input.PointerHeld() || input.PointerUp()) && cell && *cell != *_strokeCell) {
    // This also runs in the frame of the release, so cells crossed just before letting go are
    // painted. While the pointer is off the board the last cell is remembered, and coming back
    // paints a straight line from there to the cell of re-entry.
    PaintLine(*_strokeCell, *cell);
    _strokeCell = cell;
    s.Select(cell);
  }
  // The stroke also ends when the button is simply no longer held, so a release that was not seen
  // cannot leave it open. A click that goes down and up within one frame begins and ends its
  // stroke in this one call.
  if (_strokeCell && (input.PointerUp() || !input.PointerHeld())) {
    document.EndStroke();
    _strokeCell.reset();
  }

  SyncBrush(cell);
}

void EditorView::FaceTheView(GameObject& object) const {
  // The hero turns its panel to the main camera; here that is the editor's.
  if (auto* hero = object.GetComponentInChildren<Tessellon::Common::PlayerUnit>(true)) {
    hero->SetMainCamera(_editorCamera.Get());
  }
}

void EditorView::SyncBrush(std::optional<engine::Vector2Int> hovered) {
  TileBrush* brush = _brush.Get();
  Map_Creator* creator = _creator.Get();
  if (brush == nullptr || creator == nullptr) return;
  EditorSession& s = *_session;
  const int current = static_cast<int>(s.CurrentBrush());
  // The clone is only replaced when the brush changes, not on every frame the pointer moves.
  if (current != _brushShown) {
    // The eraser has no template: the last clone stays the brush's, hidden, as UpdateBrush
    // keeps it for none.
    brush->UpdateBrush(s.TemplateOf(s.CurrentBrush()));
    if (GameObject* clone = brush->CurrentClonedBrush()) FaceTheView(*clone);
    _brushShown = current;
  }
  // The preview belongs to the editor's view. Through an authoring camera the picture should show
  // only what the level contains, although painting still works there.
  const bool onBoard = hovered.has_value() && s.View() == ViewCamera::Editor;
  if (GameObject* clone = brush->CurrentClonedBrush()) {
    const bool show = onBoard && s.CurrentBrush() != Brush::Eraser;
    if (clone->ActiveSelf() != show) clone->SetActive(show);
  }
  // Off the board the grid draws no brush box.
  creator->SetBrush(onBoard ? brush : nullptr);
  if (onBoard) {
    const Vector2 scale = s.TileScale();
    brush->BrushSize = scale;
    brush->GetTransform()->SetPosition(CellCentre(hovered->x, hovered->y));
    // The model is scaled evenly by the shorter side, so on 2 x 1 tiles it keeps its proportions
    // and fits the cell at scale 1. SyncBoard does the same, which keeps the preview the size of
    // the painted tile.
    const float size = std::min(scale.x, scale.y);
    brush->GetTransform()->SetLocalScale({size, size, size});
  }
}

void EditorView::PaintLine(engine::Vector2Int from, engine::Vector2Int to) {
  // Every cell the pointer crossed since the last frame, so a fast drag leaves no gaps.
  const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  // Starts at 1 because `from` was painted already, and with no distance the loop never runs, so
  // nothing is divided by zero. From (1, 1) to (3, 5) there are 4 steps, and rounding gives (2,
  // 2), (2, 3), (3, 4) and (3, 5): one cell for each step along the longer direction.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const int row = from.x + static_cast<int>(std::lround(static_cast<float>(to.x - from.x) * t));
    const int col = from.y + static_cast<int>(std::lround(static_cast<float>(to.y - from.y) * t));
    _session->Document().Paint(row, col, _session->CurrentBrush(), _session->BrushLevel());
  }
}

// Brings the scene objects in line with the document. A changed size or tile scale rebuilds floor
// and tiles, a clear-all drops every tile, and any other new revision compares cell by cell and
// replaces only what differs. With none of these it returns early, so calling it every frame is
// cheap.
void EditorView::SyncBoard() {
  const EditorDocument& document = _session->Document();
  const int width = document.Width();
  const int height = document.Height();
  const Vector2 scale = _session->TileScale();
  // The tile scale belongs to the session and does not move the document's revision, so it has to
  // be compared separately.
  const bool reshaped = width != _builtWidth || height != _builtHeight || scale != _builtScale;
  const bool cleared = _session->Clears() != _clearsSeen;
  if (!reshaped && !cleared && document.Revision() == _builtRevision) return;

  engine::World& world = GetWorld();
  Map_PrefabLoader* loader = _loader.Get();
  if ((reshaped || cleared) && loader != nullptr) {
    // Every painted tile goes at once; the loop below paints the document's again.
    loader->ClearTiles();
    // The views are stored row by row, cell (row, col) at row * width + col. A new width moves
    // every index, so the old entries cannot be kept.
    _tiles.assign(static_cast<std::size_t>(width * height), TileView{});
    _clearsSeen = _session->Clears();
  }
  if (Map_Creator* creator = _creator.Get()) {
    // These run for every new revision and not just for a new size, since Map_Creator::Settings is
    // a copy shared through the class and would otherwise keep the old values.
    creator->SetMapSize({static_cast<float>(width), static_cast<float>(height)});
    creator->SetTileScale(scale);
    Map_Creator::Settings = document.Settings();
  }
  if (reshaped) {
    for (const engine::Ref<GameObject>& tile : _floor) world.Destroy(tile.Get());
    _floor.clear();
    const Tessellon::Common::GameSettings settings;
    const ModelKit::MaterialRef light = ModelKit::Lit(settings.board.floorColor);
    const ModelKit::MaterialRef dark = ModelKit::Lit(settings.board.floorAltColor);
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        Vector3 centre = CellCentre(row, col);
        centre.y = -0.06f;  // just under the grid's lines
        // The slab is 0.1 thick and centred at -0.06, so its top lies at -0.01, a little below the
        // plane at height 0 where the tiles stand and the pointer is resolved.
        _floor.emplace_back(ModelKit::Shape(_floorRoot.Get(), "Floor", engine::PrimitiveType::Cube,
                                            centre, {scale.x, 0.1f, scale.y},
                                            (row + col) % 2 == 0 ? light : dark));
      }
    }
    _builtWidth = width;
    _builtHeight = height;
    _builtScale = scale;
  }

  if (loader == nullptr) return;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      TileView& view = _tiles[static_cast<std::size_t>(row * width + col)];
      const CellInfo& cell = *document.Cell(row, col);
      // Kept only if the record is unchanged and the object still exists, so a tile destroyed by
      // something else is built again. An empty cell has no object, never passes this test, and
      // leaves through the missing key below.
      if (view.present && view.built == cell && view.object.Get() != nullptr) continue;
      world.Destroy(view.object.Get());
      view.object = {};
      view.built = cell;
      // The record is stored before the object is made. If no template is found or nothing is
      // instantiated, the view keeps an empty object and the cell is tried again at the next
      // revision.
      view.present = true;
      engine::TemplateRef key;
      Transform* parent = loader->OthersParent.Get();
      switch (cell.Type) {
        case TileKeyType::Player: key = loader->Player; break;
        case TileKeyType::Wall:
          key = loader->walls.empty() ? nullptr : loader->walls.front();
          parent = loader->WallParent.Get();
          break;
        case TileKeyType::Enemy:
          // An enemy record without a template of its own is drawn with the one the Enemy brush
          // paints.
          key = cell.KeyPrefab ? cell.KeyPrefab : _session->TemplateOf(Brush::Enemy);
          parent = loader->EnemyParent.Get();
          break;
        case TileKeyType::None: break;
      }
      // Either the cell is empty or its palette has no template for it; in both cases the old
      // object is already gone and the floor shows.
      if (!key) continue;
      GameObject* object = key->InstantiateIn(world, parent);
      if (object == nullptr) continue;
      // The tile carries its record, as the level will.
      object->AddComponent<Map_Tile>()->Init(cell);
      FaceTheView(*object);
      object->GetTransform()->SetLocalPosition(CellCentre(row, col));
      const float s = std::min(scale.x, scale.y);
      object->GetTransform()->SetLocalScale({s, s, s});
      view.object = object;
    }
  }
  // Recorded only once all cells are done. The early return for a missing loader skips it, so the
  // sync is attempted again on the next frame.
  _builtRevision = document.Revision();
  PlaceEnemyLabels();
}

void EditorView::SyncCameras() {
  const Tessellon::Common::Map_Settings& settings = _session->Document().Settings();
  engine::World& world = GetWorld();
  const int screenWidth = world.GetScreen().width;
  const int screenHeight = world.GetScreen().height;
  const float w = static_cast<float>(std::max(screenWidth, 1));
  const float h = static_cast<float>(std::max(screenHeight, 1));
  // Camera rectangles are fractions of the screen, so the pixel sizes of the panels are divided by
  // the window size. The floor of 0.05 keeps the board's view from shrinking to nothing or turning
  // negative when the window is narrower than the two panels.
  const engine::Rect boardView{PALETTE_WIDTH / w, STATUS_HEIGHT / h,
                               std::max(0.05f, (w - PALETTE_WIDTH - CHECKS_WIDTH) / w),
                               std::max(0.05f, (h - STATUS_HEIGHT) / h)};

  engine::Camera* editor = _editorCamera.Get();
  engine::Camera* normal = _normalCamera.Get();
  engine::Camera* orthogonal = _orthogonalCamera.Get();
  if (editor == nullptr || normal == nullptr || orthogonal == nullptr) return;
  // The poses are copied from the document on every call, so a nudge, an undo or a newly opened
  // level shows through these cameras without any tracking here.
  normal->GetTransform()->SetPositionAndRotation(settings.CamPos, engine::Euler(settings.CamRotation));
  orthogonal->GetTransform()->SetPositionAndRotation(settings.CamPos_Orthogonal,
                                                     engine::Euler(settings.CamRot_Orthogonal));

  const Vector2 scale = _session->TileScale();
  const bool reframe = screenWidth != _screenWidth || screenHeight != _screenHeight ||
                       settings.Width != _framedWidth || settings.Height != _framedHeight ||
                       scale != _framedScale;
  // Must come before the framing below, which measures the board through this camera and so
  // depends on the shape of its rectangle.
  editor->SetRect(boardView);
  if (reframe) {
    FrameEditorCamera(*editor);
    _framedWidth = settings.Width;
    _framedHeight = settings.Height;
    _framedScale = scale;
  }


  // An authoring camera on view shows the game's portrait screen in the middle of the board view.
  const float portraitW = std::min(boardView.width, boardView.height * h * (9.0f / 16.0f) / w);
  // portraitW is worked out in pixels and turned back into a fraction. With a board view 800
  // pixels high in a window 1600 wide, 9:16 gives 450 pixels or 0.28125; in a view 0.6 wide that
  // leaves about 0.16 free on either side. A view too narrow for this limits the width instead.
  const engine::Rect portrait{boardView.x + (boardView.width - portraitW) * 0.5f, boardView.y,
                              portraitW, boardView.height};
  normal->SetRect(portrait);
  orthogonal->SetRect(portrait);
  const ViewCamera view = _session->View();
  if (editor->Enabled() != (view == ViewCamera::Editor)) editor->SetEnabled(view == ViewCamera::Editor);
  if (normal->Enabled() != (view == ViewCamera::Normal)) normal->SetEnabled(view == ViewCamera::Normal);
  if (orthogonal->Enabled() != (view == ViewCamera::Orthogonal)) {
    orthogonal->SetEnabled(view == ViewCamera::Orthogonal);
  }
  // Tags and guide lines are drawn for one particular camera, so they are redone when the framing,
  // the window or the view changes. The screen size is stored here and not beside the framing
  // values, because `reframe` compares against the old one.
  if (reframe || screenWidth != _screenWidth || screenHeight != _screenHeight ||
      static_cast<int>(view) != _builtView) {
    _screenWidth = screenWidth;
    _screenHeight = screenHeight;
    _builtView = static_cast<int>(view);
    engine::GuidePass::Of(world).SetCamera(ViewingCamera());
    PlaceEnemyLabels();
  }
}

void EditorView::FrameEditorCamera(engine::Camera& camera) {
  // From the front and above, at a fixed pitch: the distance is the nearest at which every
  // corner of the board (and the tops of the tallest tiles) is inside the view with a margin,
  // and the aim is moved along the board until its near and far edges are equally far from the
  // view's bottom and top.
  const Vector2 scale = _session->TileScale();
  const float boardW = static_cast<float>(_session->Document().Width()) * scale.x;
  const float boardD = static_cast<float>(_session->Document().Height()) * scale.y;
  // The raised points stand for tall tiles: 1.8 up at the far edge, where they reach highest in
  // the picture, and 1.2 up at the near edge. The other four are the corners of the floor.
  const Vector3 corners[] = {{0.0f, 0.0f, 0.0f},    {boardW, 0.0f, 0.0f},   {0.0f, 0.0f, boardD},
                             {boardW, 0.0f, boardD}, {0.0f, 1.8f, boardD},   {boardW, 1.8f, boardD},
                             {0.0f, 1.2f, 0.0f},    {boardW, 1.2f, 0.0f}};
  constexpr float MARGIN = 0.05f;
  const float pitch = glm::radians(EDITOR_PITCH);
  // The unit vector from the aim to the camera, the opposite of its viewing direction: at 62
  // degrees about (0, 0.88, -0.47), so the camera hangs above the board and a little to the front.
  const Vector3 back(0.0f, std::sin(pitch), -std::cos(pitch));
  Transform* transform = camera.GetTransform();
  const engine::Quaternion rotation = engine::Euler(Vector3(EDITOR_PITCH, 0.0f, 0.0f));
  Vector3 aim(boardW * 0.5f, 0.0f, boardD * 0.5f);
  // Moves the real camera to measure, so each call leaves it at the distance tried. low and high
  // return the lowest and highest corner in viewport height, and the result tells whether all
  // corners are in front of the camera and within the margin.
  auto bounds = [&](float distance, float& low, float& high) {
    transform->SetPositionAndRotation(aim + back * distance, rotation);
    low = 1.0f;
    high = 0.0f;
    bool inside = true;
    for (const Vector3& corner : corners) {
      const Vector3 p = camera.WorldToViewportPoint(corner);
      low = std::min(low, p.y);
      high = std::max(high, p.y);
      inside = inside && p.z > 0.0f && p.x >= MARGIN && p.x <= 1.0f - MARGIN && p.y >= MARGIN &&
               p.y <= 1.0f - MARGIN;
    }
    return inside;
  };
  float distance = 4.0f;
  // Moving the aim changes which distance fits and the distance changes the balance, so the two
  // are solved in turn, four times over.
  for (int pass = 0; pass < 4; ++pass) {
    float low = 0.0f;
    float high = 0.0f;
    float near = 1.0f;
    float far = 200.0f;
    // A bisection: `near` is too close and `far` is taken to fit. The first try is 100.5, and each
    // result halves the gap, so 40 rounds bring it below what a float can tell apart. It relies on
    // 200 units being far enough for the largest board.
    for (int i = 0; i < 40; ++i) {
      const float mid = (near + far) * 0.5f;
      (bounds(mid, low, high) ? far : near) = mid;
    }
    // `far` is the side of the search that fits. The last distance tried may have been one that
    // did not, so the bounds are measured again before they are used.
    distance = far;
    bounds(distance, low, high);
    // Viewport height per unit of board depth, roughly: move the aim by the imbalance.
    const float centre = (low + high) * 0.5f;
    // With low 0.05, high 0.75 and a board 6 deep, the centre is 0.4 and the aim moves by -0.1 * 6
    // / 0.7, about 0.86 towards the viewer, which lifts the board in the picture. The 0.1 keeps a
    // very flat view from dividing by almost zero.
    aim.z += (centre - 0.5f) * boardD / std::max(high - low, 0.1f);
  }
  // The last pass moved the aim after its final measurement, so the camera still stands at the
  // previous pose and has to be placed once more.
  transform->SetPositionAndRotation(aim + back * distance, rotation);
}

// Tags are pooled: the n-th enemy in row order uses the n-th label, and new ones are made only
// when the pool runs out. A label is therefore not tied to an enemy, and its text, colour and
// position are all written again on every call.
void EditorView::PlaceEnemyLabels() {
  const EditorDocument& document = _session->Document();
  std::size_t used = 0;
  for (int row = 0; row < document.Height(); ++row) {
    for (int col = 0; col < document.Width(); ++col) {
      const CellInfo* cell = document.Cell(row, col);
      if (cell == nullptr || cell->Type != TileKeyType::Enemy) continue;
      const engine::Camera* camera = ViewingCamera();
      if (camera == nullptr) continue;
      Vector3 top = CellCentre(row, col);
      // The tag floats above the model, and higher over a boss than over an ordinary enemy.
      top.y = cell->IsBoss ? 1.45f : 1.1f;
      const Vector3 p = camera->WorldToScreenPoint(top);
      if (used == _enemyLabels.size()) {
        engine::RectTransform* rect = ModelKit::Rect(_labelRoot.Get(), "Tag", {0.0f, 0.0f}, {0.0f, 0.0f}, {46.0f, 20.0f});
        ModelKit::AddImage(*rect, Color{0.08f, 0.1f, 0.16f, 0.8f}, false);
        engine::Label* label = Text(*ModelKit::FillRect(rect->GetTransform(), "Text"), "", 13.0f,
                                    TEXT, engine::TextAnchor::MiddleCenter);
        _enemyLabels.emplace_back(label);
      }
      engine::Label* label = _enemyLabels[used++].Get();
      if (label == nullptr) continue;
      label->SetText(fmt::format("{}{}", cell->IsBoss ? "B " : "Lv ", cell->Level));
      label->SetColor(cell->IsBoss ? WARN : TEXT);
      Transform* tag = label->GetTransform()->Parent();
      auto* rect = tag != nullptr ? tag->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
      if (rect == nullptr) continue;
      // The tag is anchored to the lower left corner of a canvas measured in pixels, so the
      // projected screen point can be used as it is.
      rect->SetAnchoredPosition(Vector2(p.x, p.y));
      if (!rect->GetGameObject()->ActiveSelf()) rect->GetGameObject()->SetActive(true);
    }
  }
  // Labels left over from a time with more enemies are hidden, not destroyed: with five in the
  // pool and three enemies, the last two are switched off and wait for reuse.
  for (std::size_t i = used; i < _enemyLabels.size(); ++i) {
    engine::Label* label = _enemyLabels[i].Get();
    Transform* tag = label != nullptr ? label->GetTransform()->Parent() : nullptr;
    if (tag != nullptr && tag->GetGameObject()->ActiveSelf()) tag->GetGameObject()->SetActive(false);
  }
}

std::string EditorView::StatusText() const {
  const engine::Label* status = _status.Get();
  return status != nullptr ? ToString(status->Text()) : std::string();
}

// Returns the texts as they were last drawn, the verdict on the first line and the details after
// it. An edit made since the last SyncTexts does not show here yet.
std::string EditorView::ChecksText() const {
  const engine::Label* verdict = _verdict.Get();
  const engine::Label* checks = _checks.Get();
  if (verdict == nullptr || checks == nullptr) return {};
  return ToString(verdict->Text()) + "\n" + ToString(checks->Text());
}

void EditorView::SyncTexts() {
  EditorSession& s = *_session;
  const EditorDocument& document = s.Document();
  const Tessellon::Common::Map_Settings& settings = document.Settings();
  const LiveCheck::Report& report = s.Checks().Current();
  // The stamp holds whatever the texts below depend on, and they are written again only when it
  // differs. Anything new that is displayed must be added here or it will go stale. A save that
  // only removes the "*" from the title is noticed through the message serial, because Save says
  // something. The cell (-1, -1) stands for no selection and cannot be on the board.
  const TextStamp stamp{document.Revision(),
                        report.revision,
                        static_cast<int>(report.state),
                        s.MessageSerial(),
                        static_cast<int>(s.CurrentBrush()),
                        s.BrushLevel(),
                        s.Selected().value_or(engine::Vector2Int(-1, -1)),
                        s.TileScale(),
                        static_cast<int>(s.View())};
  if (stamp == _shownTexts) return;
  _shownTexts = stamp;

  if (engine::Label* title = _title.Get()) title->SetText(s.Title());
  for (auto& [face, brush] : _brushButtons) {
    if (engine::Image* image = face.Get()) {
      image->SetColor(brush == static_cast<int>(s.CurrentBrush()) ? BUTTON_ON : BUTTON);
    }
  }
  if (engine::Label* brushText = _brushText.Get()) {
    brushText->SetText(fmt::format("new enemies: level {}", s.BrushLevel()));
  }

  engine::Label* verdict = _verdict.Get();
  engine::Label* checks = _checks.Get();
  if (verdict != nullptr && checks != nullptr) {
    std::string head;
    Color colour = GOOD;
    std::string body;
    // Each state fills in a headline and a colour, and all but Solving add details. The level's
    // own figures are appended after the switch, so they stay visible in every state, even while
    // the solver is still working.
    switch (report.state) {
      case LiveCheck::State::Invalid:
        head = "not a valid level";
        colour = BAD;
        body = report.problem;
        break;
      case LiveCheck::State::Solving:
        head = "solving...";
        colour = DIM;
        break;
      case LiveCheck::State::Unsolvable:
        head = "unsolvable";
        colour = BAD;
        body = report.problem;
        break;
      case LiveCheck::State::Unknown:
        head = "too big to solve";
        colour = WARN;
        body = report.problem;
        break;
      case LiveCheck::State::Solved:
        head = fmt::format("par {}", report.par);
        // A solved level can still carry a problem. It then keeps its par as the headline but
        // turns to the warning colour, and the problem replaces "ready to ship" at the end.
        colour = report.problem.empty() ? GOOD : WARN;
        body = fmt::format("optimal line: {}\n", report.line);
        if (report.optimalLines > 0) {
          body += fmt::format("{} optimal line{}\n", report.optimalLines, report.optimalLines == 1 ? "" : "s");
        }
        body += report.problem.empty() ? "ready to ship" : report.problem + "\n(L sets LimitCount to the par)";
        break;
    }
    body += fmt::format("\n\nLevel {}   {} x {}   LimitCount {}\nCamera ({:g}, {:g}, {:g})\nTop-down ({:g}, {:g}, {:g})",
                        settings.Level, settings.Width, settings.Height, settings.LimitCount,
                        settings.CamPos.x, settings.CamPos.y, settings.CamPos.z,
                        settings.CamPos_Orthogonal.x, settings.CamPos_Orthogonal.y,
                        settings.CamPos_Orthogonal.z);
    verdict->SetText(head);
    verdict->SetColor(colour);
    checks->SetText(body);
  }

  GameObject* selection = _selection.Get();
  const std::optional<engine::Vector2Int> selected = s.Selected();
  // Null when nothing is selected or the document has no such cell; the frame and the text below
  // both treat the two cases alike.
  const CellInfo* cell = selected ? document.Cell(selected->x, selected->y) : nullptr;
  if (selection != nullptr) {
    if (cell != nullptr) {
      const Vector2 scale = s.TileScale();
      selection->GetTransform()->SetLocalPosition(CellCentre(selected->x, selected->y));
      // The frame is stretched along x and z to the edges of the tile, but not in height, so the
      // bars stay thin. Unlike the models it may be scaled unevenly, because it has to trace the
      // cell.
      selection->GetTransform()->SetLocalScale({scale.x, 1.0f, scale.y});
    }
    // The frame is hidden when looking through a level camera, which should show the board as the
    // game will, while the text about the tile stays.
    const bool show = cell != nullptr && s.View() == ViewCamera::Editor;
    if (selection->ActiveSelf() != show) selection->SetActive(show);
  }
  if (engine::Label* text = _selectionText.Get()) {
    if (cell == nullptr) {
      text->SetText("none (click a tile)");
    } else if (cell->Type == TileKeyType::Enemy) {
      text->SetText(fmt::format("{} at row {}, column {}\nlevel {}   +/- to change, B: boss", TileName(*cell),
                                selected->x, selected->y, cell->Level));
    } else {
      text->SetText(fmt::format("{} at row {}, column {}", TileName(*cell), selected->x, selected->y));
    }
  }

  if (engine::Label* status = _status.Get()) {
    // The board's state always leads and the last message follows it, so a message stays readable
    // until the next one replaces it, even as the figures in front of it change.
    const std::string state = fmt::format("{}  |  {} x {}  |  tile {:g} x {:g}  |  brush {}  |  ", s.Title(),
                                          document.Width(), document.Height(), s.TileScale().x,
                                          s.TileScale().y, BrushName(s.CurrentBrush()));
    status->SetText(state + s.Message());
    status->SetColor(s.MessageIsError() ? BAD : TEXT);
  }
}

}  // namespace tessellon::editor
