// Keeps a world-space canvas (a label over a unit) turned to the camera, so it reads the
// same from wherever the camera looks.
#pragma once

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {

class Camera;

/// Each LateUpdate copies the camera's rotation onto this object, which puts the object's
/// plane parallel to the screen with its x axis to the right.
class Billboard : public Behaviour {
 public:
  /// The camera to face; nullptr (the default): the main camera of the moment.
  [[nodiscard]] Camera* TargetCamera() const;
  void SetTargetCamera(Camera* camera);

 protected:
  void LateUpdate() override;

 private:
  Ref<Camera> _camera;
};

}  // namespace engine
