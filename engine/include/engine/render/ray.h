// A half-line in world space: what a camera casts through a screen or viewport point.
#pragma once

#include "engine/math.h"

namespace engine {

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};  // unit length when made by the engine

  /// The point `distance` along the ray.
  [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
