// A scroll view: dragging moves a content rectangle inside a viewport, with coasting after the
// release, an elastic or clamped edge, and the position as a 0..1 fraction per axis.
#pragma once

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class RectTransform;

enum class ScrollMovementType {
  Unrestricted,  // the content can be dragged anywhere
  Elastic,       // beyond the edge it stretches, and springs back when released
  Clamped,       // it stops at the edge
};

/// Put on the scroll view's object (on a screen-space canvas). Content should be a child of
/// the viewport (the scroll view's own rectangle unless Viewport is set); ClipContent cuts the
/// content to the viewport. Derived classes may override the drag handlers and call the base.
///
/// Each LateUpdate, on unscaled time: after a release the content coasts with Velocity,
/// multiplied by DecelerationRate every second (when Inertia); an Elastic edge pulls the
/// content back inside with a critically damped spring taking about Elasticity seconds;
/// onValueChanged reports NormalizedPosition whenever the content or the bounds moved.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  /// Raised with NormalizedPosition() when the scroll position changed this frame.
  Event<Vector2> onValueChanged;

  [[nodiscard]] RectTransform* Content() const;
  void SetContent(RectTransform* content);
  /// nullptr: the scroll view's own rectangle.
  [[nodiscard]] RectTransform* Viewport() const;
  void SetViewport(RectTransform* viewport);
  /// The rectangle the content scrolls in: Viewport(), or the scroll view's own rectangle.
  [[nodiscard]] RectTransform* ViewRect() const;
  [[nodiscard]] bool Horizontal() const { return _horizontal; }
  void SetHorizontal(bool horizontal) { _horizontal = horizontal; }
  [[nodiscard]] bool Vertical() const { return _vertical; }
  void SetVertical(bool vertical) { _vertical = vertical; }
  [[nodiscard]] ScrollMovementType MovementType() const { return _movementType; }
  void SetMovementType(ScrollMovementType type) { _movementType = type; }
  /// Seconds the elastic edge takes to pull the content back (about); at least 0.0001.
  [[nodiscard]] float Elasticity() const { return _elasticity; }
  void SetElasticity(float seconds);
  [[nodiscard]] bool Inertia() const { return _inertia; }
  void SetInertia(bool inertia) { _inertia = inertia; }
  /// The share of velocity kept after one second of coasting, in [0, 1].
  [[nodiscard]] float DecelerationRate() const { return _decelerationRate; }
  void SetDecelerationRate(float rate) { _decelerationRate = Clamp01(rate); }
  /// Whether the content is drawn only inside the viewport (default true).
  [[nodiscard]] bool ClipContent() const { return _clipContent; }
  void SetClipContent(bool clip);

  /// Content units per second.
  [[nodiscard]] Vector2 Velocity() const { return _velocity; }
  void SetVelocity(Vector2 velocity) { _velocity = velocity; }
  void StopMovement() { _velocity = VECTOR2_ZERO; }
  [[nodiscard]] bool IsDragging() const { return _dragging; }

  /// 0 shows the content's left (bottom) end, 1 its right (top) end. When the content is no
  /// larger than the viewport: 1 if it is pushed past the start, else 0.
  [[nodiscard]] Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 position);
  [[nodiscard]] float HorizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
  [[nodiscard]] float VerticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }

  /// A press on the scroll view (or a child without a drag handler of its own) stops coasting.
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  /// Recomputes the viewport and content extents (viewport-local units).
  void UpdateBounds();

 private:
  struct Extent {
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    [[nodiscard]] Vector2 Size() const { return max - min; }
    friend bool operator==(const Extent&, const Extent&) = default;
  };

  bool ScreenToViewLocal(Vector2 screen, Vector2& local) const;
  [[nodiscard]] Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedAxis(float value, int axis);
  [[nodiscard]] float NormalizedAxis(int axis);
  void UpdatePrevious();
  void RequestClip(RectTransform* view);
  void ReleaseClip();

  Ref<RectTransform> _content;
  Ref<RectTransform> _viewport;
  Ref<RectTransform> _clipped;  // the rectangle asked to clip
  bool _horizontal = true;
  bool _vertical = true;
  ScrollMovementType _movementType = ScrollMovementType::Elastic;
  float _elasticity = 0.1f;
  bool _inertia = true;
  float _decelerationRate = 0.135f;
  bool _clipContent = true;

  Vector2 _velocity{0.0f};
  bool _dragging = false;
  Vector2 _pointerStartLocal{0.0f};
  Vector2 _contentStartPosition{0.0f};
  Extent _viewBounds;
  Extent _contentBounds;
  Extent _prevViewBounds;
  Extent _prevContentBounds;
  Vector2 _prevPosition{0.0f};
};

}  // namespace engine
