// Line renderers: points, their world placement and the strip built for each camera.
#include "engine/render/line_renderer.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/visual_changes.h"
#include "render/ribbon_mesh.h"

namespace engine {

// Keeps a list of points and turns it into a ribbon mesh for the camera being drawn.
// SetPositionCount and SetPositions note a visual change only when the list differs. At draw time
// PrepareMesh places the points in the world, gives each its fraction of the length, its width and
// its colour, and hands them to RibbonMesh. The mesh and scratch points are members reused by each
// call, so the returned mesh keeps its content only until the next PrepareMesh.
LineRenderer::LineRenderer() { _mesh.name = "Line"; }
LineRenderer::~LineRenderer() = default;

void LineRenderer::SetPositionCount(int count) {
  const auto size = static_cast<std::size_t>(std::max(count, 0));
  if (size == _positions.size()) return;
  // Growing appends points at the origin; shrinking drops points from the end and keeps the rest.
  _positions.resize(size, Vector3(0.0f));
  VisualChanges::Note();
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) {
    Debug::LogError(fmt::format("[LineRenderer] SetPosition: index {} is out of range (count {})",
                                index, PositionCount()));
    return;
  }
  SetDrawnValue(_positions[static_cast<std::size_t>(index)], position);
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Debug::LogError(fmt::format("[LineRenderer] GetPosition: index {} is out of range (count {})",
                                index, PositionCount()));
    return Vector3(0.0f);
  }
  return _positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
  // The four-iterator form compares lengths too, so a shorter or longer list counts as different.
  if (std::equal(positions.begin(), positions.end(), _positions.begin(), _positions.end())) return;
  _positions.assign(positions.begin(), positions.end());
  VisualChanges::Note();
}

Vector3 LineRenderer::WorldPosition(int index) const {
  // Out of range gives the origin without a log entry, unlike GetPosition.
  if (index < 0 || index >= PositionCount()) return Vector3(0.0f);
  const Vector3 p = _positions[static_cast<std::size_t>(index)];
  return _useWorldSpace ? p : GetTransform()->TransformPoint(p);
}

bool LineRenderer::ComputeWorldBounds(engine::Bounds& out) const {
  if (_positions.size() < 2) return false;
  const Matrix4x4& toWorld = GetTransform()->LocalToWorldMatrix();
  const auto place = [&](Vector3 p) {
    return _useWorldSpace ? p : Vector3(toWorld * Vector4(p, 1.0f));
  };
  Vector3 lo = place(_positions.front());
  Vector3 hi = lo;
  for (const Vector3& p : _positions) {
    const Vector3 w = place(p);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  // Widths may be negative, so their magnitude counts: 0.2 and -1 give a margin of 0.5 on each
  // axis.
  const float margin = std::max(std::abs(_startWidth), std::abs(_endWidth)) * 0.5f;
  out = engine::Bounds::MinMax(lo - Vector3(margin), hi + Vector3(margin));
  return true;
}

const Mesh* LineRenderer::PrepareMesh(const Camera& camera) {
  const std::size_t n = _positions.size();
  _scratch.resize(n);
  const Matrix4x4& toWorld = GetTransform()->LocalToWorldMatrix();
  float length = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 p =
        _useWorldSpace ? _positions[i] : Vector3(toWorld * Vector4(_positions[i], 1.0f));
    if (i > 0) length += Distance(_scratch[i - 1].position, p);
    _scratch[i].position = p;
    _scratch[i].u = length;  // distance so far; normalised below
  }
  // Width and colour follow the distance along the line (the index when it has no length).
  for (std::size_t i = 0; i < n; ++i) {
    // Points at 0, 1 and 4 along a line get 0, 0.25 and 1. When all points coincide, three of them
    // get 0, 0.5 and 1 by index, and a lone point gets 0, so nothing divides by zero.
    const float t = length > 0.0f
                        ? _scratch[i].u / length
                        : (n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
    _scratch[i].u = t;
    _scratch[i].width = LerpUnclamped(_startWidth, _endWidth, t);
    _scratch[i].color = ToColor32(Color::Lerp(_startColor, _endColor, t));
  }
  RibbonMesh::Build(_mesh, _scratch, camera, _loop);
  return &_mesh;
}

}  // namespace engine
