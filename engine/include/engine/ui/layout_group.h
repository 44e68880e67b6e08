// Rows and columns: a layout group places its children's rectangles one after another with
// spacing and padding, optionally sizing them too.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/text/text_generator.h"
#include "engine/ui/rect_transform.h"

namespace engine {

/// Space kept free inside a rectangle's edges.
struct RectOffset {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;

  [[nodiscard]] float Horizontal() const { return left + right; }
  [[nodiscard]] float Vertical() const { return top + bottom; }
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

/// Arranges the active children that have a RectTransform (and no LayoutElement ignoring
/// layout), in child order: left to right for a row, top to bottom for a column. Runs in the
/// UI system's layout pass, before the children's own rectangles are resolved.
///
/// Along the main axis each child gets its preferred size — shrunk towards its minimum when
/// the row is too short, grown by its share of the flexible space when it is longer — or keeps
/// its own size unless ChildControlWidth/Height. ChildForceExpand makes every child flexible.
/// Across, a controlled child fills the inner height when flexible, else takes its preferred
/// size. ChildAlignment places what does not fill the space.
class LayoutGroup : public Behaviour {
 public:
  using Axis = RectTransform::Axis;

  [[nodiscard]] const RectOffset& Padding() const { return _padding; }
  void SetPadding(const RectOffset& padding) { _padding = padding; NoteChanged(); }
  /// Space between neighbouring children along the main axis.
  [[nodiscard]] float Spacing() const { return _spacing; }
  void SetSpacing(float spacing) { _spacing = spacing; NoteChanged(); }
  [[nodiscard]] TextAnchor ChildAlignment() const { return _childAlignment; }
  void SetChildAlignment(TextAnchor alignment) { _childAlignment = alignment; NoteChanged(); }
  [[nodiscard]] bool ChildControlWidth() const { return _controlWidth; }
  void SetChildControlWidth(bool control) { _controlWidth = control; NoteChanged(); }
  [[nodiscard]] bool ChildControlHeight() const { return _controlHeight; }
  void SetChildControlHeight(bool control) { _controlHeight = control; NoteChanged(); }
  [[nodiscard]] bool ChildForceExpandWidth() const { return _expandWidth; }
  void SetChildForceExpandWidth(bool expand) { _expandWidth = expand; NoteChanged(); }
  [[nodiscard]] bool ChildForceExpandHeight() const { return _expandHeight; }
  void SetChildForceExpandHeight(bool expand) { _expandHeight = expand; NoteChanged(); }

  [[nodiscard]] bool IsVertical() const { return _vertical; }

  /// The group's own layout sizes: padding plus the children's sizes and spacing.
  [[nodiscard]] float MinSize(Axis axis);
  [[nodiscard]] float PreferredSize(Axis axis);
  [[nodiscard]] float FlexibleSize(Axis axis);

  /// Places the children now (the UI system calls this every layout pass): across their
  /// widths first, then, measured at those widths, along their heights.
  void SetLayout();
  /// Places the children along one axis only; SetLayout does both, horizontal first.
  void SetLayoutHorizontal();
  void SetLayoutVertical();

 protected:
  explicit LayoutGroup(bool vertical) : _vertical(vertical) {}

 private:
  struct Totals {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
  };
  struct ChildSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
  };

  void CollectChildren();
  [[nodiscard]] Totals Calculate(Axis axis);
  [[nodiscard]] ChildSizes SizesOf(const RectTransform& child, Axis axis) const;
  void SetAlongAxis(Axis axis, const Totals& totals);
  [[nodiscard]] float AlignmentOnAxis(Axis axis) const;
  [[nodiscard]] float StartOffset(Axis axis, float requiredWithoutPadding, float size) const;
  [[nodiscard]] float PaddingOf(Axis axis) const;
  static void Place(RectTransform& child, Axis axis, float position, float size);

  RectOffset _padding;
  float _spacing = 0.0f;
  TextAnchor _childAlignment = TextAnchor::UpperLeft;
  bool _controlWidth = false;
  bool _controlHeight = false;
  bool _expandWidth = true;
  bool _expandHeight = true;
  bool _vertical;
  std::vector<RectTransform*> _children;  // scratch, valid within one call
};

/// Children left to right.
class HorizontalLayoutGroup final : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(false) {}
};

/// Children top to bottom.
class VerticalLayoutGroup final : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(true) {}
};

}  // namespace engine
