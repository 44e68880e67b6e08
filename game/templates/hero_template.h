// The hero's template: a chunky knight with sword and shield, a money bag for the money mode, a
// weapon for the weapon mode and a drill cart (with a breakable twin) for the mining mode.
#pragma once

#include <memory>

#include "engine/template.h"

namespace engine {
class AnimatorController;
}

namespace Tessellon::Common {

struct GameSettings;

namespace HeroTemplate {

inline constexpr const char* NAME = "Hero";

/// "Hero": a PlayerUnit with every part of its own wired (model body with frozen rigid body
/// and disabled collider, animator, sword, money bag, weapon and its animator, drill and its
/// animator, drill ragdoll with fragments and head, being-red meshes, trail, level panel, coin
/// parent, the mode object groups and the money body colour). The scene wires the rest: main
/// camera, board and coin template.
[[nodiscard]] engine::TemplateRef Create(const GameSettings& settings);

/// The hero's model animator: states "Idle", "Attack", "Win", "Die", "Missing", "Charge", each
/// entered by the trigger of the same name; "Missing" returns to "Idle".
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> HeroController();
/// The drill's animator: "Idle" hums, "Attack" vibrates; triggers of the same names.
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> DrillController();
/// The weapon's animator: "Idle" spins the weapon.
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> WeaponController();

}  // namespace HeroTemplate
}  // namespace Tessellon::Common
