// Recording of guide lines and boxes, and their expansion into line segments.
#include "engine/render/guide_buffer.h"

#include <array>

namespace engine {

void GuideBuffer::DrawLine(Vector3 from, Vector3 to) {
  _commands.push_back(GuideCommand{GuideShape::Line, _color, from, to});
}

void GuideBuffer::DrawWireCube(Vector3 center, Vector3 size) {
  _commands.push_back(GuideCommand{GuideShape::WireBox, _color, center, size});
}

void GuideBuffer::Clear() {
  _commands.clear();
  _color = Color::WHITE;
}

std::size_t GuideBuffer::SegmentCount() const {
  std::size_t segments = 0;
  for (const GuideCommand& command : _commands) {
    segments += command.shape == GuideShape::Line ? 1 : 12;
  }
  return segments;
}

void GuideBuffer::AppendLineVertices(std::vector<UiVertex>& out) const {
  for (const GuideCommand& command : _commands) {
    const Color32 color = ToColor32(command.color);
    const auto segment = [&out, color](Vector3 from, Vector3 to) {
      out.push_back(UiVertex{from, Vector2(0.0f), color});
      out.push_back(UiVertex{to, Vector2(0.0f), color});
    };
    if (command.shape == GuideShape::Line) {
      segment(command.a, command.b);
      continue;
    }
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z; an edge joins corners that differ
    // in one bit.
    const Vector3 half = command.b * 0.5f;
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
      corners[static_cast<std::size_t>(i)] =
          command.a + Vector3((i & 1) != 0 ? half.x : -half.x, (i & 2) != 0 ? half.y : -half.y,
                              (i & 4) != 0 ? half.z : -half.z);
    }
    for (int i = 0; i < 8; ++i) {
      for (int bit = 1; bit < 8; bit <<= 1) {
        if ((i & bit) == 0) {
          segment(corners[static_cast<std::size_t>(i)], corners[static_cast<std::size_t>(i | bit)]);
        }
      }
    }
  }
}

}  // namespace engine
