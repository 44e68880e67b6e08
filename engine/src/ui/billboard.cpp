// Billboard: facing the camera.
#include "engine/ui/billboard.h"

#include "engine/render/camera.h"

namespace engine {

Camera* Billboard::TargetCamera() const { return _camera.Get(); }

void Billboard::SetTargetCamera(Camera* camera) { _camera = camera; }

void Billboard::LateUpdate() {
  const Camera* camera = _camera.Get();
  if (camera == nullptr) camera = Camera::Main(GetWorld());
  if (camera == nullptr) return;
  const Quaternion rotation = camera->GetTransform()->Rotation();
  // Copying the camera's rotation, not aiming at its position, keeps billboards parallel to the
  // view plane. Skipping an equal rotation avoids dirtying the subtree and raising change serials.
  if (!QuaternionsEqual(GetTransform()->Rotation(), rotation)) GetTransform()->SetRotation(rotation);
}

}  // namespace engine
