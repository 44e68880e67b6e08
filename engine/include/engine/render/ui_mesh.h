// Geometry for flat, alpha-blended drawing: user-interface quads, glyphs, sprites. Built on the
// CPU each frame into buffers that keep their capacity, so a warm frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/render/texture.h"

namespace engine {

struct UiVertex {
  Vector3 position;  // in the space of the matrix the mesh is drawn with (y up)
  Vector2 uv;
  Color32 color;
};

/// A run of indices drawn with one texture. `texture` is valid for the frame the mesh is
/// drawn in only; nullptr means the shared white texture. With `clip`, fragments outside
/// `clipRect` (in the same space as the vertices, before the matrix) are discarded.
struct UiDrawCommand {
  const Texture2D* texture = nullptr;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  bool clip = false;
  Rect clipRect{};
  /// The texture's alpha only, tinted by the vertex colour (glyph atlases).
  bool alphaOnly = false;
};

class UiMesh {
 public:
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCommand> commands;

  /// Empties the mesh and keeps the capacity.
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  [[nodiscard]] bool Empty() const { return indices.empty(); }

  /// Starts a new command unless the last one already draws with the same state.
  void SetState(const Texture2D* texture, bool alphaOnly = false, bool clip = false,
                Rect clipRect = {}) {
    if (!commands.empty()) {
      UiDrawCommand& last = commands.back();
      if (last.texture == texture && last.alphaOnly == alphaOnly && last.clip == clip &&
          (!clip || last.clipRect == clipRect)) {
        return;
      }
      if (last.indexCount == 0) {
        last = UiDrawCommand{texture, last.firstIndex, 0, clip, clipRect, alphaOnly};
        return;
      }
    }
    commands.push_back(UiDrawCommand{texture, static_cast<std::uint32_t>(indices.size()), 0, clip,
                                     clipRect, alphaOnly});
  }

  /// Appends a quad in the current state; corners counter-clockwise from bottom-left.
  void AddQuad(const UiVertex& bottomLeft, const UiVertex& bottomRight, const UiVertex& topRight,
               const UiVertex& topLeft) {
    if (commands.empty()) SetState(nullptr);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(bottomLeft);
    vertices.push_back(bottomRight);
    vertices.push_back(topRight);
    vertices.push_back(topLeft);
    const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices.insert(indices.end(), quad, quad + 6);
    commands.back().indexCount += 6;
  }

  /// Appends an axis-aligned quad at depth z with uvs from `uvRect`.
  void AddRect(const Rect& rect, Color32 color, const Rect& uvRect = Rect{0, 0, 1, 1},
               float z = 0.0f) {
    AddQuad({{rect.XMin(), rect.YMin(), z}, {uvRect.XMin(), uvRect.YMin()}, color},
            {{rect.XMax(), rect.YMin(), z}, {uvRect.XMax(), uvRect.YMin()}, color},
            {{rect.XMax(), rect.YMax(), z}, {uvRect.XMax(), uvRect.YMax()}, color},
            {{rect.XMin(), rect.YMax(), z}, {uvRect.XMin(), uvRect.YMax()}, color});
  }

  /// Appends a triangle (counter-clockwise) in the current state.
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    if (commands.empty()) SetState(nullptr);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    const std::uint32_t tri[3] = {base, base + 1, base + 2};
    indices.insert(indices.end(), tri, tri + 3);
    commands.back().indexCount += 3;
  }
};

}  // namespace engine
