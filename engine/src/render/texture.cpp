// CPU pixels, bilinear sampling and scaling, PNG/JPEG decoding and PNG encoding (stb), and
// loading images by resource path.
#include "engine/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/visual_changes.h"
#include "jpeg_check.h"

namespace engine {
namespace {

// Keeps an image in CPU memory, in a colour buffer or an alpha buffer depending on the format,
// with row 0 at the bottom. Bilinear sampling reads single pixels, and resizing is built on that
// sampling. Image bytes pass a signature or JPEG check, then a size check on the header, then the
// full decode, and the texture changes after all of these succeed. Reinitialize, Resize and
// LoadImage raise _version and call VisualChanges::Note, while SetPixel, SetPixels32 and Fill
// write the buffers without doing either. Resource loading wraps the same decoding and hands the
// cache a loader for the image extensions.
constexpr int kMaxSize = 16384;
// The most memory a decoded image may take (RGBA), checked from its header before decoding.
constexpr std::size_t kMaxDecodedBytes = std::size_t{256} << 20;

// The image files a resource path may name, in the order they are looked for.
const std::vector<std::string>& ImageExtensions() {
  // The order decides which file wins: with both icon.png and icon.jpg present, the path "icon"
  // gives the PNG.
  static const std::vector<std::string> extensions{".png", ".jpg", ".jpeg"};
  return extensions;
}

bool ValidSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxSize && height <= kMaxSize;
}

// The size test comes first because std::equal reads as many bytes as the signature has, whatever
// the input holds.
bool IsPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= sizeof SIGNATURE && std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), bytes.begin());
}

// Both sides are widened before the multiplication, so the product is formed in size_t and not in
// int.
std::size_t PixelCount(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// t is not clamped. GetPixelBilinear passes fractions left over from floor, which keeps the result
// between a and b.
Color Mix(Color a, Color b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t};
}

// Callback for the PNG writer; context is the output vector. It appends, so output that arrives in
// several pieces is joined in order.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// A size out of range is clamped here, while Reinitialize and Resize refuse it: a request for 0 by
// 20000 gives a texture of 1 by 16384.
Texture2D::Texture2D(int width, int height, TextureFormat format)
    : _width(std::clamp(width, 1, kMaxSize)),
      _height(std::clamp(height, 1, kMaxSize)),
      _format(format) {
  // Just one of the two buffers is filled and the other stays empty. Fill relies on this, and
  // every access must pick the buffer by _format.
  if (_format == TextureFormat::Alpha8) {
    _alpha.assign(PixelCount(_width, _height), 0);
  } else {
    _pixels.assign(PixelCount(_width, _height), Color32{0, 0, 0, 0});
  }
}

Texture2D::~Texture2D() = default;

// Coordinates outside the image read the nearest edge pixel, so (-3, 0) reads (0, 0).
Color32 Texture2D::GetPixel32(int x, int y) const {
  x = std::clamp(x, 0, _width - 1);
  y = std::clamp(y, 0, _height - 1);
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
  // An alpha texture reads as white with the stored alpha.
  if (_format == TextureFormat::Alpha8) return Color32{255, 255, 255, _alpha[at]};
  return _pixels[at];
}

// Blends the four texels around the point, first along x in two rows and then along y. With a
// width of 4, u = 0.5 gives fx = 1.5, so x0 = 1 and tx = 0.5: halfway between texels 1 and 2.
Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Texel centres sit at (i + 0.5) / size.
  const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(_width) - 0.5f;
  const float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(_height) - 0.5f;
  // floor is needed because fx can be as low as -0.5. It gives x0 = -1 and tx = 0.5, where a plain
  // cast would truncate to 0 and leave a negative fraction.
  const float x0f = std::floor(fx);
  const float y0f = std::floor(fy);
  const int x0 = static_cast<int>(x0f);
  const int y0 = static_cast<int>(y0f);
  const float tx = fx - x0f;
  const float ty = fy - y0f;
  // x0 may be -1 and x0 + 1 may equal the width, so these reads depend on outside coordinates
  // being clamped to the edge.
  const Color bottom = Mix(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  const Color top = Mix(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Mix(bottom, top, ty);
}

// A write outside the image is dropped, unlike a read, which is clamped to the edge.
void Texture2D::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
  if (_format == TextureFormat::Alpha8) {
    _alpha[at] = color.a;
  } else {
    _pixels[at] = color;
  }
}

