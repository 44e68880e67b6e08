// Readable guide commands in test failures ("line #808080FF from (0, 0, 1) to (6, 0, 1)").
#pragma once

#include <fmt/format.h>

#include <ostream>

#include "engine/render/guide_buffer.h"

namespace engine {

inline void PrintTo(const GuideCommand& c, std::ostream* out) {
  const auto v = [](Vector3 p) { return fmt::format("({}, {}, {})", p.x, p.y, p.z); };
  const bool line = c.shape == GuideShape::Line;
  *out << (line ? "line " : "box ") << ColorToHex(c.color, true) << (line ? " from " : " at ")
       << v(c.a) << (line ? " to " : " size ") << v(c.b);
}

}  // namespace engine
