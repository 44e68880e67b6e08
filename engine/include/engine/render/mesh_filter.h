// Holds the mesh that a MeshRenderer on the same object draws.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/render/mesh.h"
#include "engine/visual_changes.h"

namespace engine {

class MeshFilter : public Component {
 public:
  /// Shared with every filter given the same mesh: editing it changes them all.
  [[nodiscard]] const std::shared_ptr<engine::Mesh>& Mesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<engine::Mesh> mesh) { SetDrawnValue(_mesh, std::move(mesh)); }

 private:
  std::shared_ptr<engine::Mesh> _mesh;
};

}  // namespace engine
