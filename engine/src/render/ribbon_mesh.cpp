// Camera-facing strips: each point is widened across the plane that holds the strip's
// direction there and the line of sight to the camera.
#include "render/ribbon_mesh.h"

#include <utility>

#include "engine/render/camera.h"
#include "engine/transform.h"

namespace engine {
namespace {

// Where the strip heads at point i when its neighbours repeat it: towards the next distinct
// point, else away from the previous one; zero when every point is the same.
Vector3 DistinctDirection(std::span<const RibbonPoint> points, std::size_t i) {
  const Vector3 p = points[i].position;
  for (std::size_t j = i + 1; j < points.size(); ++j) {
    if (SqrMagnitude(points[j].position - p) >= 1e-12f) return points[j].position - p;
  }
  for (std::size_t j = i; j-- > 0;) {
    if (SqrMagnitude(p - points[j].position) >= 1e-12f) return p - points[j].position;
  }
  return Vector3(0.0f);
}

}  // namespace

void RibbonMesh::Build(Mesh& mesh, std::span<const RibbonPoint> points, const Camera& camera,
                       bool loop) {
  std::vector<Vector3>& vertices = mesh.MutableVertices();
  std::vector<Vector3>& normals = mesh.MutableNormals();
  std::vector<Vector2>& uv = mesh.MutableUv();
  std::vector<Color32>& colors = mesh.MutableColors();
  std::vector<std::uint32_t>& triangles = mesh.MutableTriangles();
  const std::size_t n = points.size();
  if (n < 2) {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    mesh.MarkChanged();
    mesh.RecalculateBounds();
    return;
  }
  const bool closed = loop && n > 2;
  vertices.resize(n * 2);
  normals.resize(n * 2);
  uv.resize(n * 2);
  colors.resize(n * 2);

  const Transform* eye = camera.GetTransform();
  const Vector3 eyePosition = eye->Position();
  const Vector3 eyeForward = eye->Forward();
  const bool orthographic = camera.Orthographic();
  Vector3 lastSide = eye->Right();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 p = points[i].position;
    const std::size_t prev = i == 0 ? (closed ? n - 1 : 0) : i - 1;
    const std::size_t next = i + 1 == n ? (closed ? 0 : n - 1) : i + 1;
    Vector3 along = points[next].position - points[prev].position;
    if (SqrMagnitude(along) < 1e-12f) along = DistinctDirection(points, i);
    const Vector3 toEye = orthographic ? -eyeForward : Normalized(eyePosition - p);
    Vector3 side = Normalized(Cross(along, toEye));
    if (SqrMagnitude(side) == 0.0f) side = lastSide;  // seen end-on or a single spot
    lastSide = side;
    const Vector3 half = side * (points[i].width * 0.5f);
    vertices[2 * i] = p - half;
    vertices[2 * i + 1] = p + half;
    normals[2 * i] = normals[2 * i + 1] = toEye;
    uv[2 * i] = Vector2(points[i].u, 0.0f);
    uv[2 * i + 1] = Vector2(points[i].u, 1.0f);
    colors[2 * i] = colors[2 * i + 1] = points[i].color;
  }

  const std::size_t segments = closed ? n : n - 1;
  triangles.resize(segments * 6);
  for (std::size_t s = 0; s < segments; ++s) {
    const auto a = static_cast<std::uint32_t>(2 * s);
    const auto b = a + 1;
    const auto d = static_cast<std::uint32_t>(2 * ((s + 1) % n));
    const auto c = d + 1;
    std::uint32_t* t = &triangles[s * 6];
    t[0] = a, t[1] = b, t[2] = c, t[3] = a, t[4] = c, t[5] = d;
    // Clockwise as seen from the camera (the side the normals point to).
    for (int k = 0; k < 6; k += 3) {
      const Vector3 origin = vertices[t[k]];
      const Vector3 face = Cross(vertices[t[k + 1]] - origin, vertices[t[k + 2]] - origin);
      if (Dot(face, normals[t[k]]) < 0.0f) std::swap(t[k + 1], t[k + 2]);
    }
  }
  mesh.MarkChanged();
  mesh.RecalculateBounds();
}

}  // namespace engine
