// The money mode's idle purchase: the block beyond the board that the coins fly into, with its
// price plate, and the objects it sells (an arcade cabinet, a claw machine, a food stall).
#pragma once

#include <vector>

#include "engine/template.h"

namespace Tessellon::Common {

struct GameSettings;

namespace PurchaseTemplates {

inline constexpr const char* BLOCK = "AcadeIdleBlock";
inline constexpr const char* ARCADE_CABINET = "ArcadeCabinet";
inline constexpr const char* CLAW_MACHINE = "ClawMachine";
inline constexpr const char* FOOD_STALL = "FoodStall";

/// The purchased objects, in the order the money levels sell them (level 1 the first).
[[nodiscard]] std::vector<engine::TemplateRef> CreatePurchased(const GameSettings& settings);

/// "AcadeIdleBlock": an AcadeIdleBlock on a round pad on a wall-high plinth ("Stand"), wired to
/// its plate (an AcadeIdleInfo on a camera-facing world-space canvas: progress bar, icon and
/// "paid/price" text), the hidden parent of the purchased object and the hidden appear effect.
[[nodiscard]] engine::TemplateRef CreateBlock(const GameSettings& settings);

}  // namespace PurchaseTemplates
}  // namespace Tessellon::Common
