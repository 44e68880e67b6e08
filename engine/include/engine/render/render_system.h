// Draws a world: every enabled camera in depth order (opaque objects, then transparent ones
// back to front), then the hooks where canvases and immediate-mode labels draw. One per world,
// added on first use; it draws only while a GraphicsDevice is set.
#pragma once

#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/render/graphics_device.h"
#include "engine/world.h"

namespace engine {

class Camera;

/// What one hook draws into. Valid for the call only.
struct RenderView {
  GraphicsDevice* device = nullptr;  // never nullptr inside a hook
  const Camera* camera = nullptr;    // nullptr for the screen overlays
  Matrix4x4 view{1.0f};
  Matrix4x4 projection{1.0f};
  Matrix4x4 viewProjection{1.0f};
  int pixelWidth = 0;   // of the target drawn to
  int pixelHeight = 0;
};

class RenderSystem : public WorldSubsystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  /// The world's render system, created on first use.
  [[nodiscard]] static RenderSystem& Of(World& world) {
    return world.GetOrAddSubsystem<RenderSystem>();
  }

  /// The device to draw with; nullptr stops drawing. Not owned.
  void SetDevice(GraphicsDevice* device) { _device = device; }
  [[nodiscard]] GraphicsDevice* Device() const { return _device; }

  /// After each camera's objects, with that camera's matrices: world-space canvases draw here.
  Event<const RenderView&> cameraRendered;
  /// After every camera, with a pixel projection of the screen (origin bottom-left):
  /// screen-space canvases draw here.
  Event<const RenderView&> screenOverlay;
  /// After OnGUI, with the same projection: immediate-mode labels and the debug overlay.
  Event<const RenderView&> guiOverlay;

 private:
  World& _world;
  GraphicsDevice* _device = nullptr;
};

}  // namespace engine
