// How a screen-space canvas scales with the screen: a constant factor, or a reference
// resolution fitted to the screen's width, height or a blend of both.
#pragma once

#include <cmath>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

enum class CanvasScaleMode {
  /// One canvas unit is ScaleFactor() pixels, whatever the screen.
  ConstantPixelSize,
  /// A layout made for ReferenceResolution is scaled to the screen.
  ScaleWithScreenSize,
};

/// Put next to a Canvas. With ScaleWithScreenSize the factor is a blend in log space between
/// fitting the width (MatchWidthOrHeight 0) and fitting the height (1):
///
///   factor = 2 ^ lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), match)
///
/// so a 1080 × 1920 reference layout fills a 540 × 960 screen at factor 0.5 for any match.
class CanvasScaler : public Behaviour {
 public:
  [[nodiscard]] CanvasScaleMode ScaleMode() const { return _mode; }
  void SetScaleMode(CanvasScaleMode mode) { _mode = mode; }
  /// The factor of ConstantPixelSize; values at or below zero are refused (the factor stays).
  [[nodiscard]] float ScaleFactor() const { return _scaleFactor; }
  void SetScaleFactor(float factor);
  /// The resolution the layout was made for; components at or below zero, or not finite, are
  /// refused.
  [[nodiscard]] Vector2 ReferenceResolution() const { return _reference; }
  void SetReferenceResolution(Vector2 resolution);
  /// 0 fits the width, 1 the height; clamped to [0, 1], NaN ignored.
  [[nodiscard]] float MatchWidthOrHeight() const { return _match; }
  void SetMatchWidthOrHeight(float match) {
    if (!std::isnan(match)) _match = Clamp01(match);
  }

  /// The canvas scale factor for a screen of `screenSize` pixels: always positive and finite.
  [[nodiscard]] float ComputeScaleFactor(Vector2 screenSize) const;

 private:
  CanvasScaleMode _mode = CanvasScaleMode::ScaleWithScreenSize;
  float _scaleFactor = 1.0f;
  Vector2 _reference{1080.0f, 1920.0f};
  float _match = 0.0f;
};

}  // namespace engine
