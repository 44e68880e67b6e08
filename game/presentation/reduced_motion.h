// The player's reduced-motion choice, remembered in the preferences: shorter, weaker camera
// shakes, no shake on hits and shorter confetti, with every wait of the game unchanged.
#pragma once

#include <string_view>

namespace Tessellon::Common {

/// How much of the motion is kept while the choice is on (the settings panel's tuning).
struct ReducedMotionTuning {
  /// Seconds of a strong shake that move the camera.
  float shakeTime = 0.05f;
  /// Share of a strong shake's power.
  float shakeScale = 0.5f;
  /// Share of the confetti's lifetime.
  float confettiLifetime = 0.35f;
};

class ReducedMotion {
 public:
  /// Preference (integer): 1 = reduced, 0 or absent = full motion.
  static constexpr std::string_view PREF_KEY = "ReducedMotion";

  ReducedMotion() = delete;

  [[nodiscard]] static bool IsOn();
  static void SetOn(bool on);
};

}  // namespace Tessellon::Common
