// SnapScrollView: item positions, the snap after a drag and the move to an item.
#include "ui/snap_scroll_view.h"

#include <cmath>
#include <cstddef>

#include "engine/log.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace Corvantis::UI {

// Scrolls a row of items so that it comes to rest on one of them. Wire supplies the references and
// tuning, Init measures the item and viewport, and ResetItemNormals turns those sizes into one
// normalized scroll position per step. Drags and value changes then start Co_Snap, which eases to
// the nearest position, while GoItemPos moves to a chosen one. The two coroutine handles and the
// drag flag are shared state that keeps a snap from starting during another movement.
void SnapScrollView::Wire(const SnapScrollViewDef& def) {
  HLG_Contents = def.contents;
  RTF_Item = def.item;
  _curve = def.curve;
  _snapLimitVelocity = def.snapLimitVelocity;
  _snapLimitDuration = def.snapLimitDuration;
  _snapThreshold = def.snapThreshold;
}

// Measures once; the guard also keeps the listener from being added twice. It must run before
// ResetItemNormals, which uses the width, spacing and padding found here.
void SnapScrollView::Init() {
  if (_isInited) return;
  _isInited = true;
  const engine::RectTransform* item = RTF_Item.Get();
  _itemWidth = item != nullptr ? item->Rect().width : 0.0f;
  const engine::RectTransform* view = ViewRect();
  const float viewWidth = view != nullptr ? view->Rect().width : 0.0f;
  // The margin that centres one item: a 1000 wide view and a 600 wide item give 200.
  _padding = (viewWidth - _itemWidth) * 0.5f;
  const engine::HorizontalLayoutGroup* group = HLG_Contents.Get();
  _spacing = group != nullptr ? group->Spacing() : 0.0f;
  onValueChanged.Add(engine::Delegate<void(engine::Vector2)>(this, &SnapScrollView::OnValueChanged));
}

void SnapScrollView::ResetItemNormals() {
  engine::RectTransform* content = Content();
  const engine::RectTransform* view = ViewRect();
  _itemNormlas.clear();
  if (content == nullptr || view == nullptr) {
    engine::Debug::LogError("[SnapScrollView.ResetItemNormals] 콘텐츠 또는 뷰포트가 없습니다.");
    return;
  }
  // The content width read next is only current once the layout has been rebuilt.
  engine::UiSystem::Of(GetWorld()).ForceRebuildLayoutImmediate(*content);
  const float contentWidth = content->Rect().width;
  const float viewWidth = view->Rect().width;
  const float step = _itemWidth + _spacing;
  // Each would divide by zero or never end.
  if (!(contentWidth - viewWidth > 0.0f)) {
    engine::Debug::LogErrorFormat(
        "[SnapScrollView.ResetItemNormals] 콘텐츠 너비가 뷰포트 너비보다 커야 합니다. content: {}, "
        "viewport: {}",
        contentWidth, viewWidth);
    return;
  }
  // The negated comparison also turns away NaN, which a test for zero or less would let through.
  if (!(step > 0.0f)) {
    engine::Debug::LogErrorFormat(
        "[SnapScrollView.ResetItemNormals] 아이템 너비와 간격의 합이 0 보다 커야 합니다. "
        "itemWidth: {}, spacing: {}",
        _itemWidth, _spacing);
    return;
  }
  for (float s = 0.0f; contentWidth - _padding > s; s += step) {
    // A normalized position is the offset divided by the scrollable width, so an offset of 600
    // with 1200 to scroll gives 0.5.
    _itemNormlas.push_back(s / (contentWidth - viewWidth));
  }
}

void SnapScrollView::SetItemIndex(int index) {
  // Listeners hear only real changes; snapping back to the same item raises no event.
  if (index == _itemIndex) return;
  _itemIndex = index;
  _onChangeItemIndexEvent.Invoke(index);
}

void SnapScrollView::StopSnap() {
  if (!_coSnap.IsNone()) StopCoroutine(_coSnap);
  _coSnap = {};
}

