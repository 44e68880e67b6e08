// Directional lights register with their world's render system while enabled.
#include "engine/render/light.h"

#include "engine/render/render_system.h"
#include "engine/transform.h"
#include "engine/visual_changes.h"

namespace engine {

Vector3 Light::Direction() const { return GetTransform()->Forward(); }

void Light::OnEnable() {
  RenderSystem::Of(GetWorld()).AddLight(*this);
  VisualChanges::Note();
}

void Light::OnDisable() {
  RenderSystem::Of(GetWorld()).RemoveLight(*this);
  VisualChanges::Note();
}

}  // namespace engine
