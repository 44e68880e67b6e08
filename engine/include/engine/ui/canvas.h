// The root of a user-interface tree: where its widgets are drawn (over the screen, or placed in
// the world by the canvas object's Transform) and the geometry built for them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/ui_mesh.h"
#include "engine/visual_changes.h"

namespace engine {

class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutGroup;
class RectTransform;
class Transform;

enum class CanvasRenderMode {
  /// Covers the screen; one canvas unit is ScaleFactor() pixels. Drawn after every camera.
  ScreenSpaceOverlay,
  /// A flat panel in the scene: its Transform places it, one canvas unit is one local unit of
  /// that Transform (so its scale sets the size). Drawn, depth tested, by each camera whose
  /// culling mask includes the canvas object's layer; canvases of one sorting order draw
  /// farthest first.
  WorldSpace,
};

/// Add to the root object of a widget tree. The object gets a RectTransform if it has none.
/// A screen-space canvas drives its own RectTransform and Transform: its rectangle is the
/// screen divided by the scale factor, centred on the screen, so that world space under it is
/// screen pixels. A canvas below another enabled canvas is part of that canvas's tree.
///
/// Input reaches screen-space canvases only; world-space canvases are for display.
class Canvas : public Behaviour {
 public:
  [[nodiscard]] CanvasRenderMode RenderMode() const { return _renderMode; }
  void SetRenderMode(CanvasRenderMode mode) { _renderMode = mode; NoteChanged(); }
  /// Higher orders draw on top and get input first. Equal orders: the canvas enabled later is
  /// on top.
  [[nodiscard]] int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { SetDrawnValue(_sortingOrder, order); }
  /// World space: whether the scene's geometry hides the panel (default). Labels that must
  /// stay readable over the models around them turn it off; give them a higher sorting order
  /// than depth-tested panels so those do not cover them.
  [[nodiscard]] bool DepthTested() const { return _depthTested; }
  void SetDepthTested(bool depthTested) { SetDrawnValue(_depthTested, depthTested); }

  /// Canvas units to screen pixels (screen space): the CanvasScaler's factor when the object
  /// has an enabled one, otherwise the factor set here (default 1).
  [[nodiscard]] float ScaleFactor() const;
  void SetScaleFactor(float factor);

  /// Device pixels per canvas unit used to rasterise text: the scale factor on the screen; for
  /// world-space canvases, what the cameras drawing it measured (1 until one has).
  [[nodiscard]] float PixelsPerUnit() const;

  [[nodiscard]] RectTransform* GetRectTransform() const;
  /// True unless an active, enabled canvas sits above this one. Remembered until the
  /// hierarchy or an enabled state changes in the tree this canvas is in.
  [[nodiscard]] bool IsRootCanvas() const;

  /// The geometry last built for the tree, in canvas space (the canvas object's local space).
  [[nodiscard]] const UiMesh& Mesh() const { return _mesh; }
  /// How many times the geometry has been rebuilt; it is rebuilt only when something in the
  /// tree changed.
  [[nodiscard]] std::uint64_t BuildCount() const { return _buildCount; }
  /// How many times the tree was laid out and its draw list gathered. A pass is passed over
  /// when nothing it depends on changed since the last one (the tree's change serial, the
  /// canvas's scale reaching zero, its pixel density, the glyph atlases), and for a
  /// world-space canvas that shows nothing (zero scale, or a group at alpha 0 on its object).
  [[nodiscard]] std::uint64_t PassCount() const { return _passCount; }

  /// Records the pixels per unit a camera drew this canvas at (world-space canvases).
  void ObservePixelsPerUnit(float pixelsPerUnit, std::uint64_t frame);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;

  /// One graphic of the tree, as last drawn.
  struct Entry {
    Ref<Graphic> graphic;
    Matrix4x4 toCanvas{1.0f};  // the graphic's local space to canvas space
    Color color;               // colour × tint × group alpha
    std::uint64_t geometryVersion = 0;
    Rect clipRect{};
    bool clip = false;
    bool blocksRaycasts = true;

    /// Exact comparison: any change at all means the geometry must be built again.
    friend bool operator==(const Entry& a, const Entry& b) {
      return a.graphic == b.graphic && a.geometryVersion == b.geometryVersion &&
             a.toCanvas == b.toCanvas && a.color.r == b.color.r && a.color.g == b.color.g &&
             a.color.b == b.color.b && a.color.a == b.color.a && a.clip == b.clip &&
             (!a.clip || a.clipRect == b.clipRect) && a.blocksRaycasts == b.blocksRaycasts;
    }
  };

  /// One active object of the tree, in depth-first order, with the components a pass uses.
  /// Gathered when the tree's structure serial moves (objects shown, hidden, added, removed or
  /// moved, components added, removed, enabled or disabled): the pointers are valid while it
  /// has not moved since, which the pass checks before each node.
  struct Node {
    Transform* transform = nullptr;
    RectTransform* rect = nullptr;
    ContentSizeFitter* fitter = nullptr;  // the object's first, when enabled
    LayoutGroup* layout = nullptr;        // the object's first, when enabled
    CanvasGroup* group = nullptr;         // the object's first
    std::uint32_t firstGraphic = 0;       // into _nodeGraphics
    std::uint32_t graphicCount = 0;
    std::uint32_t end = 0;  // the index past this node's subtree
  };

  CanvasRenderMode _renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int _sortingOrder = 0;
  bool _depthTested = true;
  float _scaleFactor = 1.0f;
  std::uint64_t _enableSerial = 0;  // the order canvases were enabled in, for ties

  std::vector<Entry> _entries;  // in draw order
  UiMesh _mesh;
  std::vector<std::shared_ptr<Texture2D>> _textures;  // what _mesh draws with
  std::uint64_t _buildCount = 0;
  std::uint64_t _passCount = 0;
  bool _forceRebuild = true;

  std::vector<Node> _nodes;
  std::vector<Graphic*> _nodeGraphics;
  std::uint64_t _nodesSerial = 0;  // the structure serial _nodes were gathered at; 0: none
  // What the last pass depended on, to pass over the next one when none of it moved.
  std::uint64_t _passSerial = 0;  // the tree's change serial before the pass
  std::uint64_t _passAtlasSerial = 0;
  float _passPixelsPerUnit = 0.0f;
  bool _passZeroScale = false;
  bool _showsNothing = false;  // passed over as invisible: nothing is drawn

  // IsRootCanvas, as of the structure serial of the topmost transform above the canvas.
  mutable std::uint64_t _rootCheckedSerial = 0;
  mutable bool _isRoot = true;
  mutable Ref<RectTransform> _rectTransform;

  std::uint64_t _observedFrame = 0;
  float _observedPixelsPerUnit = 0.0f;
  float _appliedPixelsPerUnit = 1.0f;
};

}  // namespace engine
