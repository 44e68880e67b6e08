// Builds camera-facing strips through a list of points: the geometry of lines and trails.
#pragma once

#include <span>

#include "engine/math.h"
#include "engine/render/mesh.h"

namespace engine {

class Camera;

struct RibbonPoint {
  Vector3 position;  // world space
  float width;
  Color32 color;
  float u;  // texture coordinate along the strip
};

class RibbonMesh {
 public:
  /// Refills `mesh` (keeping its capacity) with a strip two vertices wide through `points`,
  /// turned about each segment to face `camera`, front faces towards it. Fewer than two
  /// points leave the mesh empty. With `loop` the last point joins the first.
  static void Build(Mesh& mesh, std::span<const RibbonPoint> points, const Camera& camera,
                    bool loop = false);
};

}  // namespace engine
