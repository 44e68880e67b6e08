// The base of renderers that rebuild their geometry in world space for each camera (trails,
// lines, particle bursts): their mesh needs no object matrix, and empty material slots draw
// with the unlit, transparent, double-sided effect material.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {

class EffectRenderer : public Renderer {
 protected:
  [[nodiscard]] Matrix4x4 MeshToWorld() const final { return Matrix4x4{1.0f}; }
  [[nodiscard]] const std::shared_ptr<engine::Material>& FallbackMaterial() const final {
    return engine::Material::DefaultEffect();
  }
};

}  // namespace engine
