// Single-channel textures: one byte a pixel that reads as white with that alpha everywhere a
// texture is read, and a decoded image that makes a texture RGBA again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/texture.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

// Checks how single-channel textures store, resize and exchange their pixels. The first test takes
// one texture through single writes, fills, bulk writes and both ways of changing its size, each
// step building on the contents left by the one before. The second sends alpha through PNG into
// another texture.
TEST(TextureAlpha8, KeepsOneByteAPixelReadAsWhiteWithThatAlpha) {
  Texture2D texture(4, 2, TextureFormat::Alpha8);
  EXPECT_EQ(texture.PixelBytes(), 8u);
  EXPECT_TRUE(texture.GetPixels32().empty());
  EXPECT_EQ(texture.GetPixel32(3, 1), (Color32{255, 255, 255, 0}));

  texture.SetPixel(1, 0, Color32{10, 20, 30, 200});  // only the alpha is kept
  EXPECT_EQ(texture.GetPixel32(1, 0), (Color32{255, 255, 255, 200}));
  EXPECT_EQ(texture.GetAlpha8()[1], 200);

  texture.Fill(Color32{0, 0, 0, 60});
  EXPECT_EQ(texture.GetPixel32(2, 1).a, 60);
  const std::vector<Color32> pixels(8, Color32{0, 0, 0, 90});
  EXPECT_TRUE(texture.SetPixels32(pixels));
  // The array must hold exactly width times height pixels, here 8. The refused call leaves the
  // earlier 90 in place.
  EXPECT_FALSE(texture.SetPixels32(std::vector<Color32>(7)));
  EXPECT_EQ(texture.GetPixel32(0, 0).a, 90);

  ASSERT_TRUE(texture.Resize(8, 4));
  EXPECT_EQ(texture.Format(), TextureFormat::Alpha8);
  EXPECT_EQ(texture.PixelBytes(), 32u);
  // Resize carries the picture over to the new size, while Reinitialize below starts again from
  // zero alpha.
  EXPECT_EQ(texture.GetPixel32(7, 3), (Color32{255, 255, 255, 90}));
  ASSERT_TRUE(texture.Reinitialize(3, 3));
  EXPECT_EQ(texture.PixelBytes(), 9u);
  EXPECT_EQ(texture.GetPixel32(1, 1).a, 0);
}

TEST(TextureAlpha8, EncodesAsWhiteAndDecodesIntoRgba) {
  Texture2D texture(2, 2, TextureFormat::Alpha8);
  texture.SetPixel(0, 0, Color32{0, 0, 0, 255});
  texture.SetPixel(1, 1, Color32{0, 0, 0, 128});
  const std::vector<std::uint8_t> png = texture.EncodeToPNG();
  ASSERT_FALSE(png.empty());

  Texture2D decoded(1, 1, TextureFormat::Alpha8);
  ASSERT_TRUE(decoded.LoadImage(png));
  EXPECT_EQ(decoded.Format(), TextureFormat::RGBA32);
  EXPECT_TRUE(decoded.GetAlpha8().empty());
  EXPECT_EQ(decoded.GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(decoded.GetPixel32(1, 1), (Color32{255, 255, 255, 128}));
  // Different values on one diagonal and zero elsewhere would show up rows or columns swapped on
  // the way.
  EXPECT_EQ(decoded.GetPixel32(1, 0).a, 0);
}

}  // namespace
