// Sizes a rectangle to its content: the preferred or minimum size of its layout group or
// graphic (a scroll view's content row growing with its items, a label's plate).
#pragma once

#include "engine/behaviour.h"

namespace engine {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

/// Applied in the UI system's layout pass, before the object's layout group places the
/// children; the size is set with the current anchors, so the pivot stays put. The width is
/// fitted first; before fitting the height, a layout group on the object gives its children
/// their widths, so that wrapping text is measured at the width it will have.
class ContentSizeFitter : public Behaviour {
 public:
  [[nodiscard]] FitMode HorizontalFit() const { return _horizontal; }
  void SetHorizontalFit(FitMode fit) { _horizontal = fit; NoteChanged(); }
  [[nodiscard]] FitMode VerticalFit() const { return _vertical; }
  void SetVerticalFit(FitMode fit) { _vertical = fit; NoteChanged(); }

  /// Sizes the rectangle now.
  void Apply();

 private:
  FitMode _horizontal = FitMode::Unconstrained;
  FitMode _vertical = FitMode::Unconstrained;
};

}  // namespace engine
