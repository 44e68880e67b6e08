// Graphic: cached geometry and hit testing.
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Keeps a mesh built for the object's rectangle and tests canvas points against that rectangle.
// UpdateGeometry calls OnPopulateMesh only when the rectangle, a relevant pixel density or the
// content has changed, while HitTest ignores the mesh.
void Graphic::Awake() {
  if (GetComponent<RectTransform>() == nullptr) GetGameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

// The walk goes on up to the root and overwrites `found`, so with nested canvases the outermost
// active one is returned.
Canvas* Graphic::GetCanvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = GetTransform(); t != nullptr; t = t->Parent()) {
    auto* canvas = t->GetGameObject()->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->IsActiveAndEnabled()) found = canvas;
  }
  return found;
}

void Graphic::UpdateGeometry(float pixelsPerUnit) {
  const RectTransform* rectTransform = GetRectTransform();
  const engine::Rect rect = rectTransform != nullptr ? rectTransform->Rect() : engine::Rect{};
  const bool densityChanged = DependsOnPixelDensity() && pixelsPerUnit != _builtPixelsPerUnit;
  if (!_geometryDirty && rect == _builtRect && !densityChanged && !GeometryStale()) return;
  _localMesh.Clear();
  OnPopulateMesh(_localMesh, rect, pixelsPerUnit);
  _builtRect = rect;
  _builtPixelsPerUnit = pixelsPerUnit;
  _geometryDirty = false;
  // Rises once per rebuild, so an unchanged number means an unchanged mesh.
  ++_geometryVersion;
}

bool Graphic::HitTest(const Matrix4x4& toCanvas, Vector2 canvasPoint) const {
  const RectTransform* rectTransform = GetRectTransform();
  if (rectTransform == nullptr) return false;
  // The point becomes a ray in local space, which is then cut with the plane z = 0; this also
  // handles rotated graphics.
  const Matrix4x4 toLocal = InverseMatrix(toCanvas);
  const Vector3 origin = MultiplyPoint(toLocal, Vector3(canvasPoint, 0.0f));
  const Vector3 direction = MultiplyVector(toLocal, VECTOR3_FORWARD);
  if (!std::isfinite(origin.x) || std::abs(direction.z) < 1e-6f) return false;  // edge-on
  const float t = -origin.z / direction.z;
  const Vector3 hit = origin + direction * t;
  return rectTransform->Rect().Contains(Vector2(hit));
}

}  // namespace engine
