// ContentSizeFitter: setting a rectangle's size from its layout sizes.
#include "engine/ui/content_size_fitter.h"

#include "engine/ui/layout_group.h"
#include "engine/ui/layout_utility.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ContentSizeFitter::Apply() {
  auto* rect = GetComponent<RectTransform>();
  if (rect == nullptr) return;
  const auto fit = [rect](RectTransform::Axis axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::MinSize(*rect, axis)
                                                : LayoutUtility::PreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
  };
  fit(RectTransform::Axis::Horizontal, _horizontal);
  if (_vertical != FitMode::Unconstrained) {
    // The children's heights may follow their widths (wrapping text): give them their widths
    // in the rectangle as it now is before measuring the heights.
    auto* group = GetComponent<LayoutGroup>();
    if (group != nullptr && group->IsActiveAndEnabled()) group->SetLayoutHorizontal();
  }
  fit(RectTransform::Axis::Vertical, _vertical);
}

}  // namespace engine
