// TextureScaleUtil: the sampled pixels, the same on one thread and on four, the one-pixel
// edge, and refused sizes leaving the texture as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/log_capture.h"
#include "engine/render/texture.h"
#include "util/texture_scale_util.h"

namespace {

using Corvantis::Util::TextureScaleUtil;
using engine::Color32;

/// A texture whose every pixel differs from its neighbours in every channel.
std::unique_ptr<engine::Texture2D> Pattern(int width, int height) {
  // ChangeScale rewrites the texture it is given, so a test that needs the source again builds a
  // second Pattern or copies the pixels first.
  auto texture = std::make_unique<engine::Texture2D>(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The masks wrap each sum into 0 … 255 before the cast: pixel (7, 6) gets r = 7 * 37 + 6 *
      // 11 = 325, which wraps to 69. Alpha stays within 128 … 255, since at most 127 is taken from
      // 255.
      texture->SetPixel(x, y, Color32{static_cast<std::uint8_t>((x * 37 + y * 11) & 0xFF),
                                      static_cast<std::uint8_t>((x * 5 + y * 53) & 0xFF),
                                      static_cast<std::uint8_t>((x * y * 7 + 3) & 0xFF),
                                      static_cast<std::uint8_t>(255 - ((x + y) & 0x7F))});
    }
  }
  return texture;
}

std::vector<Color32> Pixels(const engine::Texture2D& texture) {
  // The pixels are copied out, so the result stays as it was when the texture is scaled
  // afterwards. The two calls must refer to the same storage for the iterators to form a range.
  return {texture.GetPixels32().begin(), texture.GetPixels32().end()};
}

bool Same(const std::vector<Color32>& a, const std::vector<Color32>& b) {
  // The size check comes first because the loop indexes `b` with positions of `a`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a) return false;
  }
  return true;
}

// One scaling job: the source size, the result size and which of the two samplers to use.
struct ThreadCase {
  int sourceWidth, sourceHeight, width, height;
  bool bilinear;
};

class TextureScaleThreads : public ::testing::TestWithParam<ThreadCase> {};

// Row counts that four threads do not split evenly, up- and downscaling, both samplers.
TEST_P(TextureScaleThreads, FourThreadsGiveTheSamePixelsAsOne) {
  const ThreadCase c = GetParam();
  test::LogCapture log;
  auto single = Pattern(c.sourceWidth, c.sourceHeight);
  auto threaded = Pattern(c.sourceWidth, c.sourceHeight);
  // The last argument is the thread count. The single-threaded result is the reference the other
  // two are compared with.
  ASSERT_TRUE(TextureScaleUtil::ChangeScale(single.get(), c.width, c.height, c.bilinear, 1));
  // The capture is not cleared between the calls, so the zero must be checked before the threaded
  // call adds its line.
  EXPECT_EQ(log.Count(engine::LogType::Log, "Scaleing Process Begin."), 0);
  ASSERT_TRUE(TextureScaleUtil::ChangeScale(threaded.get(), c.width, c.height, c.bilinear, 4));
  // A result of one row has nothing to share out, so no begin or end line is expected even with
  // four threads asked for.
  EXPECT_EQ(log.Count(engine::LogType::Log, "Scaleing Process Begin."), c.height > 1 ? 1 : 0);
  EXPECT_EQ(log.Count(engine::LogType::Log, "Scaleing Process End."), c.height > 1 ? 1 : 0);
  ASSERT_EQ(threaded->Width(), c.width);
  ASSERT_EQ(threaded->Height(), c.height);
  EXPECT_TRUE(Same(Pixels(*single), Pixels(*threaded)));
  // And on every processor there is.
  auto all = Pattern(c.sourceWidth, c.sourceHeight);
  // Without a thread count the split depends on the machine, so only the pixels are compared here
  // and not the log.
  ASSERT_TRUE(TextureScaleUtil::ChangeScale(all.get(), c.width, c.height, c.bilinear));
  EXPECT_TRUE(Same(Pixels(*single), Pixels(*all)));
}

// Results of 11 and 37 rows leave a remainder of 3 and 1 over four threads, 3 rows are fewer than
// the threads, and 1 row takes the path without them.
INSTANTIATE_TEST_SUITE_P(Sizes, TextureScaleThreads,
                         ::testing::Values(ThreadCase{64, 64, 13, 11, true},
                                           ThreadCase{64, 64, 13, 11, false},
                                           ThreadCase{17, 9, 50, 37, true},
                                           ThreadCase{17, 9, 50, 37, false},
                                           ThreadCase{40, 30, 40, 3, true},
                                           ThreadCase{8, 8, 5, 1, true}));

