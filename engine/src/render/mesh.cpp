// Mesh geometry: validation of indices, normals and bounds.
#include "engine/render/mesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "engine/log.h"
#include "engine/visual_changes.h"

namespace engine {
namespace {

// Stores vertex streams and triangle indices, and tells whether they fit together. The setters
// copy their input, raise the version and note a visual change; SetTriangles also checks the
// indices against the vertices present, so vertices must be set first. Later edits can still leave
// the streams out of step, which is why IsDrawable compares them again, using the cached largest
// index instead of a scan. FromData checks everything before it builds a mesh.
template <class T>
void Assign(std::vector<T>& to, std::span<const T> from) {
  to.assign(from.begin(), from.end());
}

// The reason the indices cannot be triangles of `vertexCount` vertices, or empty when they can.
std::string CheckTriangles(std::span<const std::uint32_t> triangles, std::size_t vertexCount) {
  if (triangles.size() % 3 != 0) {
    return fmt::format("{} indices are not whole triangles", triangles.size());
  }
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    // With 4 vertices, index 3 passes and index 4 is reported.
    if (triangles[i] >= vertexCount) {
      return fmt::format("index {} at position {} is out of range for {} vertices", triangles[i], i,
                         vertexCount);
    }
  }
  return {};
}

}  // namespace

std::uint64_t Mesh::NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

void Mesh::SetVertices(std::span<const Vector3> vertices) {
  Assign(_vertices, vertices);
  RecalculateBounds();
  ++_version;
  VisualChanges::Note();
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
  Assign(_normals, normals);
  ++_version;
  VisualChanges::Note();
}

void Mesh::SetUv(std::span<const Vector2> uv) {
  Assign(_uv, uv);
  ++_version;
  VisualChanges::Note();
}

void Mesh::SetColors(std::span<const Color32> colors) {
  Assign(_colors, colors);
  ++_version;
  VisualChanges::Note();
}

void Mesh::SetColors(std::span<const Color> colors) {
  _colors.resize(colors.size());
  std::transform(colors.begin(), colors.end(), _colors.begin(),
                 [](Color c) { return ToColor32(c); });
  ++_version;
  VisualChanges::Note();
}

bool Mesh::SetTriangles(std::span<const std::uint32_t> triangles) {
  // Raised before the check because a rejected list also changes the mesh: its old triangles are
  // cleared below.
  ++_version;
  VisualChanges::Note();
  if (const std::string problem = CheckTriangles(triangles, _vertices.size()); !problem.empty()) {
    Debug::LogError(fmt::format("[Mesh] {}: cannot set triangles: {}", name, problem));
    _triangles.clear();
    _maxIndex = 0;
    return false;
  }
  Assign(_triangles, triangles);
  // Cached so that IsDrawable can test the index range without walking the list.
  _maxIndex = triangles.empty() ? 0 : *std::max_element(triangles.begin(), triangles.end());
  return true;
}

void Mesh::Clear() {
  _vertices.clear();
  _normals.clear();
  _uv.clear();
  _colors.clear();
  _triangles.clear();
  _maxIndex = 0;
  _bounds = {};
  ++_version;
  VisualChanges::Note();
}

// Needed after writing through the mutable arrays, which bypasses the setters. It refreshes the
// largest index but not the bounds; call RecalculateBounds as well when vertices moved.
void Mesh::MarkChanged() {
  _maxIndex = _triangles.empty() ? 0 : *std::max_element(_triangles.begin(), _triangles.end());
  ++_version;
  VisualChanges::Note();
}

void Mesh::RecalculateNormals() {
  _normals.assign(_vertices.size(), Vector3{0.0f});
  // Ignores a trailing partial triangle: 7 indices are treated as 6, so i + 2 stays in range.
  const std::size_t count = _triangles.size() - _triangles.size() % 3;
  for (std::size_t i = 0; i < count; i += 3) {
    const std::uint32_t a = _triangles[i];
    const std::uint32_t b = _triangles[i + 1];
    const std::uint32_t c = _triangles[i + 2];
    // Indices can outrun the vertices after SetVertices shrinks them or after direct edits; such
    // triangles add nothing.
    if (a >= _vertices.size() || b >= _vertices.size() || c >= _vertices.size()) continue;
    // Clockwise from the front in a left-handed frame: this cross product points out of the
    // front face. Its length weights larger faces more.
    const Vector3 face = Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
    _normals[a] += face;
    _normals[b] += face;
    _normals[c] += face;
  }
  for (Vector3& n : _normals) n = Normalized(n);
  ++_version;
  VisualChanges::Note();
}

void Mesh::RecalculateBounds() {
  if (_vertices.empty()) {
    _bounds = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
  Vector3 lo = _vertices.front();
  Vector3 hi = lo;
  for (const Vector3& v : _vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  _bounds = engine::Bounds::MinMax(lo, hi);
}

bool Mesh::IsDrawable() const {
  const std::size_t n = _vertices.size();
  if (_triangles.empty() || _triangles.size() % 3 != 0 || _maxIndex >= n) return false;
  // A stream may be absent or must match the vertices one to one: with 4 vertices, 0 or 4 normals
  // fit, 3 do not.
  const auto fits = [n](std::size_t count) { return count == 0 || count == n; };
  return fits(_normals.size()) && fits(_uv.size()) && fits(_colors.size());
}

std::shared_ptr<Mesh> Mesh::FromData(std::string name, std::span<const Vector3> vertices,
                                     std::span<const Vector2> uv,
                                     std::span<const std::uint32_t> triangles,
                                     std::span<const Vector3> normals) {
  // The first problem found is the one logged; the later checks run only while it is empty.
  std::string problem = CheckTriangles(triangles, vertices.size());
  if (problem.empty() && !uv.empty() && uv.size() != vertices.size()) {
    problem = fmt::format("{} uvs for {} vertices", uv.size(), vertices.size());
  }
  if (problem.empty() && !normals.empty() && normals.size() != vertices.size()) {
    problem = fmt::format("{} normals for {} vertices", normals.size(), vertices.size());
  }
  if (problem.empty() && triangles.empty()) problem = "no triangles";
  if (!problem.empty()) {
    Debug::LogError(fmt::format("[Mesh] {}: bad mesh data: {}", name, problem));
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  // Vertices go first because SetTriangles checks against them, and RecalculateNormals below needs
  // both.
  mesh->SetVertices(vertices);
  mesh->SetUv(uv);
  mesh->SetTriangles(triangles);
  if (normals.empty()) {
    mesh->RecalculateNormals();
  } else {
    mesh->SetNormals(normals);
  }
  return mesh;
}

}  // namespace engine
