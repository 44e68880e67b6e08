// CanvasScaler: the scale factor of a screen-space canvas.
#include "engine/ui/canvas_scaler.h"

#include <cmath>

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
  if (!(resolution.x > 0.0f) || !(resolution.y > 0.0f)) {
    Debug::LogErrorFormat("[CanvasScaler] reference resolution must be positive, got {} x {}",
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
  return std::exp2(LerpUnclamped(logWidth, logHeight, _match));
}

}  // namespace engine