void SnapScrollView::OnBeginDrag(engine::PointerEventData& data) {
  if (_dragLock) return;
  _onBeginScrollEvent.Invoke();
  _isOnDrag = true;
  StopSnap();
  // The finger takes over from an item move too.
  if (!_coGoItemPos.IsNone()) StopCoroutine(_coGoItemPos);
  _coGoItemPos = {};
  ScrollRect::OnBeginDrag(data);
}

void SnapScrollView::OnEndDrag(engine::PointerEventData& data) {
  if (_dragLock) return;
  _isOnDrag = false;
  ScrollRect::OnEndDrag(data);
  const float velocity = Velocity().x;
  // Only a slow release snaps at once. After a faster one, OnValueChanged starts the snap when the
  // speed has dropped far enough.
  if (-_snapThreshold <= velocity && velocity < _snapThreshold) _coSnap = StartCoroutine(Co_Snap());
}

void SnapScrollView::OnValueChanged(engine::Vector2 position) {
  (void)position;
  // An item move eases on its own; a snap started under it would pull it back.
  if (IsRoutineRunning(_coSnap) || IsRoutineRunning(_coGoItemPos) || _isOnDrag) return;
  const float velocity = Velocity().x;
  if (-_snapLimitVelocity <= velocity && velocity <= _snapLimitVelocity) {
    _coSnap = StartCoroutine(Co_Snap());
  }
}

engine::Routine SnapScrollView::Co_Snap() {
  if (_itemNormlas.empty()) {
    _coSnap = {};
    co_return;
  }
  const float p = HorizontalNormalizedPosition();
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < _itemNormlas.size(); ++i) {
    // The strict comparison keeps the lower index when two items are equally near.
    if (std::abs(_itemNormlas[i] - p) < std::abs(_itemNormlas[nearest] - p)) nearest = i;
  }
  // The index is announced before the easing starts, whereas Co_GoItemPos announces it after
  // arriving.
  SetItemIndex(static_cast<int>(nearest));
  const float target = _itemNormlas[nearest];
  const float d = target - p;
  for (float timer = 0.0f; timer < _snapLimitDuration;) {
    // The curve scales the distance: from 0.4 to 0.5, a curve value of 0.5 gives 0.45.
    SetHorizontalNormalizedPosition(p + _curve.Evaluate(timer / _snapLimitDuration) * d);
    co_await engine::NextFrame{};
    timer += GetWorld().GetClock().DeltaTime();
  }
  // Lands exactly on the item, since the last frame rarely falls on the full duration; a duration
  // of zero skips the loop and jumps here.
  SetHorizontalNormalizedPosition(target);
  _coSnap = {};
  _onEndedScrollEvent.Invoke();
}

void SnapScrollView::GoItemPos(int itemIndex, bool immediate) {
  if (itemIndex < 0 || itemIndex >= TotalItemCount()) return;
  if (immediate) {
    // The drag flag makes OnValueChanged return early, so a change reported during this call
    // starts no snap.
    _isOnDrag = true;
    SetHorizontalNormalizedPosition(_itemNormlas[static_cast<std::size_t>(itemIndex)]);
    _isOnDrag = false;
    SetItemIndex(itemIndex);
    return;
  }
  if (!_coGoItemPos.IsNone()) StopCoroutine(_coGoItemPos);
  _coGoItemPos = StartCoroutine(Co_GoItemPos(itemIndex));
}

engine::Routine SnapScrollView::Co_GoItemPos(int newItemIndex) {
  // Easing begins at the stored item's position; an index outside the list falls back to the
  // first.
  const std::size_t current =
      _itemIndex >= 0 && _itemIndex < TotalItemCount() ? static_cast<std::size_t>(_itemIndex) : 0;
  const float begin = _itemNormlas[current];
  const float target = _itemNormlas[static_cast<std::size_t>(newItemIndex)];
  const float d = target - begin;
  for (float timer = 0.0f; timer < GO_ITEM_DURATION;) {
    SetHorizontalNormalizedPosition(begin + _curve.Evaluate(timer / GO_ITEM_DURATION) * d);
    co_await engine::NextFrame{};
    timer += GetWorld().GetClock().DeltaTime();
  }
  SetHorizontalNormalizedPosition(target);
  SetItemIndex(newItemIndex);
  _coGoItemPos = {};
}

}  // namespace Corvantis::UI
