// The user-interface layer of one world: its canvases, their layout and geometry, the
// immediate-mode labels, and the drawing of both through the render system's hooks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_mesh.h"
#include "engine/text/text_generator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/world.h"

namespace engine {

class EventSystem;
class Font;
class Graphic;
class RectTransform;
struct GuiStyle;

/// Added on first use. At the start of every frame it fits the screen-space canvases to the
/// screen, so views that measure themselves in Start see the screen's size. After LateUpdate
/// (and, through the event system, at the start of the frame so that input sees the current
/// layout) it brings every enabled root canvas up to date: layout top-down (content size
/// fitters, rectangles, layout groups), then the draw list, rebuilding a canvas's geometry
/// only when the list, a graphic's geometry, a colour or a placement changed. A canvas whose
/// tree did not change since its last pass is passed over (Canvas::PassCount), and so is a
/// world-space canvas that shows nothing; each canvas keeps the list of what its tree holds
/// and gathers it again only when the tree's structure changes. Screen-space
/// canvases draw on the render system's screenOverlay, world-space canvases on every
/// cameraRendered (back to front within a sorting order), the immediate-mode labels on
/// guiOverlay.
/// Without a drawing device nothing is drawn and everything else still works.
class UiSystem final : public WorldSubsystem, private RedrawSource {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  [[nodiscard]] static UiSystem& Of(World& world) { return world.GetOrAddSubsystem<UiSystem>(); }

  // Registration (canvases and event systems do this themselves while enabled).
  void RegisterCanvas(Canvas& canvas);
  void UnregisterCanvas(Canvas& canvas);
  void RegisterEventSystem(EventSystem& eventSystem);
  void UnregisterEventSystem(EventSystem& eventSystem);
  /// The first enabled event system, or nullptr.
  [[nodiscard]] EventSystem* CurrentEventSystem() const;

  /// Lays out every enabled root canvas and rebuilds the geometry of those that changed.
  void UpdateCanvases();
  /// Lays out the subtree under `root` now (fitters, rectangles, layout groups), so sizes set
  /// by layout can be read at once.
  void ForceRebuildLayoutImmediate(RectTransform& root);
  /// Fits a root screen-space canvas to the screen now (every update and the start of every
  /// frame do it too), so that rectangles under it measure against the screen before the
  /// next update. Other canvases are left alone.
  void PlaceScreenCanvas(Canvas& canvas);

  /// The topmost raycast-target graphic under `screenPoint` (pixels, bottom-left origin) on the
  /// screen-space canvases, as of the last update; nullptr when there is none.
  [[nodiscard]] Graphic* Raycast(Vector2 screenPoint);

  /// The enabled root canvases in drawing order (lowest sorting order first). Valid until the
  /// next call; for tools and tests.
  [[nodiscard]] const std::vector<Canvas*>& SortedCanvases();

  /// One text generator shared by the labels of this world.
  [[nodiscard]] TextGenerator& SharedTextGenerator() { return *_text; }
  /// Labels report the fonts they used in an update, so that a font atlas that had to be
  /// reorganised meanwhile gets the labels built earlier rebuilt before anything is drawn.
  void NoteFontUsed(const Font& font, std::uint64_t atlasGeneration);

  // Immediate-mode labels.
  /// True between the start of the drawing pass and the end of OnGUI.
  [[nodiscard]] bool InGuiPass() const { return _guiPassOpen; }
  /// Queues a label for this frame's guiOverlay: `rect` in pixels with the origin at the
  /// TOP-left of the screen. Ignored, with one warning per world, outside OnGUI.
  void AddGuiLabel(const Rect& rect, std::string_view text, const GuiStyle& style);
  /// This frame's immediate-mode geometry, in screen pixels from the bottom-left.
  [[nodiscard]] const UiMesh& GuiMesh() const { return _guiMesh; }

 private:
  struct Traversal {
    CanvasGroup::State group;
    bool clip = false;
    Rect clipRect{};
  };

  void UpdateCanvas(Canvas& canvas);
  [[nodiscard]] static bool HasZeroScale(const Canvas& canvas);
  [[nodiscard]] static bool ShowsNothing(const Canvas& canvas);
  void DriveScreenCanvas(Canvas& canvas);
  void GatherNodes(Canvas& canvas);
  void GatherNode(Canvas& canvas, Transform& transform);
  /// Lays out node `index` and gathers its draw entries, then its children's. False when the
  /// tree's structure changed under the walk.
  bool VisitNode(Canvas& canvas, std::size_t index, Traversal state);
  void LayoutNode(GameObject& object);
  void BuildMesh(Canvas& canvas);
  void CollectCanvases(std::vector<Canvas*>& out);

  void OnFrameStarted();
  void OnLateUpdated();
  void OnRenderStarted();
  void OnRenderOverlay();
  void OnCameraRendered(const RenderView& view);
  void OnScreenOverlay(const RenderView& view);
  void OnGuiOverlay(const RenderView& view);

  World& _world;
  RenderSystem& _render;
  std::unique_ptr<TextGenerator> _text;

  std::vector<Ref<Canvas>> _canvases;         // in the order they were enabled
  std::vector<Ref<EventSystem>> _eventSystems;
  std::vector<Canvas*> _sorted;               // scratch, valid within one call
  // Scratch of one camera's world-space canvases, ordered for drawing.
  struct WorldDraw {
    Canvas* canvas;
    float distance;    // from the camera: larger is farther
    std::size_t rank;  // position in _sorted: sorting order, then enable order
  };
  std::vector<WorldDraw> _worldDraws;
  std::uint64_t _enableSerial = 0;

  // Scratch of one canvas update.
  Matrix4x4 _worldToCanvas{1.0f};
  float _pixelsPerUnit = 1.0f;
  std::vector<Graphic*> _graphics;
  std::vector<Canvas::Entry> _entries;  // the draw list being gathered
  bool _updating = false;

  // Fonts used in the current update and their atlas generation at the time.
  struct FontUse {
    const Font* font = nullptr;
    std::uint64_t generation = 0;
  };
  std::array<FontUse, 8> _fontsUsed{};
  std::size_t _fontsUsedCount = 0;
  bool _fontsOverflowed = false;

  // The labels' change is known only at the end of the frame's drawing pass: the render
  // system asks, and this compares them with the labels of the last frame drawn.
  [[nodiscard]] bool ChangedSinceDrawn() const override;
  void NoteDrawn() override;

  UiMesh _guiMesh;
  UiMesh _drawnGuiMesh;  // what the last frame drawn showed of the labels
  std::vector<std::shared_ptr<Font>> _guiFonts;  // the fonts this frame's labels use
  bool _guiPassOpen;
  bool _guiWarned = false;
};

}  // namespace engine
