// Transforms: hierarchy edits and the cached world pose.
#include "engine/transform.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

// One serial for every transform of the process: a value is never handed out twice, so a cache
// that saw a serial knows it is still current only if nothing below raised it since.
std::uint64_t changeSerial = 0;
// Taken from the same counter as changeSerial, so it lags behind when only poses have changed
// since the last structure edit.
std::uint64_t lastStructureSerial = 0;

// Equal is not enough to keep the cached poses: 0 and -0 compare equal but can give other bits.
template <class T>
bool Identical(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

std::uint64_t Transform::LastStructureSerial() { return lastStructureSerial; }

std::uint64_t Transform::LastChangeSerial() { return changeSerial; }

// One new serial is stamped on this transform and its whole parent chain, so a cache built over a
// subtree compares a single number at its top. Siblings and descendants keep their old values.
void Transform::NoteChanged() {
  const std::uint64_t serial = ++changeSerial;
  for (Transform* at = this; at != nullptr; at = at->_parent) at->_subtreeChange = serial;
}

// A structure edit also counts as a change, so both stamps get the same serial and a cache
// watching only _subtreeChange still notices it.
void Transform::NoteStructureChanged() {
  const std::uint64_t serial = ++changeSerial;
  lastStructureSerial = serial;
  for (Transform* at = this; at != nullptr; at = at->_parent) {
    at->_subtreeStructure = serial;
    at->_subtreeChange = serial;
  }
}

// The flags differ when 0 becomes -0: changed is false but identical is false too, so the cached
// pose is recomputed without a new serial. While _poseNotesHeld is nonzero, poses still become
// dirty and only the serial is withheld.
void Transform::PoseChanged(bool changed, bool identical) {
  if (!identical) MarkDirty();
  if (changed && _poseNotesHeld == 0) NoteChanged();
}

// Invariant: everything below a dirty transform is dirty. It allows the early return, and every
// edit of a local pose or parent link has to preserve it.
void Transform::MarkDirty() {
  if (_dirty) return;  // its descendants are dirty already (the invariant)
  _dirty = true;
  for (Transform* child : _children) child->MarkDirty();
}

// Cleans the ancestors first, stopping at the nearest clean one, so no transform becomes clean
// under a dirty parent.
void Transform::UpdateWorldCache() const {
  if (!_dirty) return;
  const Matrix4x4 local = TRS(_localPosition, _localRotation, _localScale);
  if (_parent != nullptr) {
    _parent->UpdateWorldCache();
    _localToWorld = _parent->_localToWorld * local;
    // Rotation is carried beside the matrix, free of scale, and normalized at each level so
    // rounding errors do not build up down a deep chain.
    _worldRotation = Normalize(_parent->_worldRotation * _localRotation);
  } else {
    _localToWorld = local;
    _worldRotation = _localRotation;
  }
  _dirty = false;
}

// Only the list entry goes; the child's _parent still points here until the caller changes it.
void Transform::RemoveChild(Transform* child) {
  // Searched from the end: teardown removes the last child first, so a parent of thousands of
  // pooled children empties in linear time.
  const auto at = std::find(_children.rbegin(), _children.rend(), child);
  if (at == _children.rend()) return;
  // The base() of a reverse iterator lies one past its element, hence the step with next before
  // converting.
  _children.erase(std::next(at).base());
  // This stamps the old parent chain, which the child can no longer reach once it is relinked.
  NoteStructureChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  GameObject* object = GetGameObject();
  // A cycle would make the loops that climb _parent run forever.
  if (parent == this || (parent != nullptr && parent->IsChildOf(this))) {
    Debug::LogErrorFormat("[Transform.SetParent] '{}' cannot become a child of itself or of its "
                          "own descendant", object->Name());
    return;
  }
  if (parent != nullptr && &parent->GetWorld() != &GetWorld()) {
    Debug::LogErrorFormat("[Transform.SetParent] '{}' cannot be parented into another world",
                          object->Name());
    return;
  }
  // The world pose has to be read before relinking, because it is computed through the old parent.
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();
  const Vector3 worldScale = LossyScale();
  World& world = GetWorld();
  const bool wasPersistent = world.IsPersistent(object);

  if (_parent != nullptr) {
    _parent->RemoveChild(this);
  }
  _parent = parent;
  if (parent != nullptr) parent->_children.push_back(this);
  ++world._structureEdits;
  world.SetRoot(*object, parent == nullptr);
  // A detached object stays with the scene (or the persistent set) it belonged to.
  if (parent == nullptr) object->_persistent = wasPersistent;

  if (worldPositionStays) {
    if (parent != nullptr) {
      // World is parent times local, so the parent's inverse goes on the left.
      _localRotation = Normalize(Inverse(parent->Rotation()) * worldRotation);
      _localPosition = parent->InverseTransformPoint(worldPosition);
      const Vector3 parentScale = parent->LossyScale();
      for (int axis = 0; axis < 3; ++axis) {
        // World scale 6 under parent scale 2 gives local 3. On an axis where the parent's scale is
        // zero no local value can restore the size, so the old one stays.
        if (parentScale[axis] != 0.0f) _localScale[axis] = worldScale[axis] / parentScale[axis];
      }
    } else {
      _localRotation = worldRotation;
      _localPosition = worldPosition;
      _localScale = worldScale;
    }
  }
  _dirty = false;  // force the walk: this subtree's cached poses belong to the old parent
  MarkDirty();
  // Stamps the new parent chain, after the links and the local pose are final.
  NoteStructureChanged();
  world.RefreshActiveState(*object);
}

int Transform::GetSiblingIndex() const {
  if (_parent != nullptr) {
    const auto at = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(at - _parent->_children.begin());
  }
  const auto& roots = GetWorld().RootObjects();
  const auto at = std::find(roots.begin(), roots.end(), GetGameObject());
  return static_cast<int>(at - roots.begin());
}

// The item is taken out before the index is clamped, so the index refers to the final order: in A
// B C D, moving A to 2 gives B C A D, and 9 is clamped to 3.
void Transform::SetSiblingIndex(int index) {
  const auto move = [index](auto& list, auto* item) {
    const auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) return;
    list.erase(at);
    const auto clamped = static_cast<std::ptrdiff_t>(
        std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + clamped, item);
  };
  if (_parent != nullptr) {
    move(_parent->_children, this);
  } else {
    move(GetWorld()._roots, GetGameObject());
  }
  NoteStructureChanged();
}

