// The text forms of the math types that logs and read-outs show: "(x, y)" with two decimals,
// the way every engine message writes a position.
#pragma once

#include <string>

#include "engine/math.h"

namespace engine {

/// "(1.50, -2.00)".
[[nodiscard]] std::string ToString(Vector2 v);
/// "(1.50, -2.00, 0.25)".
[[nodiscard]] std::string ToString(Vector3 v);

}  // namespace engine
