// ScrollRect: dragging, coasting, the elastic edge and the normalised position.
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace engine {

namespace {

/// How far an elastic edge gives when dragged `overStretching` past it: less and less, never
/// more than the view.
float RubberDelta(float overStretching, float viewSize) {
  // An empty view has no room to give, and the division below needs a positive size.
  if (viewSize <= 0.0f) return 0.0f;
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         Sign(overStretching);
}

/// A critically damped spring towards `target`: the position after `dt`, with `velocity`
/// updated; never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Equal answers mean that the step went past the target. The output then lands on the target,
  // and the velocity becomes 0.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
  }
  return output;
}

}  // namespace

RectTransform* ScrollRect::Content() const { return _content.Get(); }

void ScrollRect::SetContent(RectTransform* content) { _content = content; }

RectTransform* ScrollRect::Viewport() const { return _viewport.Get(); }

void ScrollRect::SetViewport(RectTransform* viewport) {
  _viewport = viewport;
  // Moves the clip request over to the new view. While the component is disabled nothing is
  // requested; OnEnable does it later.
  if (IsActiveAndEnabled()) RequestClip(ViewRect());
}

RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* viewport = _viewport.Get()) return viewport;
  return GetComponent<RectTransform>();
}

void ScrollRect::SetElasticity(float seconds) {
  // Infinity and NaN keep the old value, while zero and negative times are raised to the small
  // minimum below.
  if (!std::isfinite(seconds)) return;
  _elasticity = std::max(0.0001f, seconds);
}

void ScrollRect::SetClipContent(bool clip) {
  _clipContent = clip;
  if (IsActiveAndEnabled()) RequestClip(ViewRect());
}

void ScrollRect::RequestClip(RectTransform* view) {
  // Releasing first means that at most one request is held at a time. _clipped remembers which
  // rectangle was asked, so the release reaches that one even after the viewport has been changed.
  ReleaseClip();
  if (!_clipContent || view == nullptr) return;
  view->AddClipRequest();
  _clipped = view;
}

void ScrollRect::ReleaseClip() {
  if (RectTransform* clipped = _clipped.Get()) clipped->RemoveClipRequest();
  _clipped.Reset();
}

void ScrollRect::OnEnable() {
  // Must come before ViewRect, which falls back to this object's own rectangle when no viewport is
  // set.
  if (GetComponent<RectTransform>() == nullptr) GetGameObject()->AddComponent<RectTransform>();
  RequestClip(ViewRect());
  UpdateBounds();
  // Takes the starting state as already seen, so that the first LateUpdate reports only what
  // changes from here on.
  UpdatePrevious();
}

void ScrollRect::OnDisable() {
  ReleaseClip();
  _dragging = false;
  _velocity = VECTOR2_ZERO;
}

bool ScrollRect::ScreenToViewLocal(Vector2 screen, Vector2& local) const {
  const RectTransform* view = ViewRect();
  if (view == nullptr) return false;
  // On a screen-space canvas world space is the screen: follow the ray through the pixel
  // along z into the viewport's plane.
  const Matrix4x4 toLocal = view->GetTransform()->WorldToLocalMatrix();
  const Vector3 origin = MultiplyPoint(toLocal, Vector3(screen, 0.0f));
  const Vector3 direction = MultiplyVector(toLocal, VECTOR3_FORWARD);
  // A viewport turned edge-on runs along the ray and has no single hit point; dividing by a z near
  // zero would throw the point far away.
  if (!std::isfinite(origin.x) || std::abs(direction.z) < 1e-6f) return false;
  // Walks along the ray until z is 0: an origin at z -20 with a direction z of 0.5 takes 40 steps.
  const Vector3 hit = origin + direction * (-origin.z / direction.z);
  local = Vector2(hit);
  return true;
}

