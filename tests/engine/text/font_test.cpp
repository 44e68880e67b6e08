// Tests for engine/text/font.h: loading by file, family and default, the errors for bad
// files, fallback faces for missing characters, and rasterising glyphs into the atlas.
#include "engine/text/font.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "text_test_fonts.h"

namespace engine {
namespace {

using test::CoveredPixels;
using test::LogCapture;

// Clears the default-font setting and TESSELLON_FONT_FILE for one test, and restores both.
class DefaultFontScope {
 public:
  DefaultFontScope() {
    // The value is copied before unsetenv, because the pointer from getenv may not outlive a
    // change to the environment.
    if (const char* value = std::getenv("TESSELLON_FONT_FILE")) _saved = value;
    unsetenv("TESSELLON_FONT_FILE");
    Font::SetDefaultFontFile({});
  }
  ~DefaultFontScope() {
    // The optional tells a variable that was unset from one set to an empty string: the first is
    // removed again, the second comes back empty.
    if (_saved) {
      setenv("TESSELLON_FONT_FILE", _saved->c_str(), 1);
    } else {
      unsetenv("TESSELLON_FONT_FILE");
    }
    Font::SetDefaultFontFile({});
  }
  // A copy would restore the environment a second time when it is destroyed, perhaps in the middle
  // of a test.
  DefaultFontScope(const DefaultFontScope&) = delete;
  DefaultFontScope& operator=(const DefaultFontScope&) = delete;

