// Spins its object about its z axis at a fixed speed (degrees per second, scaled time),
// keeping the angle within [0, 360].
#pragma once

#include "engine/behaviour.h"

namespace Corvantis::UI {

class UISimpleRotation : public engine::Behaviour {
 public:
  [[nodiscard]] float RotationSpeed() const { return _rotationSpeed; }
  void SetRotationSpeed(float degreesPerSecond) { _rotationSpeed = degreesPerSecond; }
  /// The current angle in degrees.
  [[nodiscard]] float Angle() const { return _rot; }
  void SetAngle(float degrees) { _rot = degrees; }

 protected:
  void Update() override;

 private:
  float _rotationSpeed = 0.0f;
  float _rot = 0.0f;
};

}  // namespace Corvantis::UI