void Transform::SetAsLastSibling() {
  // The full count is one past the last slot once the item is removed; the clamp in
  // SetSiblingIndex brings it back to the end.
  SetSiblingIndex(_parent != nullptr ? static_cast<int>(_parent->_children.size())
                                     : static_cast<int>(GetWorld().RootObjects().size()));
}

Transform* Transform::Root() {
  Transform* at = this;
  while (at->_parent != nullptr) at = at->_parent;
  return at;
}

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* at = this; at != nullptr; at = at->_parent) {
    if (at == ancestor) return true;
  }
  return false;
}

// Each slash descends one level: "a/b" looks for a among the direct children, then b among the
// children of a. The first match per level is final, so a second a that does hold b is not tried.
Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const Transform* child : at->_children) {
      if (child->GetGameObject()->Name() == name) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

// Depth first: a match deep under the first child wins over the second child itself. This
// transform's own name is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* child : _children) {
    if (child->GetGameObject()->Name() == name) return child;
    if (Transform* found = child->FindDeep(name)) return found;
  }
  return nullptr;
}

void Transform::SetLocalPosition(Vector3 position) {
  const bool changed = position != _localPosition;
  const bool identical = Identical(position, _localPosition);
  _localPosition = position;
  PoseChanged(changed, identical);
}

void Transform::SetLocalRotation(Quaternion rotation) {
  const Quaternion normalized = Normalize(rotation);
  const bool changed = normalized != _localRotation;
  const bool identical = Identical(normalized, _localRotation);
  _localRotation = normalized;
  PoseChanged(changed, identical);
}

void Transform::SetLocalScale(Vector3 scale) {
  const bool changed = scale != _localScale;
  const bool identical = Identical(scale, _localScale);
  _localScale = scale;
  PoseChanged(changed, identical);
}

// All three parts share one PoseChanged call, so the parent chain is climbed and stamped at most
// once.
void Transform::SetLocalPose(Vector3 position, Quaternion rotation, Vector3 scale) {
  const Quaternion normalized = Normalize(rotation);
  const bool changed =
      position != _localPosition || normalized != _localRotation || scale != _localScale;
  const bool identical = Identical(position, _localPosition) &&
                         Identical(normalized, _localRotation) && Identical(scale, _localScale);
  _localPosition = position;
  _localRotation = normalized;
  _localScale = scale;
  PoseChanged(changed, identical);
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
  UpdateWorldCache();
  return _localToWorld;
}

// The inverse is not cached, so each call pays for a full matrix inversion.
Matrix4x4 Transform::WorldToLocalMatrix() const { return InverseMatrix(LocalToWorldMatrix()); }

Vector3 Transform::Position() const {
  const Matrix4x4& m = LocalToWorldMatrix();
  return Vector3(m[3]);
}

void Transform::SetPosition(Vector3 position) {
  SetLocalPosition(_parent != nullptr ? _parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
  UpdateWorldCache();
  return _worldRotation;
}

void Transform::SetRotation(Quaternion rotation) {
  SetLocalRotation(_parent != nullptr ? Inverse(_parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

// Multiplies scales per axis and ignores rotations, so it is only approximate below a rotated
// child of a non-uniformly scaled parent. It climbs to the root on every call.
Vector3 Transform::LossyScale() const {
  return _parent != nullptr ? _parent->LossyScale() * _localScale : _localScale;
}

Vector3 Transform::TransformPoint(Vector3 point) const {
  return MultiplyPoint(LocalToWorldMatrix(), point);
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  return MultiplyPoint(WorldToLocalMatrix(), point);
}

// Uses rotation alone, so scale does not alter the length, unlike TransformVector, which goes
// through the matrix.
Vector3 Transform::TransformDirection(Vector3 direction) const {
  return engine::Rotate(Rotation(), direction);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  return engine::Rotate(Inverse(Rotation()), direction);
}

Vector3 Transform::TransformVector(Vector3 vector) const {
  return MultiplyVector(LocalToWorldMatrix(), vector);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  // The delta is in world units even for Space::Self: a step of 2 on an object scaled by 3 still
  // moves it 2.
  SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  const Quaternion turn = Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    SetLocalRotation(_localRotation * turn);
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion turn = AngleAxis(degrees, axis);
  // The offset from the point is turned first, then the orientation by the same turn, so the
  // object keeps the same side towards the point.
  SetPosition(point + engine::Rotate(turn, Position() - point));
  SetRotation(turn * Rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  const Vector3 forward = target - Position();
  // Closer than about 0.00001 units there is no usable direction, so the rotation stays as it is.
  if (SqrMagnitude(forward) < 1e-10f) return;
  SetRotation(LookRotation(forward, worldUp));
}

}  // namespace engine
