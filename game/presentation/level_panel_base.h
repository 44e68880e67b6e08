// The view of a unit's level label: references to its plate, text and canvas, set by the
// template. No behaviour of its own.
#pragma once

#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "ui/ui_base.h"

namespace Tessellon {

class LevelPanel_Base : public Corvantis::UIv2::UIBase {
 public:
  void SetIMG_Panel(engine::Image* image) { IMG_Panel = image; }
  void SetTMP_Level(engine::Label* label) { TMP_Level = label; }
  void SetTF_Canvas(engine::Transform* canvas) { TF_Canvas = canvas; }

 protected:
  /// The plate behind the number.
  engine::Ref<engine::Image> IMG_Panel;
  /// The level text.
  engine::Ref<engine::Label> TMP_Level;
  /// The panel's canvas, turned to face the camera.
  engine::Ref<engine::Transform> TF_Canvas;
};

}  // namespace Tessellon
