// Widget declarations of the in-game screen: result panels, their buttons and the HUD labels.
#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

// Stores the widget references of the in-game screen for the class derived from it. The setters
// only assign, so their order is free, but they belong before MainUI::Init, which reports missing
// panels and resets those it finds.
class MainUI_Base : public Corvantis::UIv2::UIBase {
 public:
  void SetBTN_NextLevel(engine::Button* button) { BTN_NextLevel = button; }
  void SetBTN_Retry(engine::Button* button) { BTN_Retry = button; }
  void SetGO_ClearPanel(engine::GameObject* panel) { GO_ClearPanel = panel; }
  void SetGO_FailPanel(engine::GameObject* panel) { GO_FailPanel = panel; }
  void SetTMP_Stage(engine::Label* label) { TMP_Stage = label; }
  void SetTMP_Remain(engine::Label* label) { TMP_Remain = label; }
  void SetTMP_Result(engine::Label* label) { TMP_Result = label; }

 protected:
  // MainUI::OnButtonEvent tells the two buttons apart by comparing pointers with these references.
  engine::Ref<engine::Button> BTN_NextLevel;
  engine::Ref<engine::Button> BTN_Retry;
  engine::Ref<engine::GameObject> GO_ClearPanel;
  engine::Ref<engine::GameObject> GO_FailPanel;
  engine::Ref<engine::Label> TMP_Stage;
  engine::Ref<engine::Label> TMP_Remain;
  engine::Ref<engine::Label> TMP_Result;
};

}  // namespace Tessellon::Common
