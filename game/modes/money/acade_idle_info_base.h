// Widget declarations of the idle purchase block's progress plate.
#pragma once

#include "engine/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

/// The plate's widgets: the progress bar, the purchased image and the progress text.
class AcadeIdleInfo_Base : public Corvantis::UIv2::UIBase {
 public:
  void SetIMG_Frame(engine::Image* image) { IMG_Frame = image; }
  void SetIMG_Purchased(engine::Image* image) { IMG_Purchased = image; }
  void SetTMP_Progress(engine::Label* label) { TMP_Progress = label; }

 protected:
  engine::Ref<engine::Image> IMG_Frame;
  engine::Ref<engine::Image> IMG_Purchased;
  engine::Ref<engine::Label> TMP_Progress;
};

}  // namespace Tessellon::Common
