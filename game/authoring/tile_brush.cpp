// The painting cursor: swapping the painted template and drawing the brush's box.
#include "game/authoring/tile_brush.h"

#include "engine/transform.h"
#include "engine/world.h"

namespace Tessellon::Common {

// Swaps the cursor clone for one of the newly picked template and draws the box around the brush.
// The old clone goes before the new one is made, so two never show together.
void TileBrush::UpdateBrush(const engine::TemplateRef& selectedPrefab) {
  if (!selectedPrefab) return;
  if (engine::GameObject* old = _currentBrush.Get()) GetWorld().DestroyImmediate(old);
  _currentBrush.Reset();
  BrushKey = selectedPrefab;
  _currentBrush = selectedPrefab->InstantiateIn(GetWorld(), GetTransform());
}

void TileBrush::Draw(engine::GuideBuffer& guides) const {
  const engine::Vector3 position = GetTransform()->Position();
  guides.SetColor(engine::Color::RED);
  // Centred at 0.5 with a height of 1, the box spans 0 to 1 whatever the brush's own height.
  guides.DrawWireCube({position.x, 0.5f, position.z}, {BrushSize.x, BRUSH_HEIGHT, BrushSize.y});
}

}  // namespace Tessellon::Common