void ScrollRect::UpdateBounds() {
  const RectTransform* view = ViewRect();
  const RectTransform* content = _content.Get();
  if (view == nullptr) return;
  const Rect viewRect = view->Rect();
  _viewBounds = Extent{viewRect.Position(), viewRect.Position() + viewRect.Size()};
  if (content == nullptr) {
    // With no content the two bounds match, so there is no offset to correct and the normalised
    // position is 0.
    _contentBounds = _viewBounds;
    return;
  }
  // Takes content corners through world space into the view's local space, where both bounds can
  // be compared even if the content is scaled or rotated.
  const Matrix4x4 toView =
      view->GetTransform()->WorldToLocalMatrix() * content->GetTransform()->LocalToWorldMatrix();
  const std::array<Vector3, 4> corners = content->GetLocalCorners();
  Vector2 lo(std::numeric_limits<float>::max());
  Vector2 hi(std::numeric_limits<float>::lowest());
  for (const Vector3& corner : corners) {
    const Vector2 p(MultiplyPoint(toView, corner));
    lo = Min(lo, p);
    hi = Max(hi, p);
  }
  // Content smaller than the view is treated as filling it, offset by its pivot, so that it
  // rests against the side its pivot names.
  Vector2 size = hi - lo;
  Vector2 centre = (lo + hi) * 0.5f;
  const Vector2 excess = _viewBounds.Size() - size;
  const Vector2 pivot = content->Pivot();
  for (glm::length_t axis = 0; axis < 2; ++axis) {
    if (excess[axis] > 0.0f) {
      // For content from 0 to 100 in a view 200 wide, the excess is 100. A pivot of 0 moves the
      // centre from 50 to 100, so the bounds run from 0 to 200 and keep the content's lower edge;
      // a pivot of 1 keeps its upper edge.
      centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
      size[axis] = _viewBounds.Size()[axis];
    }
  }
  _contentBounds = Extent{centre - size * 0.5f, centre + size * 0.5f};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset(0.0f);
  if (_movementType == ScrollMovementType::Unrestricted) return offset;
  // Finds the correction that makes the content cover the view again after a move by `delta`. With
  // a view from 0 to 200 and content from 0 to 500, a move of 30 leaves a gap at the lower side
  // and gives -30.
  Vector2 lo = _contentBounds.min + delta;
  Vector2 hi = _contentBounds.max + delta;
  if (_horizontal) {
    const float minOffset = _viewBounds.min.x - lo.x;
    const float maxOffset = _viewBounds.max.x - hi.x;
    // The tolerance keeps rounding errors from counting as a gap, which would start the spring on
    // content at rest.
    if (minOffset < -0.001f) {
      offset.x = minOffset;
    } else if (maxOffset > 0.001f) {
      offset.x = maxOffset;
    }
  }
  if (_vertical) {
    const float minOffset = _viewBounds.min.y - lo.y;
    const float maxOffset = _viewBounds.max.y - hi.y;
    if (maxOffset > 0.001f) {
      offset.y = maxOffset;
    } else if (minOffset < -0.001f) {
      offset.y = minOffset;
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* content = _content.Get();
  if (content == nullptr) return;
  const Vector2 current = content->AnchoredPosition();
  if (!_horizontal) position.x = current.x;
  if (!_vertical) position.y = current.y;
  if (position == current) return;
  content->SetAnchoredPosition(position);
  // Bounds must follow the move at once, because LateUpdate compares them with the previous ones
  // right after calling this.
  UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  (void)data;
  // A press stops content that is still coasting, even if no drag follows.
  _velocity = VECTOR2_ZERO;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  RectTransform* content = _content.Get();
  if (!IsActiveAndEnabled() || content == nullptr) return;
  UpdateBounds();
  if (!ScreenToViewLocal(data.position, _pointerStartLocal)) return;
  // OnDrag measures from these two starting points and not from the previous event, so neither
  // rounding nor the elastic give builds up during a drag.
  _contentStartPosition = content->AnchoredPosition();
  _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  RectTransform* content = _content.Get();
  if (!_dragging || !IsActiveAndEnabled() || content == nullptr) return;
  Vector2 local;
  if (!ScreenToViewLocal(data.position, local)) return;
  UpdateBounds();
  Vector2 position = _contentStartPosition + (local - _pointerStartLocal);
  // The bounds describe the content where it is now, so the offset is asked for the distance from
  // there to the wanted position.
  const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  position += offset;
  if (_movementType == ScrollMovementType::Elastic) {
    // The offset has already put the content back on the edge; this lets it give a little. Pulled
    // 100 past the edge of a view 200 wide, the offset is -100 and RubberDelta about -43, so the
    // content rests about 43 past the edge.
    if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, _viewBounds.Size().x);
    if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, _viewBounds.Size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  (void)data;
  // The velocity is kept, and LateUpdate coasts on with it.
  _dragging = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* content = _content.Get();
  if (content == nullptr) return;
  UpdateBounds();
  const float dt = GetWorld().GetClock().UnscaledDeltaTime();
  // The speed measurement below divides by dt. A frame without time also leaves the change event
  // to a later frame.
  if (dt <= 0.0f) return;
  const Vector2 offset = CalculateOffset(VECTOR2_ZERO);
  if (!_dragging && (offset != VECTOR2_ZERO || _velocity != VECTOR2_ZERO)) {
    const Vector2 current = content->AnchoredPosition();
    Vector2 position = current;
    for (glm::length_t axis = 0; axis < 2; ++axis) {
      if (_movementType == ScrollMovementType::Elastic && offset[axis] != 0.0f) {
        float speed = _velocity[axis];
        // The spring's target is the edge itself: the current position plus the offset that closes
        // the gap.
        position[axis] =
            SmoothDamp(current[axis], current[axis] + offset[axis], speed, _elasticity, dt);
        if (std::abs(speed) < 1.0f) speed = 0.0f;
        _velocity[axis] = speed;
      } else if (_inertia) {
        // The rate is what remains after one second, whatever the frame rate: at 0.1, a speed of
        // 1000 falls to 100 in a second. Speeds below 1 are cut to 0, as the decay alone would
        // never get there.
        _velocity[axis] *= std::pow(_decelerationRate, dt);
        if (std::abs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
        position[axis] += _velocity[axis] * dt;
      } else {
        _velocity[axis] = 0.0f;
      }
    }
    if (_movementType == ScrollMovementType::Clamped) {
      position += CalculateOffset(position - current);
    }
    SetContentAnchoredPosition(position);
  }
  if (_dragging && _inertia) {
    // _prevPosition is the position at the last change seen, so a pointer held still measures 0
    // and the speed fades before release.
    const Vector2 measured = (content->AnchoredPosition() - _prevPosition) / dt;
    // Blends towards the measured speed to smooth out single jerky frames: 20% at a dt of 0.02,
    // and all of it from 0.1 upwards.
    _velocity = LerpUnclamped(_velocity, measured, std::min(1.0f, dt * 10.0f));
  }
  if (_viewBounds != _prevViewBounds || _contentBounds != _prevContentBounds ||
      content->AnchoredPosition() != _prevPosition) {
    // The snapshot is taken before the handlers run, so content moved by a handler still shows up
    // as a change in the next LateUpdate.
    UpdatePrevious();
    onValueChanged.Invoke(NormalizedPosition());
  }
}

void ScrollRect::UpdatePrevious() {
  if (const RectTransform* content = _content.Get()) {
    _prevPosition = content->AnchoredPosition();
  } else {
    _prevPosition = VECTOR2_ZERO;
  }
  _prevViewBounds = _viewBounds;
  _prevContentBounds = _contentBounds;
}

float ScrollRect::NormalizedAxis(int axis) {
  UpdateBounds();
  const auto i = static_cast<glm::length_t>(axis);
  const float contentSize = _contentBounds.Size()[i];
  const float viewSize = _viewBounds.Size()[i];
  // Content that fits has no range to divide by, so the answer is one end or the other.
  if (contentSize <= viewSize || Approximately(contentSize, viewSize)) {
    return _viewBounds.min[i] > _contentBounds.min[i] ? 1.0f : 0.0f;
  }
  // With content 500 long, a view of 200 and the content's lower edge 150 below the view's, this
  // is 150 / 300 = 0.5.
  return (_viewBounds.min[i] - _contentBounds.min[i]) / (contentSize - viewSize);
}

float ScrollRect::HorizontalNormalizedPosition() { return NormalizedAxis(0); }
float ScrollRect::VerticalNormalizedPosition() { return NormalizedAxis(1); }

Vector2 ScrollRect::NormalizedPosition() {
  return Vector2(NormalizedAxis(0), NormalizedAxis(1));
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  // Each axis is checked separately, so a non-finite x is reported and skipped while a finite y
  // still applies.
  SetNormalizedAxis(position.x, 0);
  SetNormalizedAxis(position.y, 1);
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
  RectTransform* content = _content.Get();
  if (content == nullptr) return;
  if (!std::isfinite(value)) {
    Debug::LogErrorFormat("[ScrollRect] normalized position must be finite, got {}", value);
    return;
  }
  UpdateBounds();
  const auto i = static_cast<glm::length_t>(axis);
  const float hidden = _contentBounds.Size()[i] - _viewBounds.Size()[i];
  // The inverse of NormalizedAxis: 0.5 with 300 hidden puts the content's lower edge 150 below the
  // view's.
  const float wantedMin = _viewBounds.min[i] - value * hidden;
  Vector2 anchored = content->AnchoredPosition();
  const float moved = anchored[i] + wantedMin - _contentBounds.min[i];
  if (std::abs(anchored[i] - moved) > 0.01f) {
    anchored[i] = moved;
    content->SetAnchoredPosition(anchored);
    // Leftover speed would carry the content away from the position just set.
    _velocity[i] = 0.0f;
    UpdateBounds();
  }
}

}  // namespace engine
