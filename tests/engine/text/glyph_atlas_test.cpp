// Tests for engine/text/glyph_atlas.h: shelf packing without overlap, growth that keeps the
// packed pixels, emptying when full, and the row order of written bitmaps.
#include "engine/text/glyph_atlas.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

std::uint8_t AlphaAt(const GlyphAtlas& atlas, int x, int y) {
  return atlas.Texture()->GetPixel32(x, y).a;
}

void FillRect(GlyphAtlas& atlas, const AtlasRect& rect, std::uint8_t value) {
  const std::vector<std::uint8_t> bitmap(static_cast<std::size_t>(rect.width * rect.height), value);
  atlas.Write(rect, bitmap.data(), rect.width);
}

TEST(GlyphAtlas, PackedRectanglesKeepThePaddingToEachOtherAndTheEdges) {
  constexpr int PADDING = 2;
  GlyphAtlas atlas(256, 256, PADDING);
  std::vector<AtlasRect> packed;
  // Glyph-like sizes from a fixed sequence until the atlas is full.
  std::uint32_t state = 12345;
  for (;;) {
    state = state * 1664525u + 1013904223u;
    const int width = 3 + static_cast<int>((state >> 8) % 30);
    const int height = 5 + static_cast<int>((state >> 16) % 30);
    const std::optional<AtlasRect> rect = atlas.Allocate(width, height);
    if (!rect) break;
    EXPECT_EQ(rect->width, width);
    EXPECT_EQ(rect->height, height);
    packed.push_back(*rect);
  }
  ASSERT_GT(packed.size(), 40u);  // a 256² atlas holds far more than a handful of such glyphs

  for (std::size_t i = 0; i < packed.size(); ++i) {
    const AtlasRect& a = packed[i];
    EXPECT_GE(a.x, PADDING);
    EXPECT_GE(a.y, PADDING);
    EXPECT_LE(a.x + a.width + PADDING, 256);
    EXPECT_LE(a.y + a.height + PADDING, 256);
    for (std::size_t j = i + 1; j < packed.size(); ++j) {
      const AtlasRect& b = packed[j];
      const bool apart = a.x + a.width + PADDING <= b.x || b.x + b.width + PADDING <= a.x ||
                         a.y + a.height + PADDING <= b.y || b.y + b.height + PADDING <= a.y;
      EXPECT_TRUE(apart) << "rects " << i << " and " << j << " are closer than the padding";
    }
  }
}

TEST(GlyphAtlas, GrowingKeepsPackedPixelsAndRescalesTheirCoordinates) {
  GlyphAtlas atlas(64, 128);
  const AtlasRect first = *atlas.Allocate(20, 20);
  FillRect(atlas, first, 200);
  const Rect uvBefore = atlas.UvRect(first);
  const std::uint64_t generation = atlas.Generation();

  while (atlas.Size() == 64) ASSERT_TRUE(atlas.Allocate(20, 20).has_value());

  EXPECT_EQ(atlas.Size(), 128);
  EXPECT_GT(atlas.Generation(), generation);
  EXPECT_EQ(AlphaAt(atlas, first.x, first.y), 200);
  EXPECT_EQ(AlphaAt(atlas, first.x + 19, first.y + 19), 200);
  const Rect uvAfter = atlas.UvRect(first);
  EXPECT_FLOAT_EQ(uvAfter.width, uvBefore.width * 0.5f);
  EXPECT_FLOAT_EQ(uvAfter.x, uvBefore.x * 0.5f);
  // Pixels gained by growing are empty.
  EXPECT_EQ(AlphaAt(atlas, 127, 127), 0);
  EXPECT_EQ(atlas.Texture()->GetPixel32(127, 127).r, 255);  // white RGB for alpha-only drawing
  // One byte a pixel, before and after growing.
  EXPECT_EQ(atlas.Texture()->Format(), TextureFormat::Alpha8);
  EXPECT_EQ(atlas.Texture()->PixelBytes(), std::size_t{128} * 128);
}

TEST(GlyphAtlas, FullAtItsLargestSizeRefusesUntilCleared) {
  GlyphAtlas atlas(32, 64);
  EXPECT_FALSE(atlas.Allocate(64, 10).has_value());  // wider than the largest atlas
  EXPECT_FALSE(atlas.Allocate(0, 10).has_value());
  EXPECT_EQ(atlas.Size(), 32);  // and refusing it did not grow the atlas
  int packed = 0;
  while (atlas.Allocate(15, 15)) ++packed;
  EXPECT_EQ(atlas.Size(), 64);
  EXPECT_GT(packed, 0);

  const std::uint64_t generation = atlas.Generation();
  atlas.Clear();
  EXPECT_GT(atlas.Generation(), generation);
  EXPECT_EQ(atlas.Size(), 64);
  const std::optional<AtlasRect> again = atlas.Allocate(15, 15);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(AlphaAt(atlas, again->x, again->y), 0);
}

TEST(GlyphAtlas, WriteTurnsTopDownRowsIntoBottomUpPixels) {
  GlyphAtlas atlas(16, 16, 1);
  const AtlasRect rect = *atlas.Allocate(2, 3);
  // Rows top to bottom: 10, 20, 30.
  const std::uint8_t topDown[] = {10, 10, 20, 20, 30, 30};
  atlas.Write(rect, topDown, 2);
  EXPECT_EQ(AlphaAt(atlas, rect.x, rect.y + 2), 10);
  EXPECT_EQ(AlphaAt(atlas, rect.x + 1, rect.y + 1), 20);
  EXPECT_EQ(AlphaAt(atlas, rect.x, rect.y), 30);

  // The same rows stored bottom-up in memory, addressed from the top row with a negative pitch.
  const std::uint8_t bottomUp[] = {30, 30, 20, 20, 10, 10};
  atlas.Write(rect, bottomUp + 4, -2);
  EXPECT_EQ(AlphaAt(atlas, rect.x, rect.y + 2), 10);
  EXPECT_EQ(AlphaAt(atlas, rect.x, rect.y), 30);
}

TEST(GlyphAtlas, ApplyUploadsOnlyAfterChanges) {
  GlyphAtlas atlas(16, 16);
  atlas.Apply();
  const std::uint64_t version = atlas.Texture()->Version();
  atlas.Apply();
  EXPECT_EQ(atlas.Texture()->Version(), version);
  FillRect(atlas, *atlas.Allocate(4, 4), 255);
  EXPECT_TRUE(atlas.Dirty());
  atlas.Apply();
  EXPECT_GT(atlas.Texture()->Version(), version);
  EXPECT_FALSE(atlas.Dirty());
}

}  // namespace
}  // namespace engine
