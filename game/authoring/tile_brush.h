// The painting cursor of the authoring scene: the template being painted (BrushKey), a clone of
// it shown as a child of the brush, and the red box the guide pass draws around the brush.
//
//   brush->UpdateBrush(loader->enemys[1]);    // paint bosses; none keeps the current brush
//   brush->GetTransform()->SetPosition(cell);  // follow the pointer
//   brush->CurrentClonedBrush();               // the cursor object, nullptr when none
#pragma once

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/guide_buffer.h"
#include "engine/template.h"

namespace Tessellon::Common {

class TileBrush : public engine::Behaviour {
 public:
  /// Height of the brush's box.
  static constexpr float BRUSH_HEIGHT = 1.0f;

  /// Footprint of the brush in world units (x along world x, y along world z).
  engine::Vector2 BrushSize{1.0f, 1.0f};
  /// Set by the authoring scene; nothing here reads it.
  int TileId = 0;
  /// The template being painted; none before the first UpdateBrush with one.
  engine::TemplateRef BrushKey;

  /// The clone shown as the cursor; nullptr when there is none (or it was destroyed).
  [[nodiscard]] engine::GameObject* CurrentClonedBrush() const { return _currentBrush.Get(); }

  /// Nothing for none. Otherwise destroys the current cursor clone at once, makes
  /// `selectedPrefab` the key and clones it as a child of the brush, keeping the local pose
  /// the template gives it.
  void UpdateBrush(const engine::TemplateRef& selectedPrefab);

  /// A red wire box of BrushSize.x × BRUSH_HEIGHT × BrushSize.y standing on the floor under
  /// the brush: centred at the brush's world x and z, at height 0.5.
  void Draw(engine::GuideBuffer& guides) const;

 private:
  engine::Ref<engine::GameObject> _currentBrush;
};

}  // namespace Tessellon::Common
