// The view of the mining level label: references to its plate, text and canvas.
#pragma once

#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

class LevelPanel_Mining_Base : public Corvantis::UIv2::UIBase {
 public:
  void SetIMG_Panel(engine::Image* image) { IMG_Panel = image; }
  void SetTMP_Level(engine::Label* label) { TMP_Level = label; }
  void SetTF_Canvas(engine::Transform* canvas) { TF_Canvas = canvas; }

 protected:
  engine::Ref<engine::Image> IMG_Panel;
  engine::Ref<engine::Label> TMP_Level;
  engine::Ref<engine::Transform> TF_Canvas;
};

}  // namespace Tessellon::Common
