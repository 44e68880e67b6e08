// The reduced-motion choice as one preference.
#include "game/presentation/reduced_motion.h"

#include "engine/preferences.h"

namespace Tessellon::Common {

bool ReducedMotion::IsOn() { return engine::Preferences::GetInt(PREF_KEY) == 1; }

void ReducedMotion::SetOn(bool on) { engine::Preferences::SetInt(PREF_KEY, on ? 1 : 0); }

}  // namespace Tessellon::Common
