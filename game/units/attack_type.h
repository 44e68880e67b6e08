// How the sword and weapon modes kill enemies: the hero stores it, the enemies read it.
#pragma once

#include <cstdint>

namespace Tessellon::Common {

/// The kill style of the sword and weapon modes.
enum class AttackType : std::int32_t { None = 0, Slice = 1, Throw = 2 };

}  // namespace Tessellon::Common
