// Lays out text, with optional rich-text markup, into glyph quads: alignment, wrapping and
// line height, for screen-space and world-space labels alike. A generator keeps its scratch
// buffers between calls, so a label that rebuilds its text each frame allocates nothing.
#pragma once

#include <memory>
#include <string_view>

#include "engine/math.h"
#include "engine/render/ui_mesh.h"

namespace engine {

class Font;

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct TextSettings {
  std::shared_ptr<Font> font;  // nullptr: Font::Default()
  float fontSize = 14.0f;      // in the units of the rect
  Color color = Color::WHITE;  // multiplied with markup colours
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;        // <size=N>…</size> and <color=#rrggbb>…</color>, nested
  bool wrap = true;            // wrap at the rect's width; otherwise lines overflow it
  float lineSpacing = 1.0f;    // times the font's line height at each line's largest size
  float pixelsPerUnit = 1.0f;  // device pixels per rect unit: glyphs rasterise at size × this
};

class TextGenerator {
 public:
  TextGenerator();
  ~TextGenerator();
  TextGenerator(const TextGenerator&) = delete;
  TextGenerator& operator=(const TextGenerator&) = delete;

  /// Appends the glyph quads of UTF-8 `text`, laid out inside `rect` (y up) at depth `z`, to
  /// `out`, drawing with the font's atlas (alpha only). Draws nothing without a font.
  void Populate(std::string_view text, const TextSettings& settings, const Rect& rect,
                UiMesh& out, float z = 0.0f);
  /// The size the text needs: the widest line (wrapped at `maxWidth` when wrapping) by the
  /// height of all lines.
  [[nodiscard]] Vector2 PreferredSize(std::string_view text, const TextSettings& settings,
                                      float maxWidth);

  /// Lines of the text laid out by the last Populate or PreferredSize (0 for empty text).
  [[nodiscard]] int LineCount() const;

 private:
  struct Scratch;
  std::unique_ptr<Scratch> _scratch;
};

}  // namespace engine
