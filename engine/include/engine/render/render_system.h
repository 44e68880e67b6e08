// Draws a world: every enabled camera in depth order (opaque objects, then transparent ones
// back to front), then the hooks where canvases and immediate-mode labels draw. One per world,
// added on first use; it draws only while a GraphicsDevice is set.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/graphics_device.h"
#include "engine/world.h"

namespace engine {

class Camera;
class Light;
class Renderer;
class RenderTexture;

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

/// What BuildDrawLists found for one camera.
struct DrawListStats {
  int renderers = 0;    // enabled renderers of the world
  int visible = 0;      // on the camera's layers and inside its view
  int opaqueDraws = 0;  // one per visible renderer and material slot
  int transparentDraws = 0;
  int materialChanges = 0;  // runs of opaque draws sharing one material
  /// Device calls the draws take: each run of draws in a row sharing mesh and material is
  /// one instanced call.
  int batches = 0;
};

/// The world's linear distance fog (off by default).
struct FogSettings {
  bool enabled = false;
  Color color = Color::GRAY;
  float start = 10.0f;
  float end = 60.0f;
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

  /// Light that reaches every lit surface from all sides.
  [[nodiscard]] Color AmbientLight() const { return _ambient; }
  void SetAmbientLight(Color color) { _ambient = color; }
  [[nodiscard]] const FogSettings& Fog() const { return _fog; }
  void SetFog(const FogSettings& fog) { _fog = fog; }
  /// The light in use: the first enabled one; nullptr when none.
  [[nodiscard]] Light* MainLight() const;
  /// The first created enabled camera marked main; nullptr when none.
  [[nodiscard]] Camera* MainCamera() const;

  /// The scene drawing of one camera without drawing: culls the world's renderers against the
  /// camera's layers and view, and sorts the draws (opaque by material and mesh, transparent
  /// back to front). Allocates nothing once the lists have grown to the scene's size.
  DrawListStats BuildDrawLists(const Camera& camera);
  /// Draws `camera` now into its target (see Camera::Render), enabled or not. False without a
  /// device or when the camera's object is hidden.
  bool RenderCamera(Camera& camera);
  /// Copies the colour of `source` into `out` (resized to match), bottom row first. False,
  /// with `out` unchanged, without a device or when the rectangle does not lie inside.
  bool ReadPixels(const RenderTexture& source, Texture2D& out);
  bool ReadPixels(const RenderTexture& source, int x, int y, int width, int height, Texture2D& out);

  /// Drawing passes so far (one per frame drawn with a device, or per BuildDrawLists call made
  /// outside one).
  [[nodiscard]] std::uint64_t PassCount() const { return _pass; }

 private:
  friend class Renderer;
  friend class Camera;
  friend class Light;

  struct DrawItem {
    const Renderer* renderer;
    const Mesh* mesh;
    const Material* material;
    Matrix4x4 meshToWorld;
    float distance;  // for transparent sorting: larger is farther
    int order;
    std::uint32_t sequence;
  };

  void AddRenderer(Renderer& renderer);
  void RemoveRenderer(Renderer& renderer);
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);
  void AddLight(Light& light);
  void RemoveLight(Light& light);

  void OnRender();
  void OnRenderOverlay();
  void DrawCamera(Camera& camera);
  DrawListStats BuildLists(const Camera& camera, const Matrix4x4& viewProjection);
  void DrawBatches(const std::vector<DrawItem>& items);
  SceneConstants MakeConstants(const Camera& camera) const;
  RenderView ScreenView() const;
  void BindBackBuffer();

  World& _world;
  GraphicsDevice* _device = nullptr;

  Color _ambient{0.45f, 0.45f, 0.5f, 1.0f};
  FogSettings _fog;
  std::vector<Ref<Renderer>> _renderers;
  std::vector<Ref<Camera>> _cameras;
  std::vector<Ref<Light>> _lights;
  struct CameraSlot {
    Ref<Camera> camera;
    float depth;
    std::uint64_t serial;
  };
  std::vector<CameraSlot> _cameraOrder;  // scratch of one pass
  std::vector<DrawItem> _opaque;
  std::vector<DrawItem> _transparent;
  std::vector<Matrix4x4> _batchMatrices;  // scratch of one instanced draw
  const RenderTexture* _failedTarget = nullptr;  // the last target that could not be bound
  std::uint64_t _pass = 0;
  bool _inPass = false;
  Delegate<void()> _renderHandler;
  Delegate<void()> _overlayHandler;
};

}  // namespace engine
