// LayoutGroup: measuring and placing a row or a column of children.
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/layout_utility.h"

namespace engine {

namespace {

// Measures a row or column of child rectangles and gives them positions and sizes, one axis at a
// time. The size queries and the SetLayout methods first refill _children through CollectChildren;
// Calculate then sums or maximises the sizes from SizesOf, and SetAlongAxis shares out the group's
// actual size by those totals. Heights may depend on widths, so the horizontal pass has to come
// before the vertical one.
constexpr std::size_t AxisIndex(RectTransform::Axis axis) {
  return axis == RectTransform::Axis::Horizontal ? 0 : 1;
}

}  // namespace

// Calculate and SetAlongAxis read _children, so this must run before them. Inactive children,
// those without a RectTransform and those that ignore layout take up no space.
void LayoutGroup::CollectChildren() {
  _children.clear();
  const Transform* transform = GetTransform();
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    GameObject* child = transform->GetChild(i)->GetGameObject();
    if (!child->ActiveInHierarchy()) continue;
    auto* rect = child->GetComponent<RectTransform>();
    if (rect == nullptr || LayoutUtility::IgnoresLayout(*rect)) continue;
    _children.push_back(rect);
  }
}

float LayoutGroup::PaddingOf(Axis axis) const {
  return axis == Axis::Horizontal ? _padding.Horizontal() : _padding.Vertical();
}

LayoutGroup::ChildSizes LayoutGroup::SizesOf(const RectTransform& child, Axis axis) const {
  const bool horizontal = axis == Axis::Horizontal;
  const bool control = horizontal ? _controlWidth : _controlHeight;
  const bool expand = horizontal ? _expandWidth : _expandHeight;
  ChildSizes sizes;
  if (control) {
    sizes.min = LayoutUtility::MinSize(child, axis);
    sizes.preferred = LayoutUtility::PreferredSize(child, axis);
    sizes.flexible = LayoutUtility::FlexibleSize(child, axis);
  } else {
    // A child whose size is not controlled takes part with its current size as both minimum and
    // preferred, so it is not squeezed.
    const float own = child.Rect().Size()[static_cast<glm::length_t>(AxisIndex(axis))];
    sizes.min = own;
    sizes.preferred = own;
  }
  // Expanding gives each child a weight of at least 1 in the surplus, even if it asks for none.
  if (expand) sizes.flexible = std::max(sizes.flexible, 1.0f);
  return sizes;
}

LayoutGroup::Totals LayoutGroup::Calculate(Axis axis) {
  const float padding = PaddingOf(axis);
  // True when `axis` runs across the line of children: the widths of a column or the heights of a
  // row.
  const bool across = _vertical != (axis == Axis::Vertical);
  Totals totals{padding, padding, 0.0f};
  for (const RectTransform* child : _children) {
    const ChildSizes sizes = SizesOf(*child, axis);
    if (across) {
      totals.min = std::max(totals.min, sizes.min + padding);
      totals.preferred = std::max(totals.preferred, sizes.preferred + padding);
      totals.flexible = std::max(totals.flexible, sizes.flexible);
    } else {
      // Along the line sizes add up, while across it the largest child decides. Minimums of 30 and
      // 50 with spacing 10 and padding 20 give 110 along and 70 across.
      totals.min += sizes.min + _spacing;
      totals.preferred += sizes.preferred + _spacing;
      totals.flexible += sizes.flexible;
    }
  }
  // Each child added a spacing, but n children have n - 1 gaps. An empty group has none to take
  // back and measures just its padding.
  if (!across && !_children.empty()) {
    totals.min -= _spacing;
    totals.preferred -= _spacing;
  }
  totals.preferred = std::max(totals.min, totals.preferred);
  return totals;
}

float LayoutGroup::MinSize(Axis axis) {
  CollectChildren();
  return Calculate(axis).min;
}

float LayoutGroup::PreferredSize(Axis axis) {
  CollectChildren();
  return Calculate(axis).preferred;
}

float LayoutGroup::FlexibleSize(Axis axis) {
  CollectChildren();
  return Calculate(axis).flexible;
}

float LayoutGroup::AlignmentOnAxis(Axis axis) const {
  // The anchors are numbered row by row, three to a row: 5 gives 1 horizontally (right) and 0.5
  // vertically (middle).
  const int anchor = static_cast<int>(_childAlignment);
  return axis == Axis::Horizontal ? static_cast<float>(anchor % 3) * 0.5f
                                  : static_cast<float>(anchor / 3) * 0.5f;  // 0 = top
}

