// The guide pass: once per frame, after LateUpdate, it records the guides of the selected
// object (engine/selection.h) by calling OnDrawGuidesSelected on each of its components that
// is a GuideDrawer, and draws them after the scene of one camera, before the screen overlays.
// Headless, nothing is drawn but the recorded list is there all the same, so tools and tests
// read exactly what would be drawn.
//
//   class Grid : public engine::Behaviour, public engine::GuideDrawer {
//     void OnDrawGuidesSelected(engine::GuideBuffer& guides) override { guides.DrawLine(...); }
//   };
//   engine::GuidePass::Of(world).SetCamera(sceneViewCamera);  // default: the main camera
//   engine::Selection::Of(world).Select(gridObject);
//   ... engine::GuidePass::Of(world).Guides().Commands()      // this frame's guides
//
// Guides are depth-tested by default: a wall standing on a grid line hides that part of the
// line, as in the scene itself. SetDepthTest(false) draws them over everything instead.
#pragma once

#include <vector>

#include "engine/delegate.h"
#include "engine/ref.h"
#include "engine/render/guide_buffer.h"
#include "engine/render/ui_mesh.h"
#include "engine/visual_changes.h"
#include "engine/world.h"

namespace engine {

class Camera;
struct RenderView;

/// A component that shows guides while its object is selected.
class GuideDrawer {
 public:
  virtual ~GuideDrawer() = default;

  /// Records this component's guides into `guides`; the colour is white when it is called.
  /// Called once per frame while the object is selected, active, and (for behaviours) the
  /// component is enabled. Meant for drawing only: it should not create or destroy objects.
  virtual void OnDrawGuidesSelected(GuideBuffer& guides) = 0;
};

class GuidePass : public WorldSubsystem {
 public:
  explicit GuidePass(World& world);
  ~GuidePass() override;
  GuidePass(const GuidePass&) = delete;
  GuidePass& operator=(const GuidePass&) = delete;

  /// The world's guide pass, created on first use (with the world's render system).
  [[nodiscard]] static GuidePass& Of(World& world) { return world.GetOrAddSubsystem<GuidePass>(); }

  /// A disabled pass records and draws nothing (on by default).
  [[nodiscard]] bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  /// Guides hidden behind nearer scene geometry (true, the default), or drawn over it.
  [[nodiscard]] bool DepthTest() const { return _depthTest; }
  void SetDepthTest(bool depthTest) { SetDrawnValue(_depthTest, depthTest); }

  /// The camera the guides are drawn with; nullptr (the default), or a camera since destroyed,
  /// means the world's main camera at the time of drawing.
  void SetCamera(Camera* camera);
  [[nodiscard]] Camera* ActiveCamera() const;

  /// Records the guides now, replacing the last recording (the frame does this after
  /// LateUpdate). Allocates nothing once the buffers have grown to the guides' size.
  void Record();
  /// The last recording.
  [[nodiscard]] const GuideBuffer& Guides() const { return _guides; }

 private:
  void OnLateUpdate() { Record(); }
  void RecordGuides();
  void OnCameraRendered(const RenderView& view);

  World& _world;
  GuideBuffer _guides;
  std::vector<UiVertex> _vertices;  // _guides as line segments, for the device
  std::vector<UiVertex> _previous;  // the last frame's, to tell whether the guides changed
  Ref<Camera> _camera;
  bool _enabled = true;
  bool _depthTest = true;
  Delegate<void()> _recordHandler;
  Delegate<void(const RenderView&)> _drawHandler;
};

}  // namespace engine
