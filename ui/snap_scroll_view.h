// A horizontal scroll view whose items snap to the centre: a slow release or a scroll that
// coasts down to a slow speed eases to the nearest item, and code can move it to an item.
#pragma once

#include <vector>

#include "engine/animation/animation_curve.h"
#include "engine/delegate.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace Corvantis::UI {

/// The scene settings of a SnapScrollView.
struct SnapScrollViewDef {
  /// Lays the items out; its spacing is read. None: no spacing.
  engine::HorizontalLayoutGroup* contents = nullptr;
  /// An item, whose width is read.
  engine::RectTransform* item = nullptr;
  /// Easing of snaps and item moves over [0, 1].
  engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  /// Speed (content units per second) under which a coasting scroll snaps.
  float snapLimitVelocity = 0.0f;
  /// Seconds a snap takes.
  float snapLimitDuration = 0.0f;
  /// Speed under which a released drag snaps at once.
  float snapThreshold = 10.0f;
};

/// Items are laid out left to right with equal widths and spacing; item i rests in the
/// middle at normalized position i × (item width + spacing) / (content width − viewport
/// width). Init, then ResetItemNormals once the items are in place.
class SnapScrollView : public engine::ScrollRect {
 public:
  /// Seconds an animated GoItemPos takes.
  static constexpr float GO_ITEM_DURATION = 0.25f;

  void Wire(const SnapScrollViewDef& def);

  /// Reads the item width, the padding and the spacing and starts listening to the scroll
  /// position; later calls do nothing.
  void Init();
  /// Lays the content out now and computes each item's normalized position. A content no
  /// wider than the viewport, or an item width plus spacing of 0 or less, leaves no items and
  /// logs an error.
  void ResetItemNormals();
  /// Moves to item `itemIndex`, at once or eased over GO_ITEM_DURATION; an index outside the
  /// items is ignored.
  void GoItemPos(int itemIndex, bool immediate = true);

  [[nodiscard]] bool IsInited() const { return _isInited; }
  [[nodiscard]] int ItemIndex() const { return _itemIndex; }
  [[nodiscard]] int TotalItemCount() const { return static_cast<int>(_itemNormlas.size()); }
  [[nodiscard]] const std::vector<float>& ItemNormals() const { return _itemNormlas; }
  [[nodiscard]] bool DragLock() const { return _dragLock; }
  void SetDragLock(bool locked) { _dragLock = locked; }
  /// A snap is easing to an item.
  [[nodiscard]] bool IsSnapping() const { return IsRoutineRunning(_coSnap); }

  [[nodiscard]] engine::Event<>& OnBeginScrollEvent() { return _onBeginScrollEvent; }
  [[nodiscard]] engine::Event<>& OnEndedScrollEvent() { return _onEndedScrollEvent; }
  [[nodiscard]] engine::Event<int>& OnChangeItemIndexEvent() { return _onChangeItemIndexEvent; }

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 private:
  engine::Routine Co_Snap();
  engine::Routine Co_GoItemPos(int newItemIndex);
  void SetItemIndex(int index);
  void OnValueChanged(engine::Vector2 position);
  void StopSnap();

  engine::Ref<engine::HorizontalLayoutGroup> HLG_Contents;
  engine::Ref<engine::RectTransform> RTF_Item;
  engine::AnimationCurve _curve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  float _snapLimitVelocity = 0.0f;
  float _snapLimitDuration = 0.0f;
  float _snapThreshold = 10.0f;
  float _itemWidth = 0.0f;
  float _spacing = 0.0f;
  float _padding = 0.0f;
  std::vector<float> _itemNormlas;
  bool _isOnDrag = false;
  engine::RoutineHandle _coSnap;
  engine::RoutineHandle _coGoItemPos;
  bool _isInited = false;
  int _itemIndex = 0;
  engine::Event<> _onBeginScrollEvent;
  engine::Event<> _onEndedScrollEvent;
  engine::Event<int> _onChangeItemIndexEvent;
  bool _dragLock = false;
};

}  // namespace Corvantis::UI
