// Triangle geometry shared by renderers: positions, optional normals, uvs and colours, and
// 32-bit indices. Kept on the CPU; the drawing backend uploads it again whenever Version()
// moves on, so an edited mesh is redrawn as edited.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/bounds.h"
#include "engine/math.h"
#include "engine/render/gpu_resource.h"
#include "engine/visual_changes.h"

namespace engine {

class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;

  [[nodiscard]] std::span<const Vector3> Vertices() const { return _vertices; }
  [[nodiscard]] std::span<const Vector3> Normals() const { return _normals; }
  [[nodiscard]] std::span<const Vector2> Uv() const { return _uv; }
  [[nodiscard]] std::span<const Color32> Colors() const { return _colors; }
  [[nodiscard]] std::span<const std::uint32_t> Triangles() const { return _triangles; }
  [[nodiscard]] std::size_t VertexCount() const { return _vertices.size(); }

  /// Replaces the positions and recalculates the bounds. Triangles that now reach past the
  /// last vertex keep the mesh from being drawn (see IsDrawable) until they are replaced.
  void SetVertices(std::span<const Vector3> vertices);
  /// Per-vertex attributes: empty, or exactly one per vertex when drawn. Missing normals
  /// draw as facing up, missing uvs as (0, 0), missing colours as white.
  void SetNormals(std::span<const Vector3> normals);
  void SetUv(std::span<const Vector2> uv);
  void SetColors(std::span<const Color32> colors);
  void SetColors(std::span<const Color> colors);
  /// Three indices per triangle, clockwise when seen from the front. False (and the mesh
  /// keeps no triangles) with a logged error when the count is not a multiple of three or an
  /// index is not below VertexCount().
  bool SetTriangles(std::span<const std::uint32_t> triangles);

  /// Removes all geometry; the capacity is kept for the next fill.
  void Clear();

  /// Smooth normals: each vertex gets the normalised sum of the face normals of the triangles
  /// that use it (vertices are not welded, so split vertices keep hard edges).
  void RecalculateNormals();
  /// The box around every vertex (zero at the origin for an empty mesh).
  void RecalculateBounds();
  /// In the mesh's own space.
  [[nodiscard]] const engine::Bounds& Bounds() const { return _bounds; }
  void SetBounds(const engine::Bounds& bounds) {
    _bounds = bounds;
    VisualChanges::Note();
  }

  /// Triangles present, all indices in range and every non-empty attribute one per vertex.
  [[nodiscard]] bool IsDrawable() const;

  /// Rises with every mesh made: the order the renderer groups draws of one material in.
  [[nodiscard]] std::uint64_t Serial() const { return _serial; }

  /// Rises with every change of geometry.
  [[nodiscard]] std::uint64_t Version() const { return _version; }
  /// Marks the geometry changed after editing through the Mutable* vectors.
  void MarkChanged();

  /// Direct access for code that rebuilds a mesh each frame: resize, write, then MarkChanged
  /// (and RecalculateBounds or SetBounds). Shrinking keeps the capacity.
  [[nodiscard]] std::vector<Vector3>& MutableVertices() { return _vertices; }
  [[nodiscard]] std::vector<Vector3>& MutableNormals() { return _normals; }
  [[nodiscard]] std::vector<Vector2>& MutableUv() { return _uv; }
  [[nodiscard]] std::vector<Color32>& MutableColors() { return _colors; }
  /// Indices written here are not checked; IsDrawable still guards the draw.
  [[nodiscard]] std::vector<std::uint32_t>& MutableTriangles() { return _triangles; }

  /// A mesh from level or asset data. nullptr, with a logged error naming `name`, when the
  /// indices do not describe triangles of these vertices or an attribute count does not
  /// match the vertex count. Normals are calculated when `normals` is empty.
  [[nodiscard]] static std::shared_ptr<Mesh> FromData(std::string name,
                                                      std::span<const Vector3> vertices,
                                                      std::span<const Vector2> uv,
                                                      std::span<const std::uint32_t> triangles,
                                                      std::span<const Vector3> normals = {});

  /// The backend's copy. Mutable: drawing a const mesh may create or refresh it.
  [[nodiscard]] GpuResource* GpuData() const { return _gpu.get(); }
  void SetGpuData(std::unique_ptr<GpuResource> data) const { _gpu = std::move(data); }

 private:
  static std::uint64_t NextSerial();

  std::uint64_t _serial = NextSerial();
  std::vector<Vector3> _vertices;
  std::vector<Vector3> _normals;
  std::vector<Vector2> _uv;
  std::vector<Color32> _colors;
  std::vector<std::uint32_t> _triangles;
  engine::Bounds _bounds;
  std::uint32_t _maxIndex = 0;
  std::uint64_t _version = 1;
  mutable std::unique_ptr<GpuResource> _gpu;
};

}  // namespace engine
