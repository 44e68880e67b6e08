// UISimpleScaler: the pulse.
#include "ui/ui_simple_scaler.h"

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::UI {

// Pulses the object's scale around the one it had at start. Start takes the range and that
// original scale from the wired settings, so Wire has to run before it; Update then multiplies the
// original by the curve's result.
void UISimpleScaler::Wire(const UISimpleScalerDef& def) {
  _scaleCurve = def.scaleCurve;
  _minScale = def.minScale;
  _maxScale = def.maxScale;
  _scalingDuration = def.scalingDuration;
}

void UISimpleScaler::Start() {
  _timer = 0.0f;
  _curScale = _minScale;
  _scaleDist = _maxScale - _minScale;
  _orgScale = GetTransform()->LocalScale();
  // The negated comparison also holds the pulse for a NaN duration.
  _held = !(_scalingDuration > 0.0f);
  if (_held) {
    engine::Debug::LogErrorFormat(
        "[UISimpleScaler.Start] _scalingDuration 은 0 보다 커야 합니다. name: {}, duration: {}",
        GetGameObject()->Name(), _scalingDuration);
  }
}

void UISimpleScaler::Update() {
  if (_held) return;
  _curScale = _minScale + _scaleCurve.Evaluate(_timer / _scalingDuration) * _scaleDist;
  GetTransform()->SetLocalScale(_orgScale * _curScale);
  _timer += GetWorld().GetClock().DeltaTime();
  // Subtracting keeps the overshoot: with a duration of 1, a timer of 1.02 goes on from 0.02.
  if (_timer > _scalingDuration) _timer -= _scalingDuration;
}

}  // namespace Corvantis::UI