 private:
  std::optional<std::string> _saved;
};

TEST(FontFile, BadFilesGiveOneErrorAndNull) {
  const std::shared_ptr<Font> wqy = test::WenQuanYi();
  ASSERT_NE(wqy, nullptr);
  test::TempDir dir;
  test::WriteFileText(dir / "garbage.ttf", std::string(4096, 'x'));
  test::WriteFileText(dir / "empty.ttf", "");
  struct Case {
    std::filesystem::path path;
    int index;
    const char* reason;
  };
  // The index cases use a good file, so only the index can be at fault. With 2 faces the valid
  // indices are 0 and 1; a negative index has a message of its own.
  const std::vector<Case> cases{
      {dir / "missing.ttf", 0, "no such file"},
      {dir.Path(), 0, "not a regular file"},
      {dir / "garbage.ttf", 0, "not a font"},
      {dir / "empty.ttf", 0, "not a font"},
      {wqy->File(), 7, "face index 7 is out of range (the file holds 2 faces)"},
      {wqy->File(), -1, "face index -1 is negative"},
  };
  for (const Case& c : cases) {
    // Each case has its own capture. One entry in total and one matching error together mean that
    // nothing else was logged.
    LogCapture log;
    EXPECT_EQ(Font::FromFile(c.path, c.index), nullptr) << c.path;
    EXPECT_EQ(log.Entries().size(), 1u) << c.path;
    EXPECT_EQ(log.Count(LogType::Error,
                        "[Font] cannot load font file " + c.path.string() + ": " + c.reason),
              1)
        << c.path << ": " << (log.Entries().empty() ? "" : log.Entries()[0].condition);
  }
}

// Comparing shared pointers compares identity: loading the same file and face again must return
// the same object, while face 1 of that file is a separate font.
TEST(FontFile, OneFontPerFileAndFace) {
  const std::shared_ptr<Font> wqy = test::WenQuanYi();
  ASSERT_NE(wqy, nullptr);
  EXPECT_EQ(Font::FromFile(wqy->File()), wqy);
  const std::shared_ptr<Font> mono = Font::FromFile(wqy->File(), 1);
  ASSERT_NE(mono, nullptr);
  EXPECT_NE(mono, wqy);
  EXPECT_EQ(mono->FamilyName(), "WenQuanYi Micro Hei Mono");
}

TEST(FontDefault, FindsTheWenQuanYiFont) {
  DefaultFontScope scope;
  LogCapture log;
  const std::shared_ptr<Font> font = Font::Default();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FamilyName(), "WenQuanYi Micro Hei");
  EXPECT_EQ(font->File().filename(), "wqy-microhei.ttc");
  EXPECT_EQ(font->FaceIndex(), 0);
  // Latin letters, a digit, Chinese and Korean: the default font has to cover them all itself, as
  // HasCharacter is asked of this one face.
  for (const char32_t c : {U'L', U'v', U'1', U'等', U'级', U'레'}) {
    EXPECT_TRUE(font->HasCharacter(c)) << static_cast<std::uint32_t>(c);
  }
  EXPECT_EQ(Font::Default(), font);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(FontDefault, TheSetFileComesFirstAndABrokenOneIsReported) {
  DefaultFontScope scope;
  const std::shared_ptr<Font> dejavu = test::DejaVuSans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";

  Font::SetDefaultFontFile(dejavu->File());
  EXPECT_EQ(Font::Default(), dejavu);

  // The setting is emptied first, so that only the environment variable can lead to DejaVu in the
  // next check.
  Font::SetDefaultFontFile({});
  setenv("TESSELLON_FONT_FILE", dejavu->File().c_str(), 1);
  EXPECT_EQ(Font::Default(), dejavu);

  // A set file that cannot be loaded is reported once; the search goes on to the families.
  Font::SetDefaultFontFile("/no/such/font.ttf");
  LogCapture log;
  // TESSELLON_FONT_FILE still names DejaVu here, yet WenQuanYi is expected: once a file has been
  // set, its failure leads to the families and not to the variable.
  const std::shared_ptr<Font> font = Font::Default();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FamilyName(), "WenQuanYi Micro Hei");
  // The second call must give the same font without logging again, which the counts below confirm.
  EXPECT_EQ(Font::Default(), font);
  EXPECT_EQ(log.Count(LogType::Error, "[Font] cannot load font file /no/such/font.ttf"), 1);
  EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(FontFamily, AcceptsOnlyFontsThatAreTheFamilyOrCoverTheLanguage) {
  DefaultFontScope scope;
  const std::shared_ptr<Font> fallback = Font::Default();
  ASSERT_NE(fallback, nullptr);
  {
    // This capture ends with the block, so its emptiness covers just the accepted requests and the
    // one after it sees just the refused name.
    LogCapture log;
    EXPECT_EQ(Font::FromFamily("wenquanyi microhei"), fallback);  // case and blanks ignored
    // A pattern with no family name is judged by language coverage, hence the check for a Korean
    // syllable.
    const std::shared_ptr<Font> korean = Font::FromFamily(":lang=ko");
    ASSERT_NE(korean, nullptr);
    EXPECT_TRUE(korean->HasCharacter(U'레'));
    EXPECT_NE(Font::FromFamily("sans-serif"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
  }
  LogCapture log;
  // An unknown family gives the default font and a warning, not null, so a caller still has
  // something to draw with.
  EXPECT_EQ(Font::FromFamily("No Such Family Anywhere"), fallback);
  EXPECT_EQ(log.Count(LogType::Warning, "[Font] no installed font is \"No Such Family Anywhere\""),
            1);
  EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(FontMetrics, ScaleWithTheSizeAroundTheBaseline) {
  const std::shared_ptr<Font> font = test::WenQuanYi();
  ASSERT_NE(font, nullptr);
  const FontMetrics small = font->Metrics(30.0f);
  const FontMetrics large = font->Metrics(70.0f);
  EXPECT_GT(small.ascender, 0.0f);
  EXPECT_LT(small.descender, 0.0f);
  // The descender is negative, below the baseline, so subtracting it gives the full height from
  // top to bottom. The 1e-3 allows for rounding.
  EXPECT_GE(small.lineHeight + 1e-3f, small.ascender - small.descender);
  EXPECT_NEAR(large.lineHeight, small.lineHeight * 70.0f / 30.0f, 1e-3f);
  EXPECT_NEAR(large.ascender, small.ascender * 70.0f / 30.0f, 1e-3f);
}

TEST(FontMetrics, KerningComesFromTheFaceKerningTable) {
  const std::shared_ptr<Font> wqy = test::WenQuanYi();
  ASSERT_NE(wqy, nullptr);
  EXPECT_EQ(wqy->Kerning(U'A', U'V', 30.0f), 0.0f);  // the face has no kerning table
  const std::shared_ptr<Font> dejavu = test::DejaVuSans();
  // The skip comes after the WenQuanYi check, which therefore runs even where DejaVu is missing.
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  const float kerning = dejavu->Kerning(U'A', U'V', 30.0f);
  EXPECT_LT(kerning, 0.0f);
  // Kerning is linear in the size: from 30 to 60 the negative offset doubles.
  EXPECT_NEAR(dejavu->Kerning(U'A', U'V', 60.0f), kerning * 2.0f, 1e-4f);
  // DejaVu lacks the second character, so the pair has no kerning even though a fallback font can
  // draw it.
  EXPECT_EQ(dejavu->Kerning(U'A', U'等', 30.0f), 0.0f);
}

TEST(FontGlyph, RasterisesCoverageIntoItsAtlasRect) {
  const std::shared_ptr<Font> font = test::WenQuanYi();
  ASSERT_NE(font, nullptr);
  const Glyph glyph = font->GetGlyph(U'等', 30);
  EXPECT_TRUE(glyph.found);
  EXPECT_EQ(glyph.pixelSize, 30);
  EXPECT_GT(glyph.advance, 25.0f);  // an ideograph is about one em wide
  EXPECT_LE(glyph.advance, 31.0f);
  ASSERT_GT(glyph.width, 15);
  ASSERT_GT(glyph.height, 15);
  const Texture2D& atlas = *font->AtlasTexture();
  const int covered = CoveredPixels(atlas, glyph.atlasRect);
  // A fifth of the box is a loose lower bound on the ink: a 25 × 25 glyph would need more than 125
  // covered pixels.
  EXPECT_GT(covered, glyph.width * glyph.height / 5);
  // The ring of padding around the rect stays empty.
  const AtlasRect& r = glyph.atlasRect;
  // The rect is widened by one pixel on each side, so an equal count means that the added ring
  // holds no coverage.
  EXPECT_EQ(CoveredPixels(atlas, AtlasRect{r.x - 1, r.y - 1, r.width + 2, r.height + 2}), covered);
  // Texture coordinates match the pixels.
  EXPECT_FLOAT_EQ(glyph.uv.x * static_cast<float>(atlas.Width()), static_cast<float>(r.x));
  EXPECT_FLOAT_EQ(glyph.uv.height * static_cast<float>(atlas.Height()),
                  static_cast<float>(r.height));

  // Asking again finds the cached glyph; only new glyphs change the atlas.
  const std::uint64_t generation = font->AtlasGeneration();
  const Glyph again = font->GetGlyph(U'等', 30);
  EXPECT_EQ(again.atlasRect, glyph.atlasRect);
  EXPECT_EQ(font->AtlasGeneration(), generation);
  const std::uint64_t version = atlas.Version();
  font->ApplyAtlas();
  font->ApplyAtlas();
  // The first ApplyAtlas may upload pending pixels, but the second has nothing new, so the version
  // rises by one at most.
  EXPECT_LE(atlas.Version(), version + 1);

  // Other sizes and bold are glyphs of their own; bold covers more.
  const Glyph bold = font->GetGlyph(U'等', 30, true);
  EXPECT_NE(bold.atlasRect, glyph.atlasRect);
  EXPECT_GT(CoveredPixels(atlas, bold.atlasRect), covered);
  EXPECT_GT(font->GetGlyph(U'等', 60).height, glyph.height);

  // A space moves the pen but has no bitmap, so a zero width here does not mean a failed glyph.
  const Glyph space = font->GetGlyph(U' ', 30);
  EXPECT_GT(space.advance, 0.0f);
  EXPECT_EQ(space.width, 0);
}

TEST(FontGlyph, MissingCharactersComeFromFallbackFonts) {
  const std::shared_ptr<Font> dejavu = test::DejaVuSans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  for (const char32_t c : {U'레', U'等'}) {
    EXPECT_FALSE(dejavu->HasCharacter(c));
    const Glyph glyph = dejavu->GetGlyph(c, 30);
    EXPECT_TRUE(glyph.found);
    // The fallback glyph's pixels are in the atlas of the font that was asked, so text in mixed
    // scripts can be drawn from DejaVu's texture alone.
    EXPECT_GT(CoveredPixels(*dejavu->AtlasTexture(), glyph.atlasRect), 50);
  }
  // A character no installed font has is drawn as the face's .notdef glyph.
  LogCapture log;
  // U+10FFFD is a private-use code point. The glyph reports found as false but keeps an advance,
  // so the unknown character still takes up room in a line.
  const Glyph none = dejavu->GetGlyph(U'\U0010FFFD', 30);
  EXPECT_FALSE(none.found);
  EXPECT_GT(none.advance, 0.0f);
}

TEST(FontAtlas, AFullAtlasIsEmptiedAndRefilled) {
  const std::shared_ptr<Font> font = test::WenQuanYi();
  ASSERT_NE(font, nullptr);
  int rebuilds = 0;
  const auto handler = Delegate<void(const Font&)>::FromCallable([&](const Font& rebuilt) {
    // The event is shared by all fonts, so the handler counts only rebuilds of the font under
    // test.
    if (&rebuilt == font.get()) ++rebuilds;
  });
  Font::AtlasRebuilt().Add(handler);
  font->SetAtlasSize(64, 128);
  // Changing the size may itself raise the event; counting starts afresh so that only rebuilds
  // caused by filling the atlas are seen.
  rebuilds = 0;

  // These are 26 characters of about 30 pixels each. An atlas of 128 pixels a side takes roughly 4
  // × 4 of that size, so it has to run full on the way.
  const std::u32string text = U"等级레벨甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥";
  std::uint64_t generation = font->AtlasGeneration();
  for (const char32_t c : text) {
    // Each glyph is checked right after it is fetched, because a later one may empty the atlas and
    // leave earlier rects pointing at other pixels.
    const Glyph glyph = font->GetGlyph(c, 30);
    ASSERT_GT(glyph.width, 0);
    EXPECT_GT(CoveredPixels(*font->AtlasTexture(), glyph.atlasRect), 0);
    // The generation may stay the same or rise, but never falls, so a caller can compare it to
    // learn that its coordinates are stale.
    EXPECT_GE(font->AtlasGeneration(), generation);
    generation = font->AtlasGeneration();
  }
  EXPECT_EQ(font->Atlas().Size(), 128);
  EXPECT_GT(rebuilds, 0);

  {
    // A glyph larger than the whole atlas is left blank, with a warning, and does not empty
    // the atlas for nothing.
    LogCapture log;
    const std::uint64_t before = font->AtlasGeneration();
    EXPECT_EQ(font->GetGlyph(U'等', Font::MAX_PIXEL_SIZE).width, 0);
    EXPECT_EQ(log.Count(LogType::Warning, "does not fit the glyph atlas"), 1);
    EXPECT_EQ(font->AtlasGeneration(), before);
  }

  // Fonts are shared by file and face, so the tiny atlas could otherwise reach other tests. The
  // handler refers to locals of this test and must be removed before they go out of scope.
  font->SetAtlasSize(GlyphAtlas::DEFAULT_INITIAL_SIZE, GlyphAtlas::DEFAULT_MAX_SIZE);
  Font::AtlasRebuilt().Remove(handler);
  EXPECT_EQ(font->Atlas().Size(), GlyphAtlas::DEFAULT_INITIAL_SIZE);
}

}  // namespace
}  // namespace engine
