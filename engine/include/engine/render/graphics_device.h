// The drawing interface the scene, text and user-interface code draw through. The GLES3
// backend implements it; without one (headless runs) nothing is drawn and nothing else changes.
#pragma once

#include "engine/math.h"
#include "engine/render/ui_mesh.h"

namespace engine {

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  /// Draws flat geometry alpha-blended, without writing depth, in command order. `matrix`
  /// takes the mesh's vertices to clip space. With `depthTest` the geometry is hidden behind
  /// nearer scene geometry (world-space canvases); without, it covers everything drawn before.
  virtual void DrawUi(const UiMesh& mesh, const Matrix4x4& matrix, bool depthTest) = 0;

 protected:
  GraphicsDevice() = default;
};

}  // namespace engine
