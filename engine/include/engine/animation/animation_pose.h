// What a state's pose function is given: the animator's root, the moment of the state, and
// access to the bound transforms with helpers that set them relative to their rest pose.
#pragma once

#include <span>
#include <string_view>

#include "engine/animation/animator_controller.h"
#include "engine/math.h"
#include "engine/transform.h"

namespace engine {

/// Lives for one call of a pose function; do not keep it. The transforms it hands out are
/// valid within that call only.
class AnimationPose {
 public:
  AnimationPose(Transform& root, const AnimatorController& controller, int state,
                float normalizedTime, float timeInState, std::span<const BoundTransform> bound)
      : _root(&root),
        _controller(&controller),
        _state(state),
        _normalizedTime(normalizedTime),
        _timeInState(timeInState),
        _bound(bound) {}

  /// The animator's own transform.
  [[nodiscard]] Transform& Root() const { return *_root; }
  [[nodiscard]] const AnimatorController& Controller() const { return *_controller; }
  [[nodiscard]] const AnimatorState& State() const { return _controller->State(_state); }
  /// Where in the state's length the pose is, in [0, 1]: wrapped for looping states, held at
  /// 1 once a non-looping state has played through.
  [[nodiscard]] float NormalizedTime() const { return _normalizedTime; }
  /// Seconds of state time since the state was entered (speed applied, not wrapped).
  [[nodiscard]] float TimeInState() const { return _timeInState; }

  /// The bound transform, or nullptr when it is missing or gone.
  [[nodiscard]] Transform* Get(TransformBinding binding) const;
  /// The binding of a bound path (a hashed lookup that allocates nothing); invalid, with a
  /// warning once per controller and path, for a path the controller never bound.
  [[nodiscard]] TransformBinding Binding(std::string_view path) const;
  [[nodiscard]] Transform* Find(std::string_view path) const { return Get(Binding(path)); }

  // Rest pose of a binding (zero, identity, one when it is missing).
  [[nodiscard]] Vector3 RestLocalPosition(TransformBinding binding) const;
  [[nodiscard]] Quaternion RestLocalRotation(TransformBinding binding) const;
  [[nodiscard]] Vector3 RestLocalScale(TransformBinding binding) const;

  // Setters on a bound transform; a missing one is skipped.
  void SetLocalPosition(TransformBinding binding, Vector3 position) const;
  void SetLocalRotation(TransformBinding binding, Quaternion rotation) const;
  void SetLocalEulerAngles(TransformBinding binding, Vector3 degrees) const {
    SetLocalRotation(binding, Euler(degrees));
  }
  void SetLocalScale(TransformBinding binding, Vector3 scale) const;
  /// Local position = rest position + `delta`.
  void OffsetFromRest(TransformBinding binding, Vector3 delta) const;
  /// Local rotation = rest rotation · `rotation` (a turn about the transform's own axes).
  void RotateFromRest(TransformBinding binding, Quaternion rotation) const;
  /// Local scale = rest scale × `factor`, component-wise.
  void ScaleFromRest(TransformBinding binding, Vector3 factor) const;

  // The same by bound path.
  void SetLocalPosition(std::string_view path, Vector3 position) const {
    SetLocalPosition(Binding(path), position);
  }
  void SetLocalRotation(std::string_view path, Quaternion rotation) const {
    SetLocalRotation(Binding(path), rotation);
  }
  void SetLocalEulerAngles(std::string_view path, Vector3 degrees) const {
    SetLocalEulerAngles(Binding(path), degrees);
  }
  void SetLocalScale(std::string_view path, Vector3 scale) const {
    SetLocalScale(Binding(path), scale);
  }
  void OffsetFromRest(std::string_view path, Vector3 delta) const {
    OffsetFromRest(Binding(path), delta);
  }
  void RotateFromRest(std::string_view path, Quaternion rotation) const {
    RotateFromRest(Binding(path), rotation);
  }
  void ScaleFromRest(std::string_view path, Vector3 factor) const {
    ScaleFromRest(Binding(path), factor);
  }

 private:
  [[nodiscard]] const BoundTransform* Entry(TransformBinding binding) const;

  Transform* _root;
  const AnimatorController* _controller;
  int _state;
  float _normalizedTime;
  float _timeInState;
  std::span<const BoundTransform> _bound;
};

}  // namespace engine
