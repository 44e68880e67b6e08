// An axis-aligned bounding box by centre and extents: mesh and renderer bounds, collider sizes.
#pragma once

#include <algorithm>

#include "engine/math.h"

namespace engine {

struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};  // half the size; never negative

  [[nodiscard]] static Bounds MinMax(const Vector3& min, const Vector3& max) {
    return Bounds{(min + max) * 0.5f, (max - min) * 0.5f};
  }
  [[nodiscard]] Vector3 Min() const { return center - extents; }
  [[nodiscard]] Vector3 Max() const { return center + extents; }
  [[nodiscard]] Vector3 Size() const { return extents * 2.0f; }

  /// Grows the box to hold `point`.
  void Encapsulate(const Vector3& point) {
    *this = MinMax(glm::min(Min(), point), glm::max(Max(), point));
  }
  void Encapsulate(const Bounds& other) {
    *this = MinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
  }
  /// Inclusive of the faces.
  [[nodiscard]] bool Contains(const Vector3& point) const {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x &&
           point.y <= hi.y && point.z <= hi.z;
  }
  [[nodiscard]] bool Intersects(const Bounds& other) const {
    const Vector3 d = glm::abs(center - other.center);
    const Vector3 e = extents + other.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }

  /// The world box around this local box after `localToWorld` (all eight corners).
  [[nodiscard]] Bounds Transformed(const Matrix4x4& localToWorld) const {
    const Vector3 c = Vector3(localToWorld * Vector4(center, 1.0f));
    Vector3 e{0.0f};
    for (int axis = 0; axis < 3; ++axis) {
      e += glm::abs(Vector3(localToWorld[axis])) * extents[axis];
    }
    return Bounds{c, e};
  }

  friend bool operator==(const Bounds& a, const Bounds& b) {
    return VectorsEqual(a.center, b.center) && VectorsEqual(a.extents, b.extents);
  }
};

}  // namespace engine
