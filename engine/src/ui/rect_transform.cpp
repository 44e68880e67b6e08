// RectTransform: the anchor layout and its cache.
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Turns anchors, pivot, size delta and anchored position into a rectangle and a local position on
// the Transform, and caches the result. EnsureUpToDate does the work: it updates the parent first,
// adopts moves made on the Transform, recomputes if something changed and then updates the
// children. Setters run it before they edit, so that pending moves are folded in, and finish
// through Changed, which marks the cache dirty and runs it again. A version number, raised when
// the rectangle changes, tells children that their own result is stale.
Vector2 LocalXY(const Transform& transform) {
  const Vector3 local = transform.LocalPosition();
  return Vector2(local.x, local.y);
}

bool IsFinite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool IsFinite(const engine::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

}  // namespace

RectTransform* RectTransform::ParentRectTransform() const {
  const std::uint64_t serial = Transform::LastStructureSerial();
  // The cached parent holds as long as the structure serial stands still. A serial of 0 never
  // matches, so the lookup then runs on every call.
  if (serial != 0 && serial == _parentRectSerial) return _parentRect.Get();
  const Transform* transform = GetTransform();
  RectTransform* parent = transform == nullptr || transform->Parent() == nullptr
                              ? nullptr
                              : transform->Parent()->GetGameObject()->GetComponent<RectTransform>();
  _parentRect = parent;
  _parentRectSerial = serial;
  return parent;
}

engine::Rect RectTransform::ParentRectOrEmpty(const RectTransform* parent) const {
  // Without a parent rectangle the anchors all fall on the origin, and the size delta alone gives
  // the size.
  return parent != nullptr ? parent->_rect : engine::Rect{};
}

Vector2 RectTransform::AnchorReference(const engine::Rect& parentRect) const {
  const Vector2 lo = parentRect.Position() + _anchorMin * parentRect.Size();
  const Vector2 hi = parentRect.Position() + _anchorMax * parentRect.Size();
  // This is the point the anchored position is measured from. For a parent running from -100 to
  // 100 with anchors 0.25 and 0.75, lo is -50 and hi is 50, so a pivot of 0.5 gives 0.
  return lo + (hi - lo) * _pivot;
}