// Needs exactly one colour for each pixel, bottom row first. Any other count returns false and
// changes nothing.
bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (pixels.size() != PixelCount(_width, _height)) return false;
  if (_format == TextureFormat::Alpha8) {
    std::transform(pixels.begin(), pixels.end(), _alpha.begin(),
                   [](Color32 pixel) { return pixel.a; });
  } else {
    std::copy(pixels.begin(), pixels.end(), _pixels.begin());
  }
  return true;
}

void Texture2D::Fill(Color32 color) {
  // Both buffers are filled without testing the format, since the unused one is empty and its fill
  // does nothing.
  std::fill(_pixels.begin(), _pixels.end(), color);
  std::fill(_alpha.begin(), _alpha.end(), color.a);
}

// Drops the old contents and leaves every pixel transparent, keeping the format. A refused size
// leaves the texture as it was.
bool Texture2D::Reinitialize(int width, int height) {
  if (!ValidSize(width, height)) return false;
  _width = width;
  _height = height;
  if (_format == TextureFormat::Alpha8) {
    _alpha.assign(PixelCount(width, height), 0);
  } else {
    _pixels.assign(PixelCount(width, height), Color32{0, 0, 0, 0});
  }
  ++_version;
  VisualChanges::Note();
  return true;
}

// Samples the old image at the centre of each new pixel. Going from 4 to 2 wide, x = 0 gives u =
// 0.25 and fx = 0.5, which is the average of old texels 0 and 1.
bool Texture2D::Resize(int width, int height) {
  if (!ValidSize(width, height)) return false;
  std::vector<Color32> scaled(PixelCount(width, height));
  for (int y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      scaled[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] = ToColor32(GetPixelBilinear(u, v));
    }
  }
  // The size changes after the loop, because GetPixelBilinear needs the old size to match the old
  // buffer while it samples.
  _width = width;
  _height = height;
  if (_format == TextureFormat::Alpha8) {
    _alpha.resize(scaled.size());
    std::transform(scaled.begin(), scaled.end(), _alpha.begin(),
                   [](Color32 pixel) { return pixel.a; });
  } else {
    _pixels = std::move(scaled);
  }
  ++_version;
  VisualChanges::Note();
  return true;
}

// Writes four channels for both formats, because GetPixel32 expands alpha to white with alpha. An
// empty result means that encoding failed.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  // stb writes the first row first; ours is the bottom one.
  std::vector<Color32> flipped(PixelCount(_width, _height));
  const auto rowLength = static_cast<std::size_t>(_width);
  for (int y = 0; y < _height; ++y) {
    // With a height of 3, row 0 goes to row 2 and row 2 to row 0.
    const auto to = static_cast<std::size_t>(_height - 1 - y) * rowLength;
    for (int x = 0; x < _width; ++x) {
      flipped[to + static_cast<std::size_t>(x)] = GetPixel32(x, y);
    }
  }
  std::vector<std::uint8_t> png;
  if (stbi_write_png_to_func(AppendBytes, &png, _width, _height, 4, flipped.data(),
                             _width * 4) == 0) {
    // The callback may already have appended some bytes, so they are dropped to make failure
    // readable as an empty vector.
    png.clear();
  }
  return png;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> fileBytes) {
  std::string error;
  return LoadImage(fileBytes, error);
}

