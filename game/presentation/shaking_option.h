// How hard a camera shake is: a light one, a strong one, or Triple, which only stops a
// running shake and puts the camera back.
#pragma once

#include <cstdint>

namespace Tessellon::Common {

enum class ShakingOption : std::int32_t { Min = 0, Max = 1, Triple = 2 };

}  // namespace Tessellon::Common