void RectTransform::EnsureUpToDate() const {
  Transform* transform = GetTransform();
  if (transform == nullptr) return;
  const RectTransform* parent = ParentRectTransform();
  if (parent != nullptr) parent->EnsureUpToDate();
  const ObjectId parentId = parent != nullptr ? parent->Id() : ObjectId{};
  const engine::Rect parentRect = ParentRectOrEmpty(parent);
  Vector2 local = LocalXY(*transform);
  // A non-finite position put on the Transform is not adopted: it is written over below.
  bool rewriteLocal = false;
  if (!IsFinite(local)) {
    local = _writtenLocal;
    rewriteLocal = true;
    // Forces the pass beyond the early return below; otherwise the non-finite position could stay
    // on the Transform.
    _dirty = true;
  }

  // The Transform is the truth for where the object is: adopt moves made to it directly, and
  // on a new parent measure the current local position against the new anchors.
  if (!_initialised || parentId != _parentSeen) {
    // The object stays where it is and only its description changes: a local position of 80 with
    // an anchor reference of 50 becomes an anchored position of 30.
    _anchoredPosition = local - AnchorReference(parentRect);
    _initialised = true;
    _dirty = true;
  } else if (local != _writtenLocal) {
    // Only the distance moved since the last write is added, so 5 units on the Transform are 5
    // units of anchored position, whatever the anchors are.
    _anchoredPosition += local - _writtenLocal;
    _dirty = true;
  }
  const std::uint64_t parentVersion = parent != nullptr ? parent->_version : 0;
  if (!_dirty && parentVersion == _parentVersionSeen) return;

  const Vector2 anchorLo = parentRect.Position() + _anchorMin * parentRect.Size();
  const Vector2 anchorHi = parentRect.Position() + _anchorMax * parentRect.Size();
  // The size delta is added to the span between the anchors. With a parent 200 wide and anchors 0
  // and 1, a delta of -20 gives 180; with both anchors equal, the delta is the size itself.
  const Vector2 size = (anchorHi - anchorLo) + _sizeDelta;
  Vector2 pivotPosition = anchorLo + (anchorHi - anchorLo) * _pivot + _anchoredPosition;
  // The rectangle is relative to the pivot, which is the local origin: a width of 100 with a pivot
  // of 0.25 runs from -25 to 75.
  engine::Rect rect{-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
  // Values near the float limits overflow to infinity, and 0 × infinity is NaN. Such a result
  // is never applied: NaN never equals itself, so parent and children would update each other
  // without end. The last finite rectangle and position stay, reported once until the values
  // resolve again. The cached rectangle and written position are therefore always finite.
  if (!IsFinite(rect) || !IsFinite(pivotPosition)) {
    if (!_reportedNonFinite) {
      const GameObject* object = GetGameObject();
      Debug::LogErrorFormat(
          "[RectTransform] \"{}\" would get a non-finite rectangle (size delta {} x {}, anchored "
          "position {}, {}); keeping the last finite one",
          object != nullptr ? object->Name() : std::string(), _sizeDelta.x, _sizeDelta.y,
          _anchoredPosition.x, _anchoredPosition.y);
      _reportedNonFinite = true;
    }
    rect = _rect;
    pivotPosition = local;
  } else {
    _reportedNonFinite = false;
  }
  const bool rectChanged = rect != _rect;
  if (rectChanged) {
    _rect = rect;
    ++_version;
  }
  if (rewriteLocal || pivotPosition != local) {
    // Layout owns x and y only; z is carried over from the Transform.
    transform->SetLocalPosition(Vector3(pivotPosition, transform->LocalPosition().z));
  }
  // This bookkeeping must come before the loop over the children. Each child calls back into its
  // parent's EnsureUpToDate, which returns early only once the written position, the parent
  // version and the dirty flag are settled.
  _writtenLocal = pivotPosition;
  _parentSeen = parentId;
  _parentVersionSeen = parentVersion;
  _dirty = false;

  // Children measure against this rectangle: bring their Transforms along now, so that a
  // position read right after a resize is already right.
  if (rectChanged) {
    for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
      const auto* child = transform->GetChild(i)->GetGameObject()->GetComponent<RectTransform>();
      if (child != nullptr) child->EnsureUpToDate();
    }
  }
}

void RectTransform::Changed() {
  NoteChanged();
  _dirty = true;
  EnsureUpToDate();
}

Vector2 RectTransform::AnchorMin() const { return _anchorMin; }
Vector2 RectTransform::AnchorMax() const { return _anchorMax; }
Vector2 RectTransform::Pivot() const { return _pivot; }
Vector2 RectTransform::SizeDelta() const { return _sizeDelta; }

Vector2 RectTransform::AnchoredPosition() const {
  EnsureUpToDate();
  return _anchoredPosition;
}

void RectTransform::SetAnchorMin(Vector2 value) { SetAnchors(value, _anchorMax); }
void RectTransform::SetAnchorMax(Vector2 value) { SetAnchors(_anchorMin, value); }

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  EnsureUpToDate();
  if (min == _anchorMin && max == _anchorMax) return;
  _anchorMin = min;
  _anchorMax = max;
  Changed();
}

void RectTransform::SetPivot(Vector2 value) {
  EnsureUpToDate();
  if (value == _pivot) return;
  _pivot = value;
  Changed();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
  // A move still pending on the Transform must be adopted before the new value is stored.
  // Otherwise Changed would add it on top: after a move of 5, setting 10 would end at 15.
  EnsureUpToDate();
  if (value == _anchoredPosition) return;
  _anchoredPosition = value;
  Changed();
}

void RectTransform::SetSizeDelta(Vector2 value) {
  EnsureUpToDate();
  if (value == _sizeDelta) return;
  _sizeDelta = value;
  Changed();
}

