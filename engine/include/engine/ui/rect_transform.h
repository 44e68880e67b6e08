// The rectangle of a user-interface object: anchors in its parent's rectangle, a pivot, a size
// and a position, resolved into a rectangle and written into the object's Transform so that
// children and world-space canvases compose through the ordinary transform hierarchy.
#pragma once

#include <array>
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

/// Lives next to the object's Transform. The layout follows the usual anchor model:
///
///   anchor points  = parent rect min + AnchorMin / AnchorMax × parent rect size
///   size           = (anchor max point − anchor min point) + SizeDelta
///   pivot position = lerp(anchor min point, anchor max point, Pivot) + AnchoredPosition
///
/// The pivot position becomes the Transform's local x and y (z is left alone). A rectangle
/// without a parent rectangle (a canvas root, or an object under a plain Transform) measures
/// against an empty parent at the origin, so its AnchoredPosition is its local position.
/// Moving the Transform directly is allowed: the anchored position follows it.
///
/// Results are cached: a rectangle is recomputed only when one of its values, its parent's
/// rectangle or its local position changed. A change of size reaches the children at once.
///
/// The rectangle and the local position it writes are always finite. Values that would make
/// them infinite or NaN (sizes near the float limits overflow) are kept but not applied: the
/// last finite rectangle stays and the case is logged once as an error. A non-finite position
/// put on the Transform directly is written over with the last finite one.
class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;

  [[nodiscard]] Vector2 AnchorMin() const;
  void SetAnchorMin(Vector2 value);
  [[nodiscard]] Vector2 AnchorMax() const;
  void SetAnchorMax(Vector2 value);
  /// Both anchors at once (one recomputation).
  void SetAnchors(Vector2 min, Vector2 max);
  /// The point the rectangle turns and scales about, as a fraction of its size.
  [[nodiscard]] Vector2 Pivot() const;
  void SetPivot(Vector2 value);
  /// The pivot's position relative to the anchors' reference point.
  [[nodiscard]] Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 value);
  /// The size minus the span of the anchors: for anchors at one point, the size itself.
  [[nodiscard]] Vector2 SizeDelta() const;
  void SetSizeDelta(Vector2 value);
  /// The lower-left corner relative to the lower-left anchor point.
  [[nodiscard]] Vector2 OffsetMin() const;
  void SetOffsetMin(Vector2 value);
  /// The upper-right corner relative to the upper-right anchor point.
  [[nodiscard]] Vector2 OffsetMax() const;
  void SetOffsetMax(Vector2 value);

  /// The rectangle in its own local space, relative to the pivot: x = −pivot.x × width.
  [[nodiscard]] engine::Rect Rect() const;
  /// The corners in local space: bottom-left, top-left, top-right, bottom-right (z = 0).
  [[nodiscard]] std::array<Vector3, 4> GetLocalCorners() const;
  /// The corners in world space, in the same order. For a screen-space canvas, world space
  /// is screen pixels from the bottom-left.
  [[nodiscard]] std::array<Vector3, 4> GetWorldCorners() const;
  /// The screen pixels covered (bottom-left origin): the bounds of the world corners. Meant for
  /// objects on screen-space canvases, whose world space is the screen.
  [[nodiscard]] engine::Rect ScreenRect() const;

  /// Sets SizeDelta so that the size along `axis` becomes `size` with the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors the rectangle to one parent edge, `inset` from it, with `size` along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  /// The RectTransform of the parent object, or nullptr. Remembered until the hierarchy or the
  /// components change anywhere.
  [[nodiscard]] RectTransform* ParentRectTransform() const;
  /// Rises whenever the rectangle (size or position relative to the pivot) changes.
  [[nodiscard]] std::uint64_t Version() const;
  /// Brings the rectangle and the local position in line with the parent now.
  void ForceUpdate() const { EnsureUpToDate(); }

  /// Clippers (scroll views, rect masks) ask that what lies under this rectangle be cut to it.
  void AddClipRequest() {
    ++_clipRequests;
    NoteChanged();
  }
  void RemoveClipRequest() {
    if (_clipRequests > 0) --_clipRequests;
    NoteChanged();
  }
  [[nodiscard]] bool ClipsChildren() const { return _clipRequests > 0; }

 private:
  void EnsureUpToDate() const;
  void Changed();
  [[nodiscard]] engine::Rect ParentRectOrEmpty(const RectTransform* parent) const;
  [[nodiscard]] Vector2 AnchorReference(const engine::Rect& parentRect) const;

  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _sizeDelta{100.0f, 100.0f};
  mutable Vector2 _anchoredPosition{0.0f, 0.0f};

  // Cache: the rectangle, and what it was computed from.
  mutable engine::Rect _rect{};
  mutable Vector2 _writtenLocal{0.0f, 0.0f};
  mutable ObjectId _parentSeen{};
  mutable std::uint64_t _parentVersionSeen = 0;
  mutable std::uint64_t _version = 1;
  mutable bool _initialised = false;
  mutable bool _dirty = true;
  mutable bool _reportedNonFinite = false;
  // ParentRectTransform, as of a structure serial of the whole process.
  mutable Ref<RectTransform> _parentRect;
  mutable std::uint64_t _parentRectSerial = 0;
  int _clipRequests = 0;
};

}  // namespace engine
