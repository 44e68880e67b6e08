// Shows on screen why the game could not start a level, so a window never sits there empty.
#pragma once

#include "engine/behaviour.h"

namespace tessellon {

/// Watches the game manager; when it reports that no level could be loaded, puts a red panel
/// with the reason over the screen, once.
class LoadErrorBanner : public engine::Behaviour {
 protected:
  void Update() override;

 private:
  void Show(const char* message);

  bool _shown = false;
};

}  // namespace tessellon
