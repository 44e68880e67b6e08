// The layout sizes of a widget: what its LayoutElement sets, else what its layout group or
// graphic asks for.
#pragma once

#include "engine/ui/rect_transform.h"

namespace engine {

class LayoutUtility {
 public:
  using Axis = RectTransform::Axis;

  [[nodiscard]] static float MinSize(const RectTransform& rect, Axis axis);
  /// Never below MinSize.
  [[nodiscard]] static float PreferredSize(const RectTransform& rect, Axis axis);
  [[nodiscard]] static float FlexibleSize(const RectTransform& rect, Axis axis);
  /// True when an enabled LayoutElement on the object says to leave it out of layout.
  [[nodiscard]] static bool IgnoresLayout(const RectTransform& rect);

 private:
  enum class Kind { Min, Preferred, Flexible };
  [[nodiscard]] static float Get(const RectTransform& rect, Axis axis, Kind kind);
};

}  // namespace engine