float LayoutGroup::StartOffset(Axis axis, float requiredWithoutPadding, float size) const {
  const float required = requiredWithoutPadding + PaddingOf(axis);
  // May be negative when the content does not fit; the overflow is then split by the alignment.
  // With size 200, content 100 and paddings of 10, centring starts at 10 + 80 * 0.5 = 50.
  const float surplus = size - required;
  const float leading = axis == Axis::Horizontal ? _padding.left : _padding.top;
  return leading + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::Place(RectTransform& child, Axis axis, float position, float size) {
  child.SetInsetAndSizeFromParentEdge(
      axis == Axis::Horizontal ? RectTransform::Edge::Left : RectTransform::Edge::Top, position,
      size);
}

// The group must have a RectTransform, as it is used without a check; the SetLayout methods test
// for it first.
void LayoutGroup::SetAlongAxis(Axis axis, const Totals& totals) {
  const auto index = static_cast<glm::length_t>(AxisIndex(axis));
  const float size = GetComponent<RectTransform>()->Rect().Size()[index];
  const bool control = axis == Axis::Horizontal ? _controlWidth : _controlHeight;
  const float alignment = AlignmentOnAxis(axis);
  const bool across = _vertical != (axis == Axis::Vertical);
  const float inner = size - PaddingOf(axis);

  if (across) {
    for (RectTransform* child : _children) {
      const ChildSizes sizes = SizesOf(*child, axis);
      // With size 200, padding 20, minimum 40 and preferred 100, a child gets 100, or the inner
      // 180 if it is flexible. The inner std::max calls keep the upper bound from falling below
      // the lower, which std::clamp requires.
      const float required =
          std::clamp(inner, sizes.min, sizes.flexible > 0.0f ? std::max(size, sizes.min)
                                                             : std::max(sizes.preferred, sizes.min));
      const float start = StartOffset(axis, required, size);
      if (control) {
        Place(*child, axis, start, required);
      } else {
        const float childOwn = child->Rect().Size()[index];
        // An uncontrolled child keeps its size and is only aligned within the slot it would have
        // filled.
        Place(*child, axis, start + (required - childOwn) * alignment, childOwn);
      }
    }
    return;
  }

  float position = axis == Axis::Horizontal ? _padding.left : _padding.top;
  float flexibleMultiplier = 0.0f;
  const float surplus = size - totals.preferred;
  if (surplus > 0.0f) {
    // Without flexible children the whole line is aligned in the surplus. Otherwise the surplus is
    // shared by weight: 100 spare units over a total weight of 2 give 50 per unit of weight.
    if (totals.flexible == 0.0f) {
      position = StartOffset(axis, totals.preferred - PaddingOf(axis), size);
    } else {
      flexibleMultiplier = surplus / totals.flexible;
    }
  }
  // Between minimum and preferred all children grow in step: totals of 100 and 200 in a size of
  // 150 give 0.5. Below the minimum the result is 0, so children keep their minimums and overflow.
  // Equal totals would divide by zero.
  const float minToPreferred =
      totals.min != totals.preferred
          ? Clamp01((size - totals.min) / (totals.preferred - totals.min))
          : 0.0f;
  for (RectTransform* child : _children) {
    const ChildSizes sizes = SizesOf(*child, axis);
    const float childSize =
        LerpUnclamped(sizes.min, sizes.preferred, minToPreferred) + sizes.flexible * flexibleMultiplier;
    if (control) {
      Place(*child, axis, position, childSize);
    } else {
      const float childOwn = child->Rect().Size()[index];
      Place(*child, axis, position + (childSize - childOwn) * alignment, childOwn);
    }
    // Advances by the slot rather than the child's own size, so uncontrolled children do not shift
    // those after them.
    position += childSize + _spacing;
  }
}

void LayoutGroup::SetLayoutHorizontal() {
  if (GetComponent<RectTransform>() == nullptr) return;
  CollectChildren();
  SetAlongAxis(Axis::Horizontal, Calculate(Axis::Horizontal));
}

void LayoutGroup::SetLayoutVertical() {
  if (GetComponent<RectTransform>() == nullptr) return;
  CollectChildren();
  SetAlongAxis(Axis::Vertical, Calculate(Axis::Vertical));
}

void LayoutGroup::SetLayout() {
  // Widths first: the heights are measured with the children at the widths just given, as a
  // wrapping label is as tall as its text wrapped at its width.
  SetLayoutHorizontal();
  SetLayoutVertical();
}

}  // namespace engine
