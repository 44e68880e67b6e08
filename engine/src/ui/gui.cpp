// Gui: the static entry to the current world's immediate-mode labels.
#include "engine/ui/gui.h"

#include "engine/log.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {

void Gui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
  World* world = World::Current();
  if (world == nullptr) {
    Debug::LogWarning("[Gui] no world: the label is ignored");
    return;
  }
  UiSystem::Of(*world).AddGuiLabel(rect, text, style);
}

}  // namespace engine
