// The PNG and JPEG loader: a refused file leaves the texture as it was and says why; a decoded
// image has a size within the limits and exactly width × height pixels, and its PNG encoding
// loads back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "fuzz_check.h"

namespace {

bool SamePixels(const engine::Texture2D& a, const engine::Texture2D& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const auto pa = a.GetPixels32();
  const auto pb = b.GetPixels32();
  for (std::size_t i = 0; i < pa.size(); ++i) {
    if (pa[i].r != pb[i].r || pa[i].g != pb[i].g || pa[i].b != pb[i].b || pa[i].a != pb[i].a) {
      return false;
    }
  }
  return pa.size() == pb.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  engine::Texture2D texture(3, 2);
  texture.SetPixel(1, 1, engine::Color32{9, 8, 7, 6});
  std::string error;
  if (!texture.LoadImage(std::span<const std::uint8_t>(data, size), error)) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    FUZZ_CHECK(texture.Width() == 3 && texture.Height() == 2, "a refused file keeps the size");
    const engine::Color32 kept = texture.GetPixel32(1, 1);
    FUZZ_CHECK(kept.r == 9 && kept.g == 8 && kept.b == 7 && kept.a == 6,
               "a refused file keeps the pixels");
    return 0;
  }
  FUZZ_CHECK(texture.Width() >= 1 && texture.Width() <= 16384 && texture.Height() >= 1 &&
                 texture.Height() <= 16384,
             "a decoded size lies within the limits");
  FUZZ_CHECK(texture.GetPixels32().size() ==
                 static_cast<std::size_t>(texture.Width()) * static_cast<std::size_t>(texture.Height()),
             "the pixels match the size");

  // A few hundred bytes may declare tens of megapixels within the limits; encoding such an image
  // again tells nothing new and would take most of the search's time.
  if (texture.GetPixels32().size() > (std::size_t{1} << 20)) return 0;
  const std::vector<std::uint8_t> png = texture.EncodeToPNG();
  FUZZ_CHECK(!png.empty(), "a decoded image encodes");
  engine::Texture2D reread(1, 1);
  FUZZ_CHECK(reread.LoadImage(png, error), "an encoded image loads");
  FUZZ_CHECK(SamePixels(texture, reread), "an encoded image loads to the same pixels");
  return 0;
}
