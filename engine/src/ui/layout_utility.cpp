// LayoutUtility: reading layout sizes from a widget's components.
#include "engine/ui/layout_utility.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"

namespace engine {

// Resolves a widget's minimum, preferred and flexible size along one axis from the components on
// its object. The public size queries all go through Get, where an enabled LayoutElement answers
// first and an enabled LayoutGroup second; for the preferred size an enabled Graphic can raise the
// group's value. Nothing is cached here, so a call looks the components up afresh.
bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
  const auto* element = rect.GetComponent<LayoutElement>();
  return element != nullptr && element->IsActiveAndEnabled() && element->IgnoreLayout();
}

float LayoutUtility::Get(const RectTransform& rect, Axis axis, Kind kind) {
  const bool horizontal = axis == Axis::Horizontal;
  if (const auto* element = rect.GetComponent<LayoutElement>();
      element != nullptr && element->IsActiveAndEnabled()) {
    float set = -1.0f;
    switch (kind) {
      case Kind::Min: set = horizontal ? element->MinWidth() : element->MinHeight(); break;
      case Kind::Preferred:
        set = horizontal ? element->PreferredWidth() : element->PreferredHeight();
        break;
      case Kind::Flexible:
        set = horizontal ? element->FlexibleWidth() : element->FlexibleHeight();
        break;
    }
    // A negative value counts as unset and falls through to the group and the graphic. Zero is a
    // real answer and stops here, so an element can force a size of 0.
    if (set >= 0.0f) return set;
  }
  float value = 0.0f;
  if (auto* group = rect.GetComponent<LayoutGroup>(); group != nullptr && group->IsActiveAndEnabled()) {
    switch (kind) {
      case Kind::Min: value = group->MinSize(axis); break;
      case Kind::Preferred: value = group->PreferredSize(axis); break;
      case Kind::Flexible: value = group->FlexibleSize(axis); break;
    }
  }
  if (kind == Kind::Preferred) {
    if (auto* graphic = rect.GetComponent<Graphic>();
        graphic != nullptr && graphic->IsActiveAndEnabled()) {
      value = std::max(value, graphic->PreferredSize()[horizontal ? 0 : 1]);
    }
  }
  return value;
}

float LayoutUtility::MinSize(const RectTransform& rect, Axis axis) {
  return Get(rect, axis, Kind::Min);
}

float LayoutUtility::PreferredSize(const RectTransform& rect, Axis axis) {
  // The minimum is a floor: a minimum of 80 with a preferred size of 50 gives 80.
  return std::max(Get(rect, axis, Kind::Min), Get(rect, axis, Kind::Preferred));
}

float LayoutUtility::FlexibleSize(const RectTransform& rect, Axis axis) {
  return Get(rect, axis, Kind::Flexible);
}

}  // namespace engine
