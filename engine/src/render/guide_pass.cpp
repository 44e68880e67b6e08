// Records the selected object's guides each frame and draws them with one camera.
#include "engine/render/guide_pass.h"

#include <algorithm>
#include <utility>

#include "engine/behaviour.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/selection.h"
#include "engine/visual_changes.h"

namespace engine {

GuidePass::GuidePass(World& world)
    : _world(world),
      _recordHandler(this, &GuidePass::OnLateUpdate),
      _drawHandler(this, &GuidePass::OnCameraRendered) {
  // Made first, so the render system outlives this pass (subsystems die in reverse order).
  RenderSystem::Of(_world).cameraRendered.Add(_drawHandler);
  RenderSystem::Of(_world).DeclareTrackedHandlers(1);  // Record notes what changes
  _world.lateUpdated.Add(_recordHandler);
}

GuidePass::~GuidePass() {
  _world.lateUpdated.Remove(_recordHandler);
  if (RenderSystem* render = _world.FindSubsystem<RenderSystem>()) {
    render->cameraRendered.Remove(_drawHandler);
    render->DeclareTrackedHandlers(-1);
  }
}

void GuidePass::SetEnabled(bool enabled) {
  SetDrawnValue(_enabled, enabled);
  if (!enabled) {
    _guides.Clear();
    _vertices.clear();
  }
}

void GuidePass::SetCamera(Camera* camera) {
  if (_camera.Get() != camera) VisualChanges::Note();
  _camera = camera;
}

Camera* GuidePass::ActiveCamera() const {
  if (Camera* chosen = _camera.Get()) return chosen;
  return RenderSystem::Of(_world).MainCamera();
}

void GuidePass::Record() {
  // The last frame's lines are kept aside (the two buffers trade places, keeping their
  // capacity) to tell a frame whose guides changed.
  std::swap(_previous, _vertices);
  RecordGuides();
  const auto same = [](const UiVertex& a, const UiVertex& b) {
    return a.position == b.position && a.color == b.color;
  };
  if (!std::equal(_vertices.begin(), _vertices.end(), _previous.begin(), _previous.end(), same)) {
    VisualChanges::Note();
  }
}

void GuidePass::RecordGuides() {
  _guides.Clear();
  _vertices.clear();
  if (!_enabled) return;
  const Ref<GameObject> selected(Selection::Of(_world).ActiveGameObject());
  GameObject* object = selected.Get();
  if (object == nullptr || !object->ActiveInHierarchy()) return;

  // By index and re-resolved at each step: a drawer that breaks the rule and destroys its
  // object (or a sibling) ends the walk instead of running it on freed memory.
  const World::ComponentWalk walk(*object);
  for (std::size_t i = 0;; ++i) {
    object = selected.Get();
    if (object == nullptr || i >= object->ComponentCount()) break;
    Component* component = object->ComponentAt(i);
    auto* drawer = dynamic_cast<GuideDrawer*>(component);
    if (drawer == nullptr) continue;
    if (const auto* behaviour = dynamic_cast<const Behaviour*>(component);
        behaviour != nullptr && !behaviour->Enabled()) {
      continue;
    }
    _guides.SetColor(Color::WHITE);
    drawer->OnDrawGuidesSelected(_guides);
  }
  _guides.AppendLineVertices(_vertices);
}

void GuidePass::OnCameraRendered(const RenderView& view) {
  if (!_enabled || _vertices.empty() || view.camera == nullptr) return;
  if (view.camera != ActiveCamera()) return;
  view.device->DrawLines(_vertices, view.viewProjection, _depthTest);
}

}  // namespace engine
