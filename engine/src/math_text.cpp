// Text forms of vectors.
#include "engine/math_text.h"

#include <fmt/format.h>

namespace engine {

std::string ToString(Vector2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }

std::string ToString(Vector3 v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace engine
