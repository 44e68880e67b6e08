// Guides: the coloured lines and wire boxes an editor draws over the scene to show what cannot
// be seen in it (a grid being painted, a brush, a camera's reach). Calls are recorded as a list
// of commands in world space, each with the colour current at the call; the list keeps its
// capacity when cleared, so recording a frame's guides allocates nothing once warm.
//
//   guides.SetColor(engine::Color::GRAY);
//   guides.DrawLine({0, 0, 1}, {6, 0, 1});
//   guides.DrawWireCube(center, size);
//   for (const engine::GuideCommand& c : guides.Commands()) ...   // what was drawn
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math.h"
#include "engine/render/ui_mesh.h"

namespace engine {

enum class GuideShape : std::uint8_t {
  Line,     // a: from, b: to
  WireBox,  // a: centre, b: size (the edges of the axis-aligned box)
};

/// One recorded guide, in world space.
struct GuideCommand {
  GuideShape shape = GuideShape::Line;
  Color color = Color::WHITE;
  Vector3 a{0.0f};
  Vector3 b{0.0f};

  friend bool operator==(const GuideCommand&, const GuideCommand&) = default;
};

class GuideBuffer {
 public:
  /// The colour of the guides drawn from now on; white after construction and Clear.
  [[nodiscard]] Color GetColor() const { return _color; }
  void SetColor(Color color) { _color = color; }

  /// A line segment from `from` to `to`.
  void DrawLine(Vector3 from, Vector3 to);
  /// The twelve edges of the axis-aligned box centred at `center` with edge lengths `size`.
  /// A zero size on one axis gives the outline of a rectangle.
  void DrawWireCube(Vector3 center, Vector3 size);

  /// Everything drawn since the last Clear, in call order.
  [[nodiscard]] std::span<const GuideCommand> Commands() const { return _commands; }
  [[nodiscard]] bool Empty() const { return _commands.empty(); }
  /// Forgets the commands (keeping their room) and sets the colour back to white.
  void Clear();

  /// Appends the commands as line segments, two vertices per segment (a box gives its twelve
  /// edges), to `out`, with `out`'s capacity kept: what a device draws with DrawLines.
  void AppendLineVertices(std::vector<UiVertex>& out) const;
  /// Number of line segments AppendLineVertices gives.
  [[nodiscard]] std::size_t SegmentCount() const;

 private:
  std::vector<GuideCommand> _commands;
  Color _color = Color::WHITE;
};

}  // namespace engine
