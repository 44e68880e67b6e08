// Pulses its object's scale along a curve: from the minimum scale up by the curve times the
// range, one cycle every duration of scaled time, for ever.
#pragma once

#include "engine/animation/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/math.h"

namespace Corvantis::UI {

/// The scene settings of a UISimpleScaler.
struct UISimpleScalerDef {
  engine::AnimationCurve scaleCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  float minScale = 1.0f;
  float maxScale = 1.0f;
  /// Seconds per cycle; must be above 0.
  float scalingDuration = 1.0f;
};

class UISimpleScaler : public engine::Behaviour {
 public:
  void Wire(const UISimpleScalerDef& def);

  /// Read every frame.
  [[nodiscard]] float MinScale() const { return _minScale; }
  void SetMinScale(float scale) { _minScale = scale; }
  /// The range (max − min) is fixed at start: a later change has no effect on the pulse.
  [[nodiscard]] float MaxScale() const { return _maxScale; }
  void SetMaxScale(float scale) { _maxScale = scale; }
  [[nodiscard]] float CurrentScale() const { return _curScale; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::AnimationCurve _scaleCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  float _minScale = 1.0f;
  float _maxScale = 1.0f;
  float _scalingDuration = 1.0f;
  float _curScale = 1.0f;
  float _scaleDist = 0.0f;
  float _timer = 0.0f;
  engine::Vector3 _orgScale{1.0f};
  bool _held = false;  // a duration of 0 or less has no cycle to run
};

}  // namespace Corvantis::UI
