// The view of the experience label that pops up over a dying enemy: its animator, text and
// canvas, set by the template.
#pragma once

#include "engine/animation/animator.h"
#include "engine/ref.h"
#include "engine/transform.h"
#include "engine/ui/label.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

class ExpPanel_Base : public Corvantis::UIv2::UIBase {
 public:
  void SetAMT_Panel(engine::Animator* animator) { AMT_Panel = animator; }
  void SetTMP_Level(engine::Label* label) { TMP_Level = label; }
  void SetTF_Canvas(engine::Transform* canvas) { TF_Canvas = canvas; }

 protected:
  /// Plays "Show" when the label pops up and "Idle" when it is put away.
  engine::Ref<engine::Animator> AMT_Panel;
  engine::Ref<engine::Label> TMP_Level;
  engine::Ref<engine::Transform> TF_Canvas;
};

}  // namespace Tessellon::Common
