// A text label: UTF-8 text with rich-text markup on by default, laid out in its rectangle.
// Its glyph geometry is rebuilt only when the text, its settings, the rectangle, the pixel
// density or the font's atlas change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/text_generator.h"
#include "engine/ui/graphic.h"

namespace engine {

class Font;

/// Text on a canvas. Glyphs are rasterised at the canvas's pixel density (the scale factor on
/// the screen, the measured density for world-space canvases), so text stays crisp at any
/// scale. Graphic::Color tints the whole text; <color=…> markup colours parts of it.
class Label : public Graphic {
 public:
  Label();
  ~Label() override;

  [[nodiscard]] const std::string& Text() const { return _text; }
  void SetText(std::string_view text);
  /// In rectangle units; values at or below zero are refused (the size stays).
  [[nodiscard]] float FontSize() const { return _fontSize; }
  void SetFontSize(float size);
  [[nodiscard]] TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor alignment);
  /// nullptr: Font::Default().
  [[nodiscard]] const std::shared_ptr<engine::Font>& Font() const { return _font; }
  void SetFont(std::shared_ptr<engine::Font> font);
  /// <size=N>, <color=#rrggbb> and the other tags; on by default.
  [[nodiscard]] bool RichText() const { return _richText; }
  void SetRichText(bool richText);
  /// Wraps lines at the rectangle's width; on by default.
  [[nodiscard]] bool WordWrap() const { return _wordWrap; }
  void SetWordWrap(bool wrap);
  /// Each line is as tall as its largest size × this.
  [[nodiscard]] float LineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing);

  /// The width of the text on one line per explicit line break. The height is that of the
  /// text as drawn: wrapped at the rectangle's current width when WordWrap is on, so a
  /// layout group or size fitter that sets the width first gets the height of the wrapped
  /// lines. Measured at the canvas's pixel density, as the glyphs are drawn.
  [[nodiscard]] Vector2 PreferredSize() override;
  /// The atlas of the font the glyphs were made with.
  [[nodiscard]] std::shared_ptr<Texture2D> MainTexture() const override;

 protected:
  void OnPopulateMesh(UiMesh& out, const engine::Rect& rect, float pixelsPerUnit) override;
  [[nodiscard]] bool DependsOnPixelDensity() const override { return true; }
  [[nodiscard]] bool GeometryStale() const override;

 private:
  [[nodiscard]] TextSettings Settings(float pixelsPerUnit) const;
  /// The pixel density the glyphs are drawn at: the canvas's, or 1 off a canvas.
  [[nodiscard]] float DrawnPixelsPerUnit() const;
  void TextChanged();

  std::string _text;
  float _fontSize = 36.0f;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  std::shared_ptr<engine::Font> _font;
  bool _richText = true;
  bool _wordWrap = true;
  float _lineSpacing = 1.0f;

  // The unwrapped extent, and the wrapped height at the width and density it was measured
  // at; both are measured again after a change to the text or its settings.
  Vector2 _preferred{0.0f};
  float _preferredPixelsPerUnit = 0.0f;
  bool _preferredValid = false;
  float _wrappedHeight = 0.0f;
  float _wrappedWidth = 0.0f;
  float _wrappedPixelsPerUnit = 0.0f;
  bool _wrappedValid = false;
  // The font the geometry was made with and its atlas generation then.
  std::shared_ptr<engine::Font> _builtFont;
  std::uint64_t _builtAtlasGeneration = 0;
};

}  // namespace engine