Vector2 RectTransform::OffsetMin() const {
  EnsureUpToDate();
  // This is the distance from the lower anchor corner to the rectangle's lower corner. The pivot's
  // share of the anchor span cancels out, so only the position and the size delta remain.
  return _anchoredPosition - _sizeDelta * _pivot;
}

Vector2 RectTransform::OffsetMax() const {
  EnsureUpToDate();
  return _anchoredPosition + _sizeDelta * (VECTOR2_ONE - _pivot);
}

void RectTransform::SetOffsetMin(Vector2 value) {
  const Vector2 offset = value - OffsetMin();
  if (offset == VECTOR2_ZERO) return;
  // Size and position change together so that the opposite corner stays put. With a pivot of 0.5,
  // raising the offset by 10 shrinks the size by 10 and moves the pivot by 5: the lower edge moves
  // 10, the upper edge 0.
  _sizeDelta -= offset;
  _anchoredPosition += offset * (VECTOR2_ONE - _pivot);
  Changed();
}

void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 offset = value - OffsetMax();
  if (offset == VECTOR2_ZERO) return;
  _sizeDelta += offset;
  // The pivot moves by its own share of the growth, which keeps the lower corner in place.
  _anchoredPosition += offset * _pivot;
  Changed();
}

engine::Rect RectTransform::Rect() const {
  EnsureUpToDate();
  return _rect;
}

std::uint64_t RectTransform::Version() const {
  EnsureUpToDate();
  return _version;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const engine::Rect r = Rect();
  return {Vector3(r.XMin(), r.YMin(), 0.0f), Vector3(r.XMin(), r.YMax(), 0.0f),
          Vector3(r.XMax(), r.YMax(), 0.0f), Vector3(r.XMax(), r.YMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> corners = GetLocalCorners();
  const Transform* transform = GetTransform();
  if (transform == nullptr) return corners;
  const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
  for (Vector3& corner : corners) corner = MultiplyPoint(toWorld, corner);
  return corners;
}

engine::Rect RectTransform::ScreenRect() const {
  const std::array<Vector3, 4> corners = GetWorldCorners();
  // The box is aligned to the axes and grown over all the corners, so a rotated widget reports a
  // larger rectangle than its own.
  Vector2 lo(corners[0]);
  Vector2 hi(corners[0]);
  for (const Vector3& corner : corners) {
    lo = Min(lo, Vector2(corner));
    hi = Max(hi, Vector2(corner));
  }
  return engine::Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  EnsureUpToDate();
  const auto i = static_cast<glm::length_t>(axis);
  const engine::Rect parentRect = ParentRectOrEmpty(ParentRectTransform());
  const float parentSize = parentRect.Size()[i];
  // Solves the size formula of EnsureUpToDate for the delta. With a parent of 200 and anchors 0.25
  // and 0.75 the span is 100, so a wanted size of 120 needs a delta of 20.
  const float value = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
  if (value == _sizeDelta[i]) return;
  _sizeDelta[i] = value;
  Changed();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  EnsureUpToDate();
  const glm::length_t i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool farEdge = edge == Edge::Top || edge == Edge::Right;
  const float anchor = farEdge ? 1.0f : 0.0f;
  // Places the pivot so that the near side of the rectangle lies `inset` inside the edge. With
  // size 100, pivot 0.5 and inset 10, this is 60 from the left or bottom edge and -60 from the
  // right or top edge.
  const float position =
      farEdge ? -inset - size * (1.0f - _pivot[i]) : inset + size * _pivot[i];
  if (_anchorMin[i] == anchor && _anchorMax[i] == anchor && _sizeDelta[i] == size &&
      _anchoredPosition[i] == position) {
    return;
  }
  // Both anchors go onto the chosen edge, so the size no longer depends on the parent's and the
  // inset holds when the parent is resized.
  _anchorMin[i] = anchor;
  _anchorMax[i] = anchor;
  _sizeDelta[i] = size;
  _anchoredPosition[i] = position;
  Changed();
}

}  // namespace engine
