// What a camera pose adds to its transform: the vertical field of view the camera takes there.
#pragma once

#include "engine/behaviour.h"

namespace Corvantis::Util::SimpleCC {

class CameraInfo : public engine::Behaviour {
 public:
  CameraInfo() = default;
  explicit CameraInfo(float fieldOfView) : _fieldOfView(fieldOfView) {}

  /// Degrees.
  [[nodiscard]] float FieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees) { _fieldOfView = degrees; }

 private:
  float _fieldOfView = 60.0f;
};

}  // namespace Corvantis::Util::SimpleCC