// The members are written after the last check, so a failed load keeps the old image. The error
// texts start with a verb because LoadFromFile puts the path in front of them.
bool Texture2D::LoadImage(std::span<const std::uint8_t> fileBytes, std::string& error) {
  error.clear();
  // stb takes the length as an int, and the first byte is read below, so both limits must hold
  // before going on.
  if (fileBytes.empty() || fileBytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "is not a readable PNG or JPEG image";
    return false;
  }
  // stb_image reads many more formats than these two, some of them from nearly any bytes; only
  // PNG and JPEG reach it, and a JPEG only once its markers and tables are checked.
  if (!IsPng(fileBytes)) {
    if (fileBytes[0] != 0xFF) {
      error = "is not a readable PNG or JPEG image";
      return false;
    }
    std::string reason;
    if (!CheckJpegImage(fileBytes, reason)) {
      error = "is not a readable JPEG image: " + reason;
      return false;
    }
  }
  const int length = static_cast<int>(fileBytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header alone gives the size: a file that claims a huge image is refused before any
  // memory is set aside for its pixels.
  if (stbi_info_from_memory(fileBytes.data(), length, &width, &height, &channels) == 0) {
    error = "is not a readable PNG or JPEG image";
    return false;
  }
  // The side limit alone would let through 16384 by 16384, which takes 1 GiB. 8192 by 8192 takes
  // exactly 256 MiB and is still accepted.
  if (!ValidSize(width, height) || PixelCount(width, height) * 4 > kMaxDecodedBytes) {
    error = fmt::format("is too large: {}×{} pixels (at most {} on a side and {} MiB decoded)",
                        width, height, kMaxSize, kMaxDecodedBytes >> 20);
    return false;
  }
  int decodedWidth = 0;
  int decodedHeight = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
  stbi_uc* decoded =
      stbi_load_from_memory(fileBytes.data(), length, &decodedWidth, &decodedHeight, &channels, 4);
  if (decoded == nullptr) {
    error = "is not a readable PNG or JPEG image";
    return false;
  }
  if (decodedWidth != width || decodedHeight != height) {
    // Only a decoder disagreeing with its own header gets here; the pixels are not trusted.
    stbi_image_free(decoded);
    error = "is not a readable PNG or JPEG image";
    return false;
  }
  _width = width;
  _height = height;
  // Loading turns an alpha texture into a colour one, so the alpha buffer is emptied and its
  // memory given back.
  _format = TextureFormat::RGBA32;
  _alpha.clear();
  _alpha.shrink_to_fit();
  _pixels.resize(PixelCount(width, height));
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // The decoder puts the top row first, so rows are read from the end: with a height of 3, our
    // row 0 comes from decoded row 2.
    const std::uint8_t* row = decoded + static_cast<std::size_t>(height - 1 - y) * rowBytes;
    // Copying raw bytes requires Color32 to be exactly four bytes in the order r, g, b, a.
    std::memcpy(&_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)], row,
                rowBytes);
  }
  stbi_image_free(decoded);
  ++_version;
  VisualChanges::Note();
  return true;
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::filesystem::path& path) {
  std::string error;
  const std::optional<std::string> bytes = ReadWholeFile(path, &error);
  if (!bytes) {
    Debug::LogError(fmt::format("[Texture2D] cannot read the image file: {}", error));
    return nullptr;
  }
  // The 1 by 1 size is a placeholder that a successful LoadImage replaces.
  auto texture = std::make_shared<Texture2D>(1, 1);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  if (!texture->LoadImage(std::span<const std::uint8_t>(data, bytes->size()), error)) {
    Debug::LogError(fmt::format("[Texture2D] {} {}", path.string(), error));
    return nullptr;
  }
  texture->name = path.stem().string();
  return texture;
}

void Texture2D::RegisterLoader(ResourceCache& cache) {
  cache.RegisterLoader<Texture2D>(
      ImageExtensions(),
      [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Texture2D> {
        return LoadFromFile(file);
      });
}

// The file is looked up first so that a missing one is logged, since the cache returns null for it
// without a word. This runs on each call, so the file must still exist even when the texture is
// cached.
std::shared_ptr<Texture2D> Texture2D::Load(ResourceCache& cache, std::string_view path) {
  if (!cache.Locate(path, ImageExtensions())) {
    Debug::LogErrorFormat("[Texture2D] no image (.png, .jpg) at resource path '{}'", path);
    return nullptr;
  }
  // The cache hands assets out as const; this one was made as a plain texture and drawing
  // needs it as one (materials and images hold non-const textures).
  return std::const_pointer_cast<Texture2D>(cache.Load<Texture2D>(path));
}

// Built on first use and shared by all callers, so a change made through one pointer shows
// everywhere.
const std::shared_ptr<Texture2D>& Texture2D::White() {
  static const std::shared_ptr<Texture2D> white = [] {
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->Fill(Color32{255, 255, 255, 255});
    texture->name = "White";
    return texture;
  }();
  return white;
}

}  // namespace engine
