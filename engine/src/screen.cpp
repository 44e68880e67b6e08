// The screen facts and the static Screen facade.
#include "engine/screen.h"

#include "engine/world.h"

namespace engine {
namespace {
// Answers the static Screen queries from the current world's ScreenInfo, or from a default one
// when no world is current.
const ScreenInfo& CurrentScreen() {
  static const ScreenInfo HEADLESS_DEFAULT{};
  World* world = World::Current();
  return world != nullptr ? world->GetScreen() : HEADLESS_DEFAULT;
}
}  // namespace

Rect ScreenInfo::SafeAreaOrFull() const {
  // An area with a zero or negative side counts as unset: a 1080 x 1920 screen then gives (0, 0,
  // 1080, 1920).
  if (safeArea.width > 0.0f && safeArea.height > 0.0f) return safeArea;
  return Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
}

int Screen::Width() { return CurrentScreen().width; }
int Screen::Height() { return CurrentScreen().height; }
float Screen::Dpi() { return CurrentScreen().dpi; }
Rect Screen::SafeArea() { return CurrentScreen().SafeAreaOrFull(); }

}  // namespace engine
