// Immediate-mode labels: text drawn from Behaviour::OnGUI for one frame, in screen pixels with
// the origin at the top-left, over everything else. For meters and debug read-outs.
#pragma once

#include <memory>
#include <string_view>

#include "engine/math.h"
#include "engine/text/text_generator.h"

namespace engine {

class Font;

/// How a label looks.
struct GuiStyle {
  float fontSize = 14.0f;  // pixels; at or below zero: 14
  Color textColor = Color::WHITE;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wordWrap = false;
  std::shared_ptr<Font> font;  // nullptr: Font::Default()
};

class Gui {
 public:
  /// Queues `text` inside `rect` (pixels, origin at the TOP-left of the screen, y down) for
  /// this frame. Only from OnGUI of the current world: elsewhere it is ignored with a warning.
  /// The geometry goes into buffers that keep their capacity, so a label drawn every frame
  /// allocates nothing once warm.
  static void Label(const Rect& rect, std::string_view text, const GuiStyle& style = {});
};

}  // namespace engine
