// The hint's arrow: lies flat over the board from the hero's cell to the cell the hinted swipe
// stops on, drawn on a world-space canvas above every unit.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/ui/rect_transform.h"

namespace Tessellon::Common {

class HintArrow : public engine::Behaviour {
 public:
  /// World units per canvas unit of the arrow's canvas.
  static constexpr float CANVAS_SCALE = 0.01f;
  /// Height of the arrow over the floor.
  static constexpr float HEIGHT = 0.08f;

  /// Shows the arrow from cell `from` to cell `to` (cell coordinates: x = row, y = column),
  /// which differ along one axis.
  void Show(engine::Vector2 from, engine::Vector2 to);
  void Hide();
  [[nodiscard]] bool IsShown() const;
  /// The cells of the arrow last shown.
  [[nodiscard]] engine::Vector2 From() const { return _from; }
  [[nodiscard]] engine::Vector2 To() const { return _to; }

  /// The canvas's shaft and head rectangles (children of this object's rectangle) and the
  /// arrow's width across its direction, in cells.
  void Wire(engine::RectTransform* shaft, engine::RectTransform* head, float width);

 private:
  engine::Ref<engine::RectTransform> _shaft;
  engine::Ref<engine::RectTransform> _head;
  float _width = 0.6f;
  engine::Vector2 _from{0.0f, 0.0f};
  engine::Vector2 _to{0.0f, 0.0f};
};

}  // namespace Tessellon::Common
