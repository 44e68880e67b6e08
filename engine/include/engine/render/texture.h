// A 2D texture: RGBA pixels (or a single alpha channel) kept on the CPU, uploaded by the
// drawing backend when they change.
// Pixel (0, 0) is the bottom-left corner and rows run bottom to top, as in the drawing API;
// PNG files store the top row first, so encoding and loading flip the rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/gpu_resource.h"
#include "engine/visual_changes.h"

namespace engine {

class ResourceCache;

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };
/// How the pixels are kept. Alpha8 keeps one byte a pixel and reads as white with that alpha
/// everywhere (pixel reads, sampling, drawing): a quarter of the memory for coverage masks such
/// as glyph atlases.
enum class TextureFormat { RGBA32, Alpha8 };

class Texture2D {
 public:
  /// A texture of width × height transparent black pixels (Alpha8: transparent white). Sizes
  /// below 1 become 1.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  [[nodiscard]] int Width() const { return _width; }
  [[nodiscard]] int Height() const { return _height; }
  [[nodiscard]] TextureFormat Format() const { return _format; }
  /// The memory the CPU pixels take.
  [[nodiscard]] std::size_t PixelBytes() const {
    return _pixels.size() * sizeof(Color32) + _alpha.size();
  }
  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  /// The pixel at (x, y); coordinates outside are clamped to the edge.
  [[nodiscard]] Color32 GetPixel32(int x, int y) const;
  [[nodiscard]] Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
  /// Bilinear sample at normalised coordinates (u, v) in [0, 1], clamped.
  [[nodiscard]] Color GetPixelBilinear(float u, float v) const;
  /// Writes one pixel; coordinates outside the texture are ignored. Call Apply to upload.
  void SetPixel(int x, int y, Color32 color);
  void SetPixel(int x, int y, Color color) { SetPixel(x, y, ToColor32(color)); }
  /// All pixels, row by row from the bottom (empty for Alpha8: see GetAlpha8).
  [[nodiscard]] std::span<const Color32> GetPixels32() const { return _pixels; }
  [[nodiscard]] std::span<Color32> MutablePixels32() { return _pixels; }
  /// The alpha of every pixel of an Alpha8 texture, row by row from the bottom (empty for
  /// RGBA32).
  [[nodiscard]] std::span<const std::uint8_t> GetAlpha8() const { return _alpha; }
  [[nodiscard]] std::span<std::uint8_t> MutableAlpha8() { return _alpha; }
  /// Replaces all pixels (Alpha8 keeps their alpha); false (and nothing changes) unless the
  /// count is width × height.
  bool SetPixels32(std::span<const Color32> pixels);
  /// Fills every pixel with one colour.
  void Fill(Color32 color);

  /// Gives the texture a new size with every pixel transparent black (the old content is not
  /// scaled). False for sizes below 1 or above 16384.
  bool Reinitialize(int width, int height);
  /// Scales the content to the new size (bilinear). False for sizes below 1 or above 16384.
  bool Resize(int width, int height);

  /// Marks the pixels changed so that the backend uploads them before the next draw.
  void Apply() {
    ++_version;
    VisualChanges::Note();
  }
  /// Rises on every Apply, Resize, Reinitialize and load.
  [[nodiscard]] std::uint64_t Version() const { return _version; }

  /// The texture as a PNG file (RGBA, top row first). Empty on failure.
  [[nodiscard]] std::vector<std::uint8_t> EncodeToPNG() const;
  /// Replaces size and pixels with a decoded PNG or JPEG image, as RGBA32. False (texture unchanged) for
  /// data that is not a readable image, or whose header gives a size above 16384 on a side or
  /// more than 256 MiB of RGBA pixels; such a file is refused without being decoded.
  bool LoadImage(std::span<const std::uint8_t> fileBytes);
  /// The same, with the reason for a refusal in `error`, worded to follow the file's name
  /// ("is too large: 20000×20000 pixels ...").
  bool LoadImage(std::span<const std::uint8_t> fileBytes, std::string& error);
  /// Reads and decodes an image file; nullptr, with a logged error naming the file, when it is
  /// missing or unreadable.
  [[nodiscard]] static std::shared_ptr<Texture2D> LoadFromFile(const std::filesystem::path& path);
  /// Lets `cache` load images by resource path: `cache.Load<Texture2D>("Textures/Tile")` reads
  /// Textures/Tile.png, .jpg or .jpeg (tried in that order). A file that cannot be decoded
  /// gives nullptr with a logged error. The render system registers this with its world's
  /// resources when it is created.
  static void RegisterLoader(ResourceCache& cache);
  /// The image at resource path `path`, loaded through `cache` (whose loader must be
  /// registered) and shared with every other load of the path, as a texture that can go on a
  /// material or an image. nullptr, with a logged error naming the path, when no image file
  /// is there or it cannot be decoded.
  [[nodiscard]] static std::shared_ptr<Texture2D> Load(ResourceCache& cache, std::string_view path);
  /// A 1 × 1 opaque white texture shared by untextured draws.
  [[nodiscard]] static const std::shared_ptr<Texture2D>& White();

  /// The backend's copy. Mutable: drawing a const texture may create or refresh it.
  [[nodiscard]] GpuResource* GpuData() const { return _gpu.get(); }
  void SetGpuData(std::unique_ptr<GpuResource> data) const { _gpu = std::move(data); }

 private:
  int _width;
  int _height;
  TextureFormat _format;
  std::vector<Color32> _pixels;  // RGBA32
  std::vector<std::uint8_t> _alpha;  // Alpha8
  std::uint64_t _version = 1;
  mutable std::unique_ptr<GpuResource> _gpu;
};

}  // namespace engine
