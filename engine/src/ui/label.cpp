// Label: text settings, cached preferred size (wrapped at the current width) and glyph
// geometry.
#include "engine/ui/label.h"

#include <cmath>
#include <utility>

#include "engine/log.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

/// Wide enough that no line wraps when measuring the unwrapped extent.
constexpr float UNBOUNDED_WIDTH = 1.0e7f;

}  // namespace

Label::Label() = default;
Label::~Label() = default;

void Label::TextChanged() {
  _preferredValid = false;
  _wrappedValid = false;
  SetVerticesDirty();
}

void Label::SetText(std::string_view text) {
  if (text == _text) return;
  _text.assign(text);
  TextChanged();
}

void Label::SetFontSize(float size) {
  if (!(size > 0.0f) || !std::isfinite(size)) {
    Debug::LogErrorFormat("[Label] font size must be positive, got {}", size);
    return;
  }
  if (size == _fontSize) return;
  _fontSize = size;
  TextChanged();
}

void Label::SetAlignment(TextAnchor alignment) {
  if (alignment == _alignment) return;
  _alignment = alignment;
  SetVerticesDirty();
}

void Label::SetFont(std::shared_ptr<engine::Font> font) {
  if (font == _font) return;
  _font = std::move(font);
  TextChanged();
}

void Label::SetRichText(bool richText) {
  if (richText == _richText) return;
  _richText = richText;
  TextChanged();
}

void Label::SetWordWrap(bool wrap) {
  if (wrap == _wordWrap) return;
  _wordWrap = wrap;
  SetVerticesDirty();
}

void Label::SetLineSpacing(float spacing) {
  if (spacing == _lineSpacing || !std::isfinite(spacing)) return;
  _lineSpacing = spacing;
  TextChanged();
}

TextSettings Label::Settings(float pixelsPerUnit) const {
  TextSettings settings;
  settings.font = _font;
  settings.fontSize = _fontSize;
  settings.color = engine::Color::WHITE;  // the canvas applies Color()
  settings.alignment = _alignment;
  settings.richText = _richText;
  settings.wrap = _wordWrap;
  settings.lineSpacing = _lineSpacing;
  settings.pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
  return settings;
}

float Label::DrawnPixelsPerUnit() const {
  const Canvas* canvas = GetCanvas();
  const float density = canvas != nullptr ? canvas->PixelsPerUnit() : 1.0f;
  return density > 0.0f && std::isfinite(density) ? density : 1.0f;
}

Vector2 Label::PreferredSize() {
  // Glyph advances follow the raster size, so the text is measured at the density it is
  // drawn at: a label sized to its measure then lays out into the same lines.
  const float pixelsPerUnit = DrawnPixelsPerUnit();
  TextGenerator& generator = UiSystem::Of(GetWorld()).SharedTextGenerator();
  if (!_preferredValid || pixelsPerUnit != _preferredPixelsPerUnit) {
    TextSettings settings = Settings(pixelsPerUnit);
    settings.wrap = false;
    _preferred = generator.PreferredSize(_text, settings, UNBOUNDED_WIDTH);
    _preferredPixelsPerUnit = pixelsPerUnit;
    _preferredValid = true;
  }
  if (!_wordWrap) return _preferred;

  const RectTransform* rect = GetRectTransform();
  const float width = rect != nullptr ? rect->Rect().width : 0.0f;
  // Text that fits its width on one line per explicit break does not wrap.
  if (!(width > 0.0f) || !std::isfinite(width) || width >= _preferred.x) return _preferred;
  if (!_wrappedValid || width != _wrappedWidth || pixelsPerUnit != _wrappedPixelsPerUnit) {
    // The same width the glyphs are laid out in when drawn.
    _wrappedHeight = generator.PreferredSize(_text, Settings(pixelsPerUnit), width).y;
    _wrappedWidth = width;
    _wrappedPixelsPerUnit = pixelsPerUnit;
    _wrappedValid = true;
  }
  return Vector2(_preferred.x, _wrappedHeight);
}

void Label::OnPopulateMesh(UiMesh& out, const engine::Rect& rect, float pixelsPerUnit) {
  _builtFont = _font != nullptr ? _font : Font::Default();
  if (_builtFont == nullptr || _text.empty()) {
    _builtAtlasGeneration = 0;
    return;
  }
  UiSystem& ui = UiSystem::Of(GetWorld());
  TextSettings settings = Settings(pixelsPerUnit);
  settings.font = _builtFont;
  ui.SharedTextGenerator().Populate(_text, settings, rect, out);
  _builtFont->ApplyAtlas();
  _builtAtlasGeneration = _builtFont->AtlasGeneration();
  ui.NoteFontUsed(*_builtFont, _builtAtlasGeneration);
}

std::shared_ptr<Texture2D> Label::MainTexture() const {
  return _builtFont != nullptr ? _builtFont->AtlasTexture() : nullptr;
}

bool Label::GeometryStale() const {
  return _builtFont != nullptr && _builtFont->AtlasGeneration() != _builtAtlasGeneration;
}

}  // namespace engine
