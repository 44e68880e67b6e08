// CanvasScaler: the scale factor of a screen-space canvas.
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"

namespace engine {

void CanvasScaler::SetScaleFactor(float factor) {
  if (!(factor > 0.0f) || !std::isfinite(factor)) {
    Debug::LogErrorFormat("[CanvasScaler] scale factor must be positive, got {}", factor);
    return;
  }
  _scaleFactor = factor;
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
  if (!(resolution.x > 0.0f) || !(resolution.y > 0.0f) || !std::isfinite(resolution.x) ||
      !std::isfinite(resolution.y)) {
    Debug::LogErrorFormat("[CanvasScaler] reference resolution must be positive and finite, got {} x {}",
                          resolution.x, resolution.y);
    return;
  }
  _reference = resolution;
}

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize) const {
  if (_mode == CanvasScaleMode::ConstantPixelSize) return _scaleFactor;
  if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return 1.0f;
  const float logWidth = std::log2(screenSize.x / _reference.x);
  const float logHeight = std::log2(screenSize.y / _reference.y);
  const float factor = std::exp2(LerpUnclamped(logWidth, logHeight, _match));
  if (std::isfinite(factor) && factor > 0.0f) return factor;
  // A reference near the float limits makes a ratio overflow (and infinity − infinity is NaN
  // in the blend): blend again in double, and keep the factor a positive float.
  const double logW = std::log2(static_cast<double>(screenSize.x) / static_cast<double>(_reference.x));
  const double logH = std::log2(static_cast<double>(screenSize.y) / static_cast<double>(_reference.y));
  const double blended = std::exp2(logW + (logH - logW) * static_cast<double>(_match));
  return static_cast<float>(std::clamp(blended, static_cast<double>(std::numeric_limits<float>::min()),
                                       static_cast<double>(std::numeric_limits<float>::max())));
}

}  // namespace engine