TEST(TextureScaleUtil, BilinearBlendsNeighboursByTheFractionalStep) {
  // 3 × 1 source: ratio x = (3 − 1) / 4 = 0.5, so result x samples source x / 2.
  engine::Texture2D texture(3, 2);
  const Color32 a{0, 100, 200, 255}, b{100, 200, 0, 255}, c{200, 0, 100, 255};
  for (int y = 0; y < 2; ++y) {
    texture.SetPixel(0, y, a);
    texture.SetPixel(1, y, b);
    texture.SetPixel(2, y, c);
  }
  // Both source rows are equal, so blending between rows cannot change a value and only the
  // horizontal step shows. Result x = 1 samples 0.5, giving r = (0 + 100) / 2 = 50, and x = 3
  // samples 1.5, between b and c.
  ASSERT_TRUE(TextureScaleUtil::ChangeScale(&texture, 4, 1, true, 1));
  EXPECT_EQ(texture.GetPixel32(0, 0).r, 0);
  EXPECT_EQ(texture.GetPixel32(1, 0).r, 50);   // halfway from a to b
  EXPECT_EQ(texture.GetPixel32(1, 0).g, 150);
  EXPECT_EQ(texture.GetPixel32(2, 0).g, 200);  // b itself
  EXPECT_EQ(texture.GetPixel32(3, 0).b, 50);   // halfway from b to c
}

TEST(TextureScaleUtil, PointSamplingPicksTheFlooredSourcePixel) {
  auto texture = Pattern(10, 10);
  const std::vector<Color32> source = Pixels(*texture);
  ASSERT_TRUE(TextureScaleUtil::ChangeScale(texture.get(), 4, 3, false, 2));
  // ratio x = 10 / 4 = 2.5, ratio y = 10 / 3.
  const auto at = [&](int x, int y) { return source[static_cast<std::size_t>(y * 10 + x)]; };
  // 3 * 2.5 = 7.5 floors to 7 and 2 * 3.33 = 6.67 floors to 6; rounding to the nearest would pick
  // (8, 7) instead.
  EXPECT_TRUE(Same({texture->GetPixel32(3, 2)}, {at(7, 6)}));
  EXPECT_TRUE(Same({texture->GetPixel32(1, 1)}, {at(2, 3)}));
}

TEST(TextureScaleUtil, AOnePixelSourceClampsAtItsEdge) {
  engine::Texture2D texture(1, 1);
  texture.SetPixel(0, 0, Color32{10, 20, 30, 40});
  // The ratio (1 − 1) / 3 is 0, so each sample sits on the only pixel and its right and lower
  // neighbours would lie past the edge. Fifteen equal pixels show that they were clamped.
  ASSERT_TRUE(TextureScaleUtil::ChangeScale(&texture, 3, 5, true, 4));
  for (const Color32& p : texture.GetPixels32()) {
    EXPECT_TRUE(Same({p}, {Color32{10, 20, 30, 40}}));
  }
}

TEST(TextureScaleUtil, RefusesAMissingTextureAndSizesOutOfRange) {
  test::LogCapture log;
  EXPECT_FALSE(TextureScaleUtil::ChangeScale(nullptr, 4, 4));
  EXPECT_TRUE(log.Contains("[TextureScaleUtil.ChangeScale] 텍스쳐가 정상적이지 않습니다."));
  auto texture = Pattern(6, 6);
  const std::vector<Color32> before = Pixels(*texture);
  struct Bad {
    int width, height;
    const char* message;
  };
  // Each entry breaks just one bound, so the message tells which check refused it; the last one is
  // over the upper limit, not under the lower.
  for (const Bad& bad : {Bad{0, 4, "[TextureScaleUtil.ChangeScale] width 가 정상적이지 않습니다."},
                         Bad{-3, 4, "[TextureScaleUtil.ChangeScale] width 가 정상적이지 않습니다."},
                         Bad{4, 0, "[TextureScaleUtil.ChangeScale] height 가 정상적이지 않습니다."},
                         Bad{4, -1, "[TextureScaleUtil.ChangeScale] height 가 정상적이지 않습니다."},
                         Bad{4, 20000, "[TextureScaleUtil.ChangeScale] height 가 정상적이지 않습니다."}}) {
    // Clearing per entry is needed because two entries share each width message and the count must
    // be exactly one.
    log.Clear();
    EXPECT_FALSE(TextureScaleUtil::ChangeScale(texture.get(), bad.width, bad.height));
    EXPECT_EQ(log.Count(engine::LogType::Error, bad.message), 1) << bad.width << "x" << bad.height;
  }
  EXPECT_EQ(texture->Width(), 6);
  EXPECT_TRUE(Same(Pixels(*texture), before));
}

}  // namespace
