// Rich-text markup for labels: decodes UTF-8 and splits it into runs of one style, reading the
// <size>, <color>, <b> and <i> tags. Text that is not a well-formed known tag stays visible.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

/// How a run of characters is drawn.
struct TextStyle {
  float size = 14.0f;          // in the units of the layout rect
  Color color = Color::WHITE;  // the markup colour; the label's colour multiplies it
  bool bold = false;
  bool italic = false;

  friend bool operator==(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.color == b.color && a.bold == b.bold && a.italic == b.italic;
  }
};

/// Characters [first, first + count) of RichText::Text(), all in one style.
struct TextRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  TextStyle style;
};

/// A parser that keeps its buffers: parsing a text of a length seen before allocates nothing.
///
/// Markup, with tag names in any letter case:
/// * `<size=N>` N units, `<size=N%>` N percent of the base size, `<size=Nem>` N times the base
///   size, `<size=+N>` / `<size=-N>` relative to the current size; the result must be above 0.
/// * `<color=#rgb>`, `#rgba`, `#rrggbb`, `#rrggbbaa` or a colour name (red, green, blue,
///   white, black, yellow, cyan, magenta, orange, purple, grey/gray, silver, brown, lime,
///   maroon, navy, olive, teal, aqua, fuchsia, lightblue, darkblue); the value may be quoted.
///   A colour replaces the current one.
/// * `<b>`, `<i>`: bold and italic.
/// * `</size>`, `</color>`, `</b>`, `</i>` end the innermost open tag of their kind. A closing
///   tag with nothing open is dropped; tags left open run to the end of the text.
/// Anything else in angle brackets (unknown names, bad values, spaces, a missing '>') is plain
/// text, shown as written.
class RichText {
 public:
  RichText();

  /// Replaces the content with `text` (UTF-8; invalid bytes become U+FFFD) starting in
  /// `base`. With `markup` false every character is literal.
  void Parse(std::string_view text, const TextStyle& base, bool markup = true);

  /// The visible characters, tags removed.
  [[nodiscard]] std::u32string_view Text() const { return _text; }
  /// Consecutive characters grouped by style, in order, none empty; neighbours differ in style.
  [[nodiscard]] std::span<const TextRun> Runs() const { return _runs; }

 private:
  bool TryTag(std::string_view tag);
  bool OpenSize(std::string_view value);
  [[nodiscard]] TextStyle Current() const;
  void Append(char32_t codepoint);

  TextStyle _base;
  std::u32string _text;
  std::vector<TextRun> _runs;
  std::vector<float> _sizes;
  std::vector<Color> _colors;
  int _bold = 0;
  int _italic = 0;
};

/// The colour a markup name or hex value stands for ("red", "#ff000080", "#f00"), or nullopt.
[[nodiscard]] std::optional<Color> ParseMarkupColor(std::string_view value);

}  // namespace engine
