// The screen the game draws on: size in pixels, density and the safe area. Backends (the
// window, a phone) keep it up to date; headless runs get a fixed portrait phone screen.
#pragma once

#include "engine/math.h"

namespace engine {

struct ScreenInfo {
  int width = 1080;
  int height = 1920;
  float dpi = 320.0f;
  /// The part of the screen not covered by notches or system bars, in pixels from the bottom
  /// left. An empty rectangle means the whole screen.
  Rect safeArea{};

  [[nodiscard]] Rect SafeAreaOrFull() const;
};

/// Static access to the current world's screen. Without a current world: the headless default.
class Screen {
 public:
  [[nodiscard]] static int Width();
  [[nodiscard]] static int Height();
  [[nodiscard]] static float Dpi();
  [[nodiscard]] static Rect SafeArea();
};

}  // namespace engine
