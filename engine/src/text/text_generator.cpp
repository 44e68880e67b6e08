// Text layout: markup to styled characters, glyphs from the font, greedy line breaking at
// spaces and between CJK characters, per-line heights, anchoring in the rect and glyph quads.
#include "engine/text/text_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/rich_text.h"

namespace engine {
namespace {

constexpr std::size_t RESERVED_LAYOUT_CHARACTERS = 256;
constexpr std::size_t RESERVED_LINES = 16;
// Horizontal shift of an italic glyph per unit of height above the baseline.
constexpr float ITALIC_SLANT = 0.2f;
constexpr int TAB_SPACES = 4;
// Layout tolerance, so that text measured by PreferredSize fits the same width again.
constexpr float WIDTH_EPSILON = 1e-3f;
// Atlas rebuilds tolerated while fetching the glyphs of one text.
constexpr int GLYPH_PASSES = 3;

bool IsNewline(char32_t c) { return c == U'\n' || c == U'\r'; }
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Characters that may be broken between, without a space: ideographs, kana and the other
// characters of the CJK blocks. Hangul is left out: Korean wraps at spaces.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x303F) ||  // radicals, ideographic description, CJK symbols
         (c >= 0x3040 && c <= 0x30FF) ||  // hiragana, katakana
         (c >= 0x3100 && c <= 0x312F) ||  // bopomofo
         (c >= 0x31A0 && c <= 0x4DBF) ||  // bopomofo ext., katakana ext., enclosed, ext. A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
         (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographic planes
}

// Closing punctuation and small kana never start a line; opening brackets never end one.
bool NoBreakBefore(char32_t c) {
  switch (c) {
    case U'!': case U')': case U',': case U'.': case U':': case U';': case U'?': case U']':
    case U'}': case U'%': case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D:
    case 0x300F: case 0x3011: case 0x3015: case 0x3017: case 0x3019: case 0x301B: case 0x30FC:
    case 0x30FB: case 0x2026: case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A:
    case 0xFF1B: case 0xFF1F: case 0xFF3D: case 0xFF5D:
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083:
    case 0x3085: case 0x3087: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9:
    case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7:
      return true;
    default:
      return false;
  }
}

bool NoBreakAfter(char32_t c) {
  switch (c) {
    case U'(': case U'[': case U'{': case 0x3008: case 0x300A: case 0x300C: case 0x300E:
    case 0x3010: case 0x3014: case 0x3016: case 0x3018: case 0x301A: case 0xFF08: case 0xFF3B:
    case 0xFF5B:
      return true;
    default:
      return false;
  }
}

bool CanBreakBetween(char32_t before, char32_t after) {
  return (IsCjk(before) || IsCjk(after)) && !NoBreakBefore(after) && !NoBreakAfter(before);
}

float Snap(float value, float pixelsPerUnit) {
  return pixelsPerUnit > 0.0f ? std::round(value * pixelsPerUnit) / pixelsPerUnit : value;
}

Color Multiply(Color a, Color b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

struct TextGenerator::Scratch {
  struct Char {
    char32_t codepoint;
    std::uint32_t run;
    Glyph glyph;
    float advance;  // in rect units
    float kerning;  // to the previous character, in rect units
    float x;        // pen position in its line
  };
  struct Line {
    std::size_t first;
    std::size_t end;
    float width;
    float height;
    float baseline;  // below the line's top
  };

  Scratch() {
    chars.reserve(RESERVED_LAYOUT_CHARACTERS);
    lines.reserve(RESERVED_LINES);
  }

  // Lays out `text`, wrapping at `maxWidth` (none when not positive or not finite). Returns the
  // font, or nullptr when there is nothing to draw with.
  Font* Layout(std::string_view text, const TextSettings& settings, float maxWidth);
  void FetchGlyphs(Font& font, float pixelsPerUnit);
  void BreakLines(float limit);
  void MeasureLines(const Font& font, const TextSettings& settings);

  RichText rich;
  std::vector<Char> chars;
  std::vector<Line> lines;
  std::shared_ptr<Font> defaultFont;  // keeps Font::Default() alive for one call
};

Font* TextGenerator::Scratch::Layout(std::string_view text, const TextSettings& settings,
                                     float maxWidth) {
  chars.clear();
  lines.clear();
  if (!(settings.fontSize > 0.0f) || !std::isfinite(settings.fontSize)) return nullptr;
  Font* font = settings.font.get();
  if (font == nullptr) {
    defaultFont = Font::Default();
    font = defaultFont.get();
  }
  if (font == nullptr) return nullptr;

  rich.Parse(text, TextStyle{settings.fontSize, Color::WHITE, false, false}, settings.richText);
  if (rich.Text().empty()) return font;

  const float pixelsPerUnit = settings.pixelsPerUnit > 0.0f && std::isfinite(settings.pixelsPerUnit)
                                  ? settings.pixelsPerUnit
                                  : 0.0f;
  FetchGlyphs(*font, pixelsPerUnit);
  const bool limited = settings.wrap && maxWidth > 0.0f && std::isfinite(maxWidth);
  BreakLines(limited ? maxWidth : std::numeric_limits<float>::infinity());
  MeasureLines(*font, settings);
  return font;
}

void TextGenerator::Scratch::FetchGlyphs(Font& font, float pixelsPerUnit) {
  const std::u32string_view text = rich.Text();
  const std::span<const TextRun> runs = rich.Runs();
  chars.resize(text.size());
  // Packing a glyph may grow or empty the atlas and move the glyphs fetched before it; the
  // texture coordinates of one text must all come from the same atlas state.
  for (int pass = 0; pass < GLYPH_PASSES; ++pass) {
    const std::uint64_t generation = font.AtlasGeneration();
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const TextStyle& style = runs[r].style;
      const int pixelSize = Font::RasterSize(pixelsPerUnit > 0.0f ? style.size * pixelsPerUnit
                                                                  : style.size);
      for (std::size_t i = runs[r].first; i < runs[r].first + runs[r].count; ++i) {
        Char& c = chars[i];
        c.codepoint = text[i];
        c.run = static_cast<std::uint32_t>(r);
        c.glyph = Glyph{};
        c.advance = 0.0f;
        c.kerning = 0.0f;
        c.x = 0.0f;
        if (IsControl(c.codepoint) && c.codepoint != U'\t') continue;
        const bool tab = c.codepoint == U'\t';
        c.glyph = font.GetGlyph(tab ? U' ' : c.codepoint, pixelSize, style.bold);
        c.advance = c.glyph.advance * style.size / static_cast<float>(c.glyph.pixelSize) *
                    (tab ? static_cast<float>(TAB_SPACES) : 1.0f);
        if (i > runs[r].first && !IsControl(text[i - 1])) {
          c.kerning = font.Kerning(text[i - 1], c.codepoint, style.size);
        }
      }
    }
    if (font.AtlasGeneration() == generation) break;
  }
}

void TextGenerator::Scratch::BreakLines(float limit) {
  const std::size_t count = chars.size();
  constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
  std::size_t start = 0;
  for (;;) {
    float x = 0.0f;
    std::size_t breakAt = NONE;
    std::size_t end = count;
    std::size_t next = count;
    bool hardBreak = false;
    for (std::size_t i = start; i < count; ++i) {
      const char32_t c = chars[i].codepoint;
      if (IsNewline(c)) {
        hardBreak = true;
        end = i;
        next = i + 1;
        if (c == U'\r' && next < count && chars[next].codepoint == U'\n') ++next;
        break;
      }
      const float advance = (i > start ? chars[i].kerning : 0.0f) + chars[i].advance;
      if (IsSpace(c)) {
        // Spaces may hang past the edge; the line breaks after them.
        x += advance;
        breakAt = i + 1;
        continue;
      }
      if (i > start && CanBreakBetween(chars[i - 1].codepoint, c)) breakAt = i;
      if (i > start && x + advance > limit + WIDTH_EPSILON) {
        // Break at the last opportunity, or inside a word too long for a line of its own.
        end = breakAt != NONE && breakAt > start ? breakAt : i;
        next = end;
        break;
      }
      x += advance;
    }
    lines.push_back(Line{start, end, 0.0f, 0.0f, 0.0f});
    if (!hardBreak && end == count) break;
    start = next;
    // A text that ends in a line break has an empty last line; Line.first == count marks it.
  }
}

void TextGenerator::Scratch::MeasureLines(const Font& font, const TextSettings& settings) {
  const std::span<const TextRun> runs = rich.Runs();
  const float lineSpacing = std::max(0.0f, settings.lineSpacing);
  for (Line& line : lines) {
    const bool wrapped = line.end < chars.size() && !IsNewline(chars[line.end].codepoint);
    float pen = 0.0f;
    float content = 0.0f;
    float size = 0.0f;
    for (std::size_t i = line.first; i < line.end; ++i) {
      Char& c = chars[i];
      if (i > line.first) pen += c.kerning;
      c.x = pen;
      pen += c.advance;
      if (!IsSpace(c.codepoint)) content = pen;
      size = std::max(size, runs[c.run].style.size);
    }
    // The line break belongs to the line it ends; an empty last line takes the size of the
    // break before it.
    if (line.end < chars.size()) {
      size = std::max(size, runs[chars[line.end].run].style.size);
    } else if (line.first == line.end && line.first > 0) {
      size = std::max(size, runs[chars[line.first - 1].run].style.size);
    }
    if (size <= 0.0f) size = settings.fontSize;
    const FontMetrics metrics = font.Metrics(size);
    line.width = wrapped ? content : pen;
    line.height = metrics.lineHeight * lineSpacing;
    // Glyph extent centred in the line box: with a spacing of 1 the baseline sits one
    // ascender below the top.
    line.baseline =
        (line.height - (metrics.ascender - metrics.descender)) * 0.5f + metrics.ascender;
  }
}

TextGenerator::TextGenerator() : _scratch(std::make_unique<Scratch>()) {}
TextGenerator::~TextGenerator() = default;

int TextGenerator::LineCount() const { return static_cast<int>(_scratch->lines.size()); }

Vector2 TextGenerator::PreferredSize(std::string_view text, const TextSettings& settings,
                                     float maxWidth) {
  Scratch& s = *_scratch;
  Font* font = s.Layout(text, settings, maxWidth);
  Vector2 size{0.0f, 0.0f};
  for (const Scratch::Line& line : s.lines) {
    size.x = std::max(size.x, line.width);
    size.y += line.height;
  }
  if (font != nullptr) font->ApplyAtlas();
  s.defaultFont.reset();
  return size;
}

void TextGenerator::Populate(std::string_view text, const TextSettings& settings,
                             const Rect& rect, UiMesh& out, float z) {
  Scratch& s = *_scratch;
  Font* font = s.Layout(text, settings, rect.width);
  if (font == nullptr || s.lines.empty()) {
    s.defaultFont.reset();
    return;
  }
  const std::span<const TextRun> runs = s.rich.Runs();
  const float pixelsPerUnit = settings.pixelsPerUnit > 0.0f && std::isfinite(settings.pixelsPerUnit)
                                  ? settings.pixelsPerUnit
                                  : 0.0f;

  float totalHeight = 0.0f;
  for (const Scratch::Line& line : s.lines) totalHeight += line.height;
  float top = rect.YMax();
  switch (settings.alignment) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      top = rect.y + (rect.height + totalHeight) * 0.5f;
      break;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      top = rect.y + totalHeight;
      break;
    default:
      break;
  }

