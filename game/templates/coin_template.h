// The money mode's coin: a chunky gold disc that stacks under the hero and the boss bags,
// bursts off under physics and flies home.
#pragma once

#include "engine/template.h"

namespace Tessellon::Common {

struct GameSettings;

namespace CoinTemplate {

/// The template's name, which is also its resource name.
inline constexpr const char* NAME = "Coin";

/// "Coin": a StackedCoin with its bounds mesh (as tall as the settings' coin height, standing
/// on the object's origin), a frozen rigid body and a disabled box collider.
[[nodiscard]] engine::TemplateRef Create(const GameSettings& settings);

}  // namespace CoinTemplate
}  // namespace Tessellon::Common
