// The floating labels the unit templates carry: the level panel (a plate and a number on a
// world-space canvas that bounces on "Boing") and the experience label ("+N", which pops up
// and drifts away on "Show").
#pragma once

#include <memory>

#include "engine/math.h"

namespace engine {
class AnimatorController;
class Transform;
}  // namespace engine

namespace Tessellon::Common {

class ExpPanel;
class LevelPanel;
struct GameSettings;

namespace PanelTemplates {

/// How a level panel looks.
struct LevelPanelStyle {
  engine::Color plateColor;
  /// Adds the progress mask (boss stones).
  bool withMask = false;
  /// Shown from the start (the hero's); enemies' panels start hidden.
  bool visible = false;
  /// Adds the boss symbol badge beside the number (bosses, when the symbols are on).
  bool withSymbol = false;
};

/// A level panel under `parent` at `localPosition`, wired: plate, text, canvas, animator and,
/// with `withMask`, the mask image.
LevelPanel* BuildLevelPanel(engine::Transform* parent, engine::Vector3 localPosition,
                            const GameSettings& settings, const LevelPanelStyle& style);
/// A hidden experience label under `parent` (it must be the owner's own object: the label
/// returns there at release), wired: animator, text, canvas.
ExpPanel* BuildExpPanel(engine::Transform* parent, engine::Vector3 localPosition,
                        const GameSettings& settings);

/// States "Idle" and "Boing"; the trigger "Boing" restarts the bounce of "Canvas/Pop".
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> LevelPanelController();
/// States "Idle" and "Show"; "Show" pops "Canvas/Pop" up, lifts it and shrinks it away.
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> ExpPanelController();

}  // namespace PanelTemplates
}  // namespace Tessellon::Common
