// Tests for engine/text/text_generator.h: where anchored text lands in its rect, line breaking,
// line heights, pixel snapping, colours, and glyph quads that sample their own atlas pixels.
#include "engine/text/text_generator.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/font.h"
#include "text_test_fonts.h"

namespace engine {
namespace {

// The rectangle spanned by every vertex of a mesh.
Rect InkBounds(const UiMesh& mesh) {
  float x0 = std::numeric_limits<float>::max();
  float y0 = x0;
  float x1 = -x0;
  float y1 = -x0;
  for (const UiVertex& v : mesh.vertices) {
    x0 = std::min(x0, v.position.x);
    y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x);
    y1 = std::max(y1, v.position.y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

std::size_t QuadCount(const UiMesh& mesh) { return mesh.vertices.size() / 4; }
const UiVertex& Corner(const UiMesh& mesh, std::size_t quad, std::size_t corner) {
  return mesh.vertices[quad * 4 + corner];  // bottom-left, bottom-right, top-right, top-left
}

class TextGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    font = test::WenQuanYi();
    ASSERT_NE(font, nullptr);
    settings.font = font;
    settings.fontSize = 30.0f;
  }

  Vector2 Preferred(std::string_view text, float maxWidth = 0.0f) {
    return generator.PreferredSize(text, settings, maxWidth);
  }
  UiMesh Draw(std::string_view text, const Rect& rect) {
    UiMesh mesh;
    generator.Populate(text, settings, rect, mesh);
    return mesh;
  }

  std::shared_ptr<Font> font;
  TextSettings settings;
  TextGenerator generator;
};

struct AnchorCase {
  TextAnchor anchor;
  float fx;  // share of the free width left of the text
  float fy;  // share of the free height above the text
};

class TextGeneratorAnchor : public TextGeneratorTest,
                            public testing::WithParamInterface<AnchorCase> {};

TEST_P(TextGeneratorAnchor, PutsTheTextBoxAtItsAnchor) {
  const Rect rect{100.0f, 200.0f, 400.0f, 300.0f};
  const std::string text = "Lv 12\n等级";
  const Vector2 box = Preferred(text);
  settings.alignment = TextAnchor::UpperLeft;
  const Rect reference = InkBounds(Draw(text, rect));
  settings.alignment = GetParam().anchor;
  const Rect ink = InkBounds(Draw(text, rect));

  // The ink moves with the box by the anchor's share of the free space (1 unit of pixel
  // snapping either way), and always stays inside the rect.
  EXPECT_NEAR(ink.x - reference.x, GetParam().fx * (rect.width - box.x), 1.0f);
  EXPECT_NEAR(reference.YMax() - ink.YMax(), GetParam().fy * (rect.height - box.y), 1.0f);
  EXPECT_GE(ink.XMin(), rect.XMin());
  EXPECT_LE(ink.XMax(), rect.XMax());
  EXPECT_GE(ink.YMin(), rect.YMin());
  EXPECT_LE(ink.YMax(), rect.YMax());
  // Left-aligned text starts at the rect's left edge (give or take the side bearing).
  if (GetParam().fx == 0.0f) {
    EXPECT_LT(ink.XMin() - rect.XMin(), 4.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, TextGeneratorAnchor,
    testing::Values(AnchorCase{TextAnchor::UpperLeft, 0.0f, 0.0f},
                    AnchorCase{TextAnchor::UpperCenter, 0.5f, 0.0f},
                    AnchorCase{TextAnchor::UpperRight, 1.0f, 0.0f},
                    AnchorCase{TextAnchor::MiddleLeft, 0.0f, 0.5f},
                    AnchorCase{TextAnchor::MiddleCenter, 0.5f, 0.5f},
                    AnchorCase{TextAnchor::MiddleRight, 1.0f, 0.5f},
                    AnchorCase{TextAnchor::LowerLeft, 0.0f, 1.0f},
                    AnchorCase{TextAnchor::LowerCenter, 0.5f, 1.0f},
                    AnchorCase{TextAnchor::LowerRight, 1.0f, 1.0f}));

TEST_F(TextGeneratorTest, CentredLinesAreCentredOneByOne) {
  settings.alignment = TextAnchor::UpperCenter;
  const Rect rect{0.0f, 0.0f, 400.0f, 200.0f};
  const UiMesh mesh = Draw("Lv 1234\n1", rect);
  ASSERT_EQ(QuadCount(mesh), 7u);
  // The last quad is the lone "1" of the second line: it sits in the middle.
  const float centre = (Corner(mesh, 6, 0).position.x + Corner(mesh, 6, 1).position.x) * 0.5f;
  EXPECT_NEAR(centre, rect.Center().x, 2.0f);
}

struct WrapCase {
  const char* name;
  std::string text;
  std::string fits;     // the wrap width is just enough for this text
  int lines;
  std::string widest;   // the widest line comes out as wide as this text
};

class TextGeneratorWrap : public TextGeneratorTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(TextGeneratorWrap, BreaksLinesWhereTheRulesAllow) {
  const WrapCase& c = GetParam();
  const float width = Preferred(c.fits).x + 0.5f;
  const float widest = Preferred(c.widest).x;
  const Vector2 size = Preferred(c.text, width);
  EXPECT_EQ(generator.LineCount(), c.lines);
  EXPECT_NEAR(size.x, widest, 1e-3f);
  EXPECT_NEAR(size.y, static_cast<float>(c.lines) * font->Metrics(30.0f).lineHeight, 1e-3f);

  // Drawing into a rect of that width gives the same lines, inside the rect.
  const Rect rect{0.0f, 0.0f, width, 400.0f};
  const Rect ink = InkBounds(Draw(c.text, rect));
  EXPECT_EQ(generator.LineCount(), c.lines);
  EXPECT_LE(ink.XMax(), rect.XMax() + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextGeneratorWrap,
    testing::Values(
        WrapCase{"FitsOnOneLine", "Lv 12", "Lv 12", 1, "Lv 12"},
        // The break goes after the last space that fits; the space does not count.
        WrapCase{"AtTheLastSpace", "Lv 12 Lv 34", "Lv 12 L", 2, "Lv 12"},
        WrapCase{"AfterSpacesThatHangOver", "Lv 12     34", "Lv 12", 2, "Lv 12"},
        WrapCase{"BetweenIdeographs", "等级等级等级", "等级", 3, "等级"},
        WrapCase{"LatinThenIdeographs", "Lv等级", "Lv等", 2, "Lv等"},
        // A full stop never starts a line: it takes the ideograph before it along.
        WrapCase{"NotBeforeClosingPunctuation", "等级。等", "等级", 3, "级。"},
        WrapCase{"ExplicitBreaks", "Lv\n12", "Lv 12 Lv 12", 2, "12"},
        WrapCase{"EmptyLines", "a\n\nb", "Lv 12 Lv 12", 3, "b"},
        WrapCase{"TrailingBreak", "Lv\n", "Lv 12 Lv 12", 2, "Lv"},
        WrapCase{"WindowsBreak", "Lv\r\n12", "Lv 12 Lv 12", 2, "12"}),
    [](const testing::TestParamInfo<WrapCase>& c) { return std::string(c.param.name); });

TEST_F(TextGeneratorTest, WordsLongerThanALineAreBrokenInside) {
  const float width = Preferred("Lev").x + 0.5f;
  const Vector2 size = Preferred("Levelling", width);
  EXPECT_GE(generator.LineCount(), 3);
  EXPECT_LE(size.x, width);

  settings.wrap = false;
  EXPECT_NEAR(Preferred("Levelling", width).x, Preferred("Levelling").x, 1e-3f);
  EXPECT_EQ(generator.LineCount(), 1);
}

struct HeightCase {
  const char* name;
  std::string text;
  std::vector<float> lineSizes;
  float lineSpacing = 1.0f;
};

class TextGeneratorHeight : public TextGeneratorTest,
                            public testing::WithParamInterface<HeightCase> {};

TEST_P(TextGeneratorHeight, EachLineIsAsTallAsItsLargestSize) {
  const HeightCase& c = GetParam();
  settings.lineSpacing = c.lineSpacing;
  float expected = 0.0f;
  for (const float size : c.lineSizes) expected += font->Metrics(size).lineHeight * c.lineSpacing;
  EXPECT_NEAR(Preferred(c.text).y, expected, 1e-3f);
  EXPECT_EQ(generator.LineCount(), static_cast<int>(c.lineSizes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextGeneratorHeight,
    testing::Values(
        HeightCase{"Plain", "12 等级", {30.0f}},
        HeightCase{"LevelLabel", "<size=70>12</size> 等级", {70.0f}},
        HeightCase{"SmallerTagDoesNotShrink", "a<size=10>b</size>", {30.0f}},
        HeightCase{"PerLine", "a\n<size=70>b</size>\nc", {30.0f, 70.0f, 30.0f}},
        // A line break belongs to the line it ends.
        HeightCase{"BreakInsideTheTag", "<size=70>a\n</size>b", {70.0f, 30.0f}},
        HeightCase{"EmptyLineKeepsTheSizeOfItsBreak", "<size=50>a\n\n</size>", {50.0f, 50.0f, 50.0f}},
        HeightCase{"Spacing", "a\nb", {30.0f, 30.0f}, 1.5f}),
    [](const testing::TestParamInfo<HeightCase>& c) { return std::string(c.param.name); });

TEST_F(TextGeneratorTest, BaselinesOfMixedSizesLineUp) {
  const UiMesh mesh = Draw("<size=70>12</size> 等级", Rect{0.0f, 0.0f, 600.0f, 200.0f});
  ASSERT_EQ(QuadCount(mesh), 4u);
  // The big digits and the small ideographs stand on one baseline, one ascender of the tall
  // line below the top.
  const float baseline = 200.0f - font->Metrics(70.0f).ascender;
  for (std::size_t q = 0; q < 4; ++q) {
    EXPECT_NEAR(Corner(mesh, q, 0).position.y, baseline, q < 2 ? 2.0f : 5.0f) << q;
  }
  EXPECT_GT(Corner(mesh, 0, 3).position.y - Corner(mesh, 0, 0).position.y,
            Corner(mesh, 2, 3).position.y - Corner(mesh, 2, 0).position.y);
}

TEST_F(TextGeneratorTest, LevelLabelAdvancesMonotonically) {
  const UiMesh mesh = Draw("Lv 12", Rect{0.0f, 0.0f, 400.0f, 100.0f});
  ASSERT_EQ(QuadCount(mesh), 4u);  // the space has no quad
  for (std::size_t q = 1; q < 4; ++q) {
    EXPECT_GT(Corner(mesh, q, 0).position.x, Corner(mesh, q - 1, 0).position.x) << q;
    EXPECT_GE(Corner(mesh, q, 0).position.x, Corner(mesh, q - 1, 1).position.x - 1.0f) << q;
  }
  float previous = 0.0f;
  for (const char* prefix : {"L", "Lv", "Lv ", "Lv 1", "Lv 12"}) {
    const float width = Preferred(prefix).x;
    EXPECT_GT(width, previous) << prefix;
    previous = width;
  }
}

TEST_F(TextGeneratorTest, KerningPullsPairsTogether) {
  settings.font = test::DejaVuSans();
  if (!settings.font) GTEST_SKIP() << "DejaVu Sans is not installed";
  EXPECT_LT(Preferred("AV").x, Preferred("A").x + Preferred("V").x - 1.0f);
  EXPECT_NEAR(Preferred("AV").x,
              Preferred("A").x + Preferred("V").x + settings.font->Kerning(U'A', U'V', 30.0f),
              1e-3f);
}

TEST_F(TextGeneratorTest, QuadsSampleTheirGlyphsFromTheFontAtlas) {
  UiMesh mesh;
  mesh.SetState(nullptr);
  mesh.AddRect(Rect{0.0f, 0.0f, 10.0f, 10.0f}, Color32{});
  generator.Populate("等级 Lv 12 레벨", settings, Rect{0.0f, 0.0f, 600.0f, 100.0f}, mesh, 0.5f);

  // The existing content stays first; the glyphs follow in one alpha-only atlas command.
  ASSERT_EQ(mesh.commands.size(), 2u);
  EXPECT_EQ(mesh.commands[0].texture, nullptr);
  const UiDrawCommand& glyphs = mesh.commands[1];
  EXPECT_EQ(glyphs.texture, font->AtlasTexture().get());
  EXPECT_TRUE(glyphs.alphaOnly);
  EXPECT_EQ(glyphs.indexCount, 6u * 8u);  // no quads for the spaces
  EXPECT_FALSE(font->Atlas().Dirty());  // applied for upload

  const Texture2D& atlas = *font->AtlasTexture();
  for (std::size_t q = 1; q < QuadCount(mesh); ++q) {
    const Vector2 uv0 = Corner(mesh, q, 0).uv;
    const Vector2 uv1 = Corner(mesh, q, 2).uv;
    EXPECT_GT(test::CoveredPixels(atlas, test::PixelsOf(atlas, uv0.x, uv0.y, uv1.x, uv1.y)), 10)
        << q;
    EXPECT_EQ(Corner(mesh, q, 0).position.z, 0.5f);
  }
}

TEST_F(TextGeneratorTest, UvsStayValidWhenTheAtlasIsEmptiedMidText) {
  font->SetAtlasSize(64, 128);
  // Nearly fill the atlas, so that the next text empties it part way through.
  for (const char32_t c : std::u32string_view(U"甲乙丙丁戊己庚辛壬癸子丑")) (void)font->GetGlyph(c, 30);
  const std::uint64_t generation = font->AtlasGeneration();
  const UiMesh mesh = Draw("等级레벨寅卯辰", Rect{0.0f, 0.0f, 600.0f, 100.0f});
  EXPECT_GT(font->AtlasGeneration(), generation);

  const Texture2D& atlas = *font->AtlasTexture();
  ASSERT_EQ(QuadCount(mesh), 7u);
  for (std::size_t q = 0; q < QuadCount(mesh); ++q) {
    const Vector2 uv0 = Corner(mesh, q, 0).uv;
    const Vector2 uv1 = Corner(mesh, q, 2).uv;
    EXPECT_GT(test::CoveredPixels(atlas, test::PixelsOf(atlas, uv0.x, uv0.y, uv1.x, uv1.y)), 10)
        << q;
  }
  font->SetAtlasSize(GlyphAtlas::DEFAULT_INITIAL_SIZE, GlyphAtlas::DEFAULT_MAX_SIZE);
}

TEST_F(TextGeneratorTest, ColourIsTheLabelColourTimesTheMarkupColour) {
  settings.color = Color{1.0f, 0.5f, 1.0f, 1.0f};
  const UiMesh mesh = Draw("<color=#ff000080>a</color>b", Rect{0.0f, 0.0f, 200.0f, 100.0f});
  ASSERT_EQ(QuadCount(mesh), 2u);
  EXPECT_EQ(Corner(mesh, 0, 0).color, (Color32{255, 0, 0, 128}));
  EXPECT_EQ(Corner(mesh, 1, 2).color, (Color32{255, 128, 255, 255}));
}

TEST_F(TextGeneratorTest, BoldWidensAndItalicSlants) {
  EXPECT_GT(Preferred("<b>等</b>").x, Preferred("等").x);
  const UiMesh mesh = Draw("<i>L</i>L", Rect{0.0f, 0.0f, 200.0f, 100.0f});
  ASSERT_EQ(QuadCount(mesh), 2u);
  EXPECT_GT(Corner(mesh, 0, 3).position.x, Corner(mesh, 0, 0).position.x + 1.0f);
  EXPECT_EQ(Corner(mesh, 1, 3).position.x, Corner(mesh, 1, 0).position.x);
}

TEST_F(TextGeneratorTest, LayoutInUnitsDoesNotDependOnTheRasterSize) {
  // A label measured at one pixel density (as layout does) and drawn at another (a scaled
  // canvas, a world-space panel) must keep its lines: bold text included.
  settings.fontSize = 40.0f;
  for (const char* text : {"<b>Level 12 Remain swipes</b>", "Lv 12 <b>等级 12 等级 13</b>"}) {
    settings.pixelsPerUnit = 1.0f;
    const float width = Preferred(text).x;
    for (const float pixelsPerUnit : {0.3f, 0.75f, 1.7f, 2.5f}) {
      settings.pixelsPerUnit = pixelsPerUnit;
      EXPECT_NEAR(Preferred(text).x, width, 1e-3f) << text << " at " << pixelsPerUnit;
      (void)Preferred(text, width);
      EXPECT_EQ(generator.LineCount(), 1) << text << " at " << pixelsPerUnit;
    }
  }
}

struct SnapCase {
  float pixelsPerUnit;
  float fontSize;
};

class TextGeneratorSnap : public TextGeneratorTest, public testing::WithParamInterface<SnapCase> {};

TEST_P(TextGeneratorSnap, PutsGlyphCornersOnTheDevicePixelGrid) {
  const SnapCase& c = GetParam();
  settings.fontSize = 30.0f;
  settings.pixelsPerUnit = 1.0f;
  const Vector2 reference = Preferred("Lv 12 等级");
  settings.fontSize = c.fontSize;
  settings.pixelsPerUnit = c.pixelsPerUnit;

  // The same 30-pixel text at any scale: the size in units shrinks by pixels per unit.
  const Vector2 size = Preferred("Lv 12 等级");
  EXPECT_NEAR(size.x * c.pixelsPerUnit, reference.x, 1e-2f);
  EXPECT_NEAR(size.y * c.pixelsPerUnit, reference.y, 1e-2f);

  const float unit = 1.0f / c.pixelsPerUnit;
  const UiMesh mesh = Draw("Lv 12 等级", Rect{10.3f * unit, 5.7f * unit, 400.0f * unit, 80.0f * unit});
  ASSERT_EQ(QuadCount(mesh), 6u);
  for (const UiVertex& v : mesh.vertices) {
    const float px = v.position.x * c.pixelsPerUnit;
    const float py = v.position.y * c.pixelsPerUnit;
    EXPECT_NEAR(px, std::round(px), 2e-3f);
    EXPECT_NEAR(py, std::round(py), 2e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextGeneratorSnap,
                         testing::Values(SnapCase{1.0f, 30.0f}, SnapCase{2.0f, 15.0f},
                                         SnapCase{100.0f, 0.3f}));

TEST_F(TextGeneratorTest, NothingToDrawGivesNothing) {
  for (const char* text : {"", "<b></b>", "\n"}) {
    UiMesh mesh = Draw(text, Rect{0.0f, 0.0f, 100.0f, 100.0f});
    EXPECT_TRUE(mesh.Empty()) << text;
    EXPECT_TRUE(mesh.commands.empty()) << text;
  }
  EXPECT_EQ(Preferred(""), Vector2(0.0f, 0.0f));
  EXPECT_EQ(generator.LineCount(), 0);

  settings.fontSize = 0.0f;
  EXPECT_TRUE(Draw("Lv 12", Rect{0.0f, 0.0f, 100.0f, 100.0f}).Empty());
  EXPECT_EQ(Preferred("Lv 12"), Vector2(0.0f, 0.0f));
}

TEST_F(TextGeneratorTest, WithoutAFontItUsesTheDefault) {
  settings.font = nullptr;
  const UiMesh mesh = Draw("等级", Rect{0.0f, 0.0f, 100.0f, 100.0f});
  ASSERT_EQ(QuadCount(mesh), 2u);
  EXPECT_EQ(mesh.commands[0].texture, Font::Default()->AtlasTexture().get());
}

}  // namespace
}  // namespace engine
