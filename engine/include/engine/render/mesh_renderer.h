// Draws the mesh of the MeshFilter on its object with the object's transform.
#pragma once

#include "engine/ref.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  /// The mesh drawn: the MeshFilter's on this object, or nullptr.
  [[nodiscard]] const engine::Mesh* DrawnMesh() const;

 protected:
  bool ComputeWorldBounds(engine::Bounds& out) const override;
  const engine::Mesh* PrepareMesh(const Camera& camera) override;

 private:
  mutable Ref<MeshFilter> _filter;  // found on first use, looked up again once it is gone
};

}  // namespace engine
