// The base of everything a canvas draws: a colour, whether it catches pointer input, and its
// geometry, built in its own rectangle's space and kept until something changes it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/texture.h"
#include "engine/render/ui_mesh.h"
#include "engine/visual_changes.h"

namespace engine {

class Canvas;
class RectTransform;

/// A drawn widget. Its object needs a RectTransform (one is added on Awake when missing); the
/// geometry fills that rectangle. Drawn by the canvas above it, in hierarchy order: parents
/// before children, earlier siblings first, so later ones cover earlier ones.
///
/// The geometry is made with white as the base colour; the canvas multiplies it by Color(),
/// the tint (set by buttons and toggles) and the alpha of the canvas groups above, so changing
/// a colour never rebuilds the geometry.
class Graphic : public Behaviour {
 public:
  [[nodiscard]] engine::Color Color() const { return _color; }
  void SetColor(engine::Color color) {
    if (SameDrawnValue(_color, color)) return;
    _color = color;
    NoteChanged();
  }
  /// Whether the pointer can hit this graphic (and is stopped by it).
  [[nodiscard]] bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool target) { _raycastTarget = target; }
  /// A second colour multiplied in, owned by the widget that drives this graphic's state.
  [[nodiscard]] engine::Color TintColor() const { return _tint; }
  void SetTintColor(engine::Color tint) {
    if (SameDrawnValue(_tint, tint)) return;
    _tint = tint;
    NoteChanged();
  }

  [[nodiscard]] RectTransform* GetRectTransform() const;
  /// The root canvas this graphic draws on, or nullptr.
  [[nodiscard]] Canvas* GetCanvas() const;

  /// The size the content would like (sprite pixels, the text's extent); used by layout.
  [[nodiscard]] virtual Vector2 PreferredSize() { return VECTOR2_ZERO; }
  /// The texture the geometry draws with (nullptr: plain colour). The canvas holds it while
  /// its geometry points at it.
  [[nodiscard]] virtual std::shared_ptr<Texture2D> MainTexture() const { return nullptr; }

  /// Asks for the geometry to be made again before the next draw.
  void SetVerticesDirty() {
    _geometryDirty = true;
    NoteChanged();
  }
  /// Rebuilds the geometry if it is out of date for the current rectangle and `pixelsPerUnit`
  /// (device pixels per rectangle unit).
  void UpdateGeometry(float pixelsPerUnit);
  /// The geometry in the RectTransform's local space, with white as the base colour.
  [[nodiscard]] const UiMesh& LocalMesh() const { return _localMesh; }
  /// Rises each time the geometry is rebuilt.
  [[nodiscard]] std::uint64_t GeometryVersion() const { return _geometryVersion; }

  /// True when a screen-space canvas point hits the rectangle. `toCanvas` takes this graphic's
  /// local space to the canvas space the point is in; the test follows a ray along z so that
  /// rotated graphics are hit where they show.
  [[nodiscard]] bool HitTest(const Matrix4x4& toCanvas, Vector2 canvasPoint) const;

 protected:
  Graphic() = default;

  /// Appends the geometry for `rect` (the RectTransform's local rectangle) to `out`, which is
  /// empty on entry.
  virtual void OnPopulateMesh(UiMesh& out, const engine::Rect& rect, float pixelsPerUnit) = 0;
  /// Whether the geometry depends on the pixel density (text does; quads do not).
  [[nodiscard]] virtual bool DependsOnPixelDensity() const { return false; }
  /// Whether the geometry went stale for a reason only the subclass knows about.
  [[nodiscard]] virtual bool GeometryStale() const { return false; }

  void Awake() override;

 private:
  engine::Color _color = engine::Color::WHITE;
  engine::Color _tint = engine::Color::WHITE;
  bool _raycastTarget = true;
  bool _geometryDirty = true;
  UiMesh _localMesh;
  engine::Rect _builtRect{};
  float _builtPixelsPerUnit = 0.0f;
  std::uint64_t _geometryVersion = 0;
};

}  // namespace engine