  bool stateSet = false;
  for (const Scratch::Line& line : s.lines) {
    float left = rect.x;
    switch (settings.alignment) {
      case TextAnchor::UpperCenter:
      case TextAnchor::MiddleCenter:
      case TextAnchor::LowerCenter:
        left = rect.x + (rect.width - line.width) * 0.5f;
        break;
      case TextAnchor::UpperRight:
      case TextAnchor::MiddleRight:
      case TextAnchor::LowerRight:
        left = rect.XMax() - line.width;
        break;
      default:
        break;
    }
    const float baseline = Snap(top - line.baseline, pixelsPerUnit);
    top -= line.height;

    for (std::size_t i = line.first; i < line.end; ++i) {
      const Scratch::Char& c = s.chars[i];
      const Glyph& glyph = c.glyph;
      if (glyph.width <= 0 || glyph.height <= 0) continue;
      const TextStyle& style = runs[c.run].style;
      const float scale = style.size / static_cast<float>(glyph.pixelSize);
      const float x0 = Snap(left + c.x, pixelsPerUnit) + static_cast<float>(glyph.left) * scale;
      const float y1 = baseline + static_cast<float>(glyph.top) * scale;
      const float x1 = x0 + static_cast<float>(glyph.width) * scale;
      const float y0 = y1 - static_cast<float>(glyph.height) * scale;
      const float slant = style.italic ? ITALIC_SLANT : 0.0f;
      const float shiftTop = (y1 - baseline) * slant;
      const float shiftBottom = (y0 - baseline) * slant;
      const Color32 color = ToColor32(Multiply(settings.color, style.color));
      if (!stateSet) {
        out.SetState(font->AtlasTexture().get(), true);
        stateSet = true;
      }
      const Rect& uv = glyph.uv;
      out.AddQuad({{x0 + shiftBottom, y0, z}, {uv.XMin(), uv.YMin()}, color},
                  {{x1 + shiftBottom, y0, z}, {uv.XMax(), uv.YMin()}, color},
                  {{x1 + shiftTop, y1, z}, {uv.XMax(), uv.YMax()}, color},
                  {{x0 + shiftTop, y1, z}, {uv.XMin(), uv.YMax()}, color});
    }
  }
  font->ApplyAtlas();
  s.defaultFont.reset();
}

}  // namespace engine
