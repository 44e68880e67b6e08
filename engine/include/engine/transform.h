// Position, rotation and scale of a game object and its place in the hierarchy. The world
// pose is cached behind a dirty flag: it is recomputed only when this transform or an
// ancestor changed since it was last read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;

  // Hierarchy.
  [[nodiscard]] Transform* Parent() const { return _parent; }
  /// Moves this transform under `parent` (nullptr: to the root of the world). With
  /// `worldPositionStays` the world pose is kept and the local one recomputed; otherwise the
  /// local values are kept. Parenting under itself or a descendant is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] std::size_t ChildCount() const { return _children.size(); }
  /// nullptr when `index` is out of range.
  [[nodiscard]] Transform* GetChild(std::size_t index) const {
    return index < _children.size() ? _children[index] : nullptr;
  }
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  [[nodiscard]] Transform* Root();
  [[nodiscard]] bool IsChildOf(const Transform* ancestor) const;
  /// The descendant at a path of child names ("Body/Head/Hat"); nullptr when any step is
  /// missing. Inactive children are found too.
  [[nodiscard]] Transform* Find(std::string_view path) const;
  /// The first descendant named `name`, depth first, in child order; nullptr when none.
  [[nodiscard]] Transform* FindDeep(std::string_view name) const;

  // Local pose, relative to the parent.
  [[nodiscard]] Vector3 LocalPosition() const { return _localPosition; }
  void SetLocalPosition(Vector3 position);
  [[nodiscard]] Quaternion LocalRotation() const { return _localRotation; }
  void SetLocalRotation(Quaternion rotation);
  [[nodiscard]] Vector3 LocalEulerAngles() const { return engine::EulerAngles(_localRotation); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Euler(degrees)); }
  [[nodiscard]] Vector3 LocalScale() const { return _localScale; }
  void SetLocalScale(Vector3 scale);
  /// The three local setters at once (one change noted at most).
  void SetLocalPose(Vector3 position, Quaternion rotation, Vector3 scale);

  // World pose.
  [[nodiscard]] Vector3 Position() const;
  void SetPosition(Vector3 position);
  [[nodiscard]] Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  [[nodiscard]] Vector3 EulerAngles() const { return engine::EulerAngles(Rotation()); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Euler(degrees)); }
  /// World scale, exact for uniform scales and an approximation under rotated non-uniform ones.
  [[nodiscard]] Vector3 LossyScale() const;

  [[nodiscard]] Vector3 Forward() const { return engine::Rotate(Rotation(), VECTOR3_FORWARD); }
  [[nodiscard]] Vector3 Right() const { return engine::Rotate(Rotation(), VECTOR3_RIGHT); }
  [[nodiscard]] Vector3 Up() const { return engine::Rotate(Rotation(), VECTOR3_UP); }
  /// Turns the transform so that its forward is `forward` (LookRotation with world up).
  void SetForward(Vector3 forward) { SetRotation(LookRotation(forward, VECTOR3_UP)); }

  [[nodiscard]] const Matrix4x4& LocalToWorldMatrix() const;
  [[nodiscard]] Matrix4x4 WorldToLocalMatrix() const;
  [[nodiscard]] Vector3 TransformPoint(Vector3 point) const;
  [[nodiscard]] Vector3 InverseTransformPoint(Vector3 point) const;
  [[nodiscard]] Vector3 TransformDirection(Vector3 direction) const;
  [[nodiscard]] Vector3 InverseTransformDirection(Vector3 direction) const;
  [[nodiscard]] Vector3 TransformVector(Vector3 vector) const;

  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 worldUp = VECTOR3_UP);

  // Change serials, for caches built over a subtree (a canvas's layout and geometry). Each
  // rises, to a value no transform has had before, when something in this transform's subtree
  // changes; a cache compares it with the value it was built at.
  /// The hierarchy, active states, components or their enabling below (or at) this transform.
  [[nodiscard]] std::uint64_t SubtreeStructureSerial() const { return _subtreeStructure; }
  /// Any of those, a local pose, or what a component reported through NoteChanged.
  [[nodiscard]] std::uint64_t SubtreeChangeSerial() const { return _subtreeChange; }
  /// The structure serial handed out last, to any transform of the process.
  [[nodiscard]] static std::uint64_t LastStructureSerial();
  /// The change serial handed out last, to any transform of the process: unchanged, no pose,
  /// hierarchy, active state or component of any transform has changed.
  [[nodiscard]] static std::uint64_t LastChangeSerial();
  /// Raises the change serial of this transform and its ancestors.
  void NoteChanged();
  /// Raises both serials of this transform and its ancestors.
  void NoteStructureChanged();
  /// For a writer that passes through intermediate local poses within one step (an animator
  /// puts the rest pose back, then poses): while held (counted, so holds nest), local pose
  /// edits still move the world pose but raise no change serial. The holder compares the
  /// pose at release and calls NoteChanged when it differs from the pose it held at.
  void HoldPoseNotes() { ++_poseNotesHeld; }
  void ReleasePoseNotes() {
    if (_poseNotesHeld > 0) --_poseNotesHeld;
  }

 private:
  friend class World;
  friend class GameObject;

  void MarkDirty();
  /// After a local pose edit: MarkDirty unless the new value is bit for bit the old one (the
  /// cached poses would come out the same), and NoteChanged when it compares unequal, unless
  /// pose notes are held.
  void PoseChanged(bool changed, bool identical);
  void UpdateWorldCache() const;
  void RemoveChild(Transform* child);

  Vector3 _localPosition{0.0f};
  Quaternion _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 _localScale{1.0f};
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;

  // Invariant: when a transform is dirty, so is every descendant.
  mutable Matrix4x4 _localToWorld{1.0f};
  mutable Quaternion _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool _dirty = true;

  std::uint64_t _subtreeStructure = 0;
  std::uint64_t _subtreeChange = 0;
  std::uint32_t _poseNotesHeld = 0;
};

}  // namespace engine
