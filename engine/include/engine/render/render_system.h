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

/// Drawing on the render system's hooks whose content the change counts (VisualChanges, the
/// transforms' change serial) do not follow, such as immediate-mode labels rebuilt every frame.
/// While frames are skipped when unchanged, a source is asked at the end of each frame's
/// drawing pass, before the overlays, whether what it draws changed since it was last drawn.
class RedrawSource {
 public:
  virtual ~RedrawSource() = default;
  /// True when a frame drawn now would show something of this source's that differs from the
  /// last frame drawn.
  [[nodiscard]] virtual bool ChangedSinceDrawn() const = 0;
  /// The frame was drawn with what the source holds now.
  virtual void NoteDrawn() = 0;

 protected:
  RedrawSource() = default;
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
  void SetDevice(GraphicsDevice* device);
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
  void SetAmbientLight(Color color);
  [[nodiscard]] const FogSettings& Fog() const { return _fog; }
  void SetFog(const FogSettings& fog);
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

  // Skipping unchanged frames. A window need not draw, nor show, a frame that would look like
  // the one it shows: the frame still runs (the simulation is the same), only its drawing is
  // passed over. A frame is drawn when anything that can show changed since the last frame
  // drawn: a transform, hierarchy or active state (Transform::LastChangeSerial), anything noted
  // in VisualChanges (materials, meshes, textures, renderers, cameras, lights, canvases, the
  // window), the screen, the device, a redraw source, or a redraw request. A handler of the
  // drawing hooks that no subsystem declared tracked counts as a change in every frame.
  /// Off by default: every frame with a device is drawn. The window's runner turns it on.
  void SetSkipUnchangedFrames(bool skip);
  [[nodiscard]] bool SkipsUnchangedFrames() const { return _skipUnchanged; }
  /// The next frame is drawn whatever changed (a screenshot, a window shown again).
  void RequestRedraw() { _redrawRequested = true; }
  /// Whether the last frame's drawing pass drew; false when it was passed over (nothing to
  /// show, so the window keeps showing the frame before).
  [[nodiscard]] bool LastFrameDrawn() const { return _frameDrawn; }
  /// Frames drawn, and frames passed over as unchanged, since the render system was made.
  [[nodiscard]] std::uint64_t DrawnFrameCount() const { return _drawnFrames; }
  [[nodiscard]] std::uint64_t SkippedFrameCount() const { return _skippedFrames; }
  /// Not owned; remove it before it goes.
  void AddRedrawSource(RedrawSource& source);
  void RemoveRedrawSource(RedrawSource& source);
  /// Declares `count` handlers of the drawing hooks (the world's render and renderOverlay,
  /// cameraRendered, screenOverlay, guiOverlay) whose drawing is followed by the change counts
  /// or a redraw source; a subsystem declares its own when it adds them and takes them back
  /// (a negative count) when it removes them.
  void DeclareTrackedHandlers(int count) { _trackedHandlers += count; }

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
  // Whether this frame must be drawn, asked before its drawing (the overlays' sources are
  // asked again at the end of the pass).
  [[nodiscard]] bool MustDraw() const;
  [[nodiscard]] bool AnySourceChanged() const;
  [[nodiscard]] bool UntrackedHandlers() const;
  void DrawScene();
  void FinishDrawnFrame();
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

  // What the last frame drawn was drawn from.
  struct Stamp {
    std::uint64_t transforms = 0;
    std::uint64_t visuals = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    float dpi = 0.0f;
    Rect safeArea{};
    const GraphicsDevice* device = nullptr;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  [[nodiscard]] Stamp CurrentStamp() const;
  Stamp _drawnStamp;
  Stamp _frameStamp;                // taken at the start of this frame's pass
  std::uint64_t _absorbedVisuals = 0;  // noted by the drawing itself (per-camera geometry)
  std::vector<RedrawSource*> _sources;
  int _trackedHandlers = 2;  // this system's own render and renderOverlay handlers
  std::uint64_t _drawnFrames = 0;
  std::uint64_t _skippedFrames = 0;
  bool _skipUnchanged = false;
  bool _redrawRequested = false;
  bool _haveDrawn = false;     // a frame was drawn since skipping was turned on
  bool _framePassOpen = false;  // OnRender ran this frame; OnRenderOverlay closes it
  bool _frameDrawn = false;
};

}  // namespace engine
