// Pose helpers: bound transforms set directly or relative to their rest pose.
#include "engine/animation/animation_pose.h"

#include "engine/log.h"

namespace engine {

// Lets a pose function move the bound transforms through handles instead of looking up paths each
// time. Entry checks a handle against the resolved entries; a write through a bad handle or to a
// transform that is gone does nothing, and a rest value asked for through a bad handle is zero,
// identity or one. The FromRest methods start from the stored rest pose, not the current one, so
// repeated calls replace each other instead of adding up. A path that was not bound gives an
// invalid handle and warns once per controller.
TransformBinding AnimationPose::Binding(std::string_view path) const {
  const TransformBinding binding = _controller->FindBinding(path);
  if (!binding.IsValid() &&
      _controller->WarnOnce(AnimatorController::NameKind::UnboundPath, AnimatorStringHash(path))) {
    Debug::LogWarningFormat(
        "[Animator] controller \"{}\": the pose of \"{}\" uses \"{}\", "
        "which was never bound with BindTransform",
        _controller->Name(), State().name, path);
  }
  return binding;
}

// A path bound after these entries were resolved has a valid handle with an index past their end,
// so both are checked.
const BoundTransform* AnimationPose::Entry(TransformBinding binding) const {
  if (!binding.IsValid() || static_cast<std::size_t>(binding.index) >= _bound.size()) {
    return nullptr;
  }
  return &_bound[static_cast<std::size_t>(binding.index)];
}

Transform* AnimationPose::Get(TransformBinding binding) const {
  const BoundTransform* entry = Entry(binding);
  return entry != nullptr ? entry->transform.Get() : nullptr;
}

// Read from the entry's own copy, so it is still available when the transform is gone.
Vector3 AnimationPose::RestLocalPosition(TransformBinding binding) const {
  const BoundTransform* entry = Entry(binding);
  return entry != nullptr ? entry->restPosition : VECTOR3_ZERO;
}

Quaternion AnimationPose::RestLocalRotation(TransformBinding binding) const {
  const BoundTransform* entry = Entry(binding);
  return entry != nullptr ? entry->restRotation : QuaternionIdentity();
}

Vector3 AnimationPose::RestLocalScale(TransformBinding binding) const {
  const BoundTransform* entry = Entry(binding);
  return entry != nullptr ? entry->restScale : VECTOR3_ONE;
}

void AnimationPose::SetLocalPosition(TransformBinding binding, Vector3 position) const {
  if (Transform* t = Get(binding)) t->SetLocalPosition(position);
}

void AnimationPose::SetLocalRotation(TransformBinding binding, Quaternion rotation) const {
  if (Transform* t = Get(binding)) t->SetLocalRotation(rotation);
}

void AnimationPose::SetLocalScale(TransformBinding binding, Vector3 scale) const {
  if (Transform* t = Get(binding)) t->SetLocalScale(scale);
}

// A rest position of (1, 0, 0) with delta (0, 2, 0) gives (1, 2, 0), however often it is called.
void AnimationPose::OffsetFromRest(TransformBinding binding, Vector3 delta) const {
  const BoundTransform* entry = Entry(binding);
  if (entry == nullptr) return;
  if (Transform* t = entry->transform.Get()) t->SetLocalPosition(entry->restPosition + delta);
}

void AnimationPose::RotateFromRest(TransformBinding binding, Quaternion rotation) const {
  const BoundTransform* entry = Entry(binding);
  if (entry == nullptr) return;
  if (Transform* t = entry->transform.Get()) {
    // The order matters: with the rest rotation on the left, the given rotation acts within the
    // rest orientation. Normalizing removes the rounding error of the product.
    t->SetLocalRotation(Normalize(entry->restRotation * rotation));
  }
}

void AnimationPose::ScaleFromRest(TransformBinding binding, Vector3 factor) const {
  const BoundTransform* entry = Entry(binding);
  if (entry == nullptr) return;
  if (Transform* t = entry->transform.Get()) t->SetLocalScale(entry->restScale * factor);
}

}  // namespace engine
