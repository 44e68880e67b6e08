// Mesh renderers: the filter's mesh at the object's transform.
#include "engine/render/mesh_renderer.h"

#include "engine/game_object.h"

namespace engine {

// Supplies the mesh of the object's MeshFilter for drawing and world bounds. The filter is looked
// up when the cached reference yields none; without a filter the mesh is null and
// ComputeWorldBounds returns false.
const Mesh* MeshRenderer::DrawnMesh() const {
  MeshFilter* filter = _filter.Get();
  if (filter == nullptr) {
    filter = GetComponent<MeshFilter>();
    _filter = filter;
  }
  return filter != nullptr ? filter->Mesh().get() : nullptr;
}

bool MeshRenderer::ComputeWorldBounds(engine::Bounds& out) const {
  const engine::Mesh* mesh = DrawnMesh();
  if (mesh == nullptr) return false;
  out = mesh->Bounds().Transformed(MeshToWorld());
  return true;
}

const Mesh* MeshRenderer::PrepareMesh(const Camera& camera) {
  (void)camera;
  return DrawnMesh();
}

}  // namespace engine
