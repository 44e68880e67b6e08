// The full-screen fade overlay; its images are scene widgets.
#pragma once

#include "game/presentation/fade_ui_base.h"

namespace Tessellon::Common {

class FadeUI : public FadeUI_Base {
 public:
  /// Called once by the game manager's start; the overlay needs no set-up.
  void Init();
};

}  // namespace Tessellon::Common
