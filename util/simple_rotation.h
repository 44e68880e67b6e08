// Spins its object about chosen local axes at fixed speeds (degrees per second, scaled time).
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace Corvantis::Util {

/// The scene settings of a SimpleRotation.
struct SimpleRotationDef {
  bool x = false;
  bool y = false;
  bool z = false;
  float speedX = 0.0f;
  float speedY = 0.0f;
  float speedZ = 0.0f;
};

class SimpleRotation : public engine::Behaviour {
 public:
  /// Takes the settings; read at Start, so wire before the first frame.
  void Wire(const SimpleRotationDef& def);

  /// Whether Start found something to turn (an axis chosen and a speed that is not 0).
  [[nodiscard]] bool IsRotating() const { return _enableRot; }

 protected:
  void Start() override;
  void Update() override;

 private:
  bool _x = false;
  bool _y = false;
  bool _z = false;
  float _speedX = 0.0f;
  float _speedY = 0.0f;
  float _speedZ = 0.0f;
  bool _enableRot = false;
  engine::Vector3 _rot{0.0f};
};

}  // namespace Corvantis::Util
