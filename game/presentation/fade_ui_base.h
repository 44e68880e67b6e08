// Widget declarations of the full-screen fade overlay.
#pragma once

#include "engine/ref.h"
#include "engine/ui/image.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

class FadeUI_Base : public Corvantis::UIv2::UIBase {
 public:
  void SetIMG_Warning(engine::Image* image) { IMG_Warning = image; }
  void SetIMG_Fade(engine::Image* image) { IMG_Fade = image; }

 protected:
  engine::Ref<engine::Image> IMG_Warning;
  engine::Ref<engine::Image> IMG_Fade;
};

}  // namespace Tessellon::Common
