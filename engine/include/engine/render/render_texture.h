// A texture a camera draws into instead of the screen: RGBA8 colour and a depth buffer, on the
// GPU only. Read its colour into a Texture2D with RenderSystem::ReadPixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/gpu_resource.h"
#include "engine/render/texture.h"

namespace engine {

class RenderTexture {
 public:
  /// Sizes are clamped to 1..16384; depth bits are 0 (no depth buffer), 16, 24 or 32 (other
  /// values round up to the next of these).
  RenderTexture(int width, int height, int depthBits = 24);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  [[nodiscard]] int Width() const { return _width; }
  [[nodiscard]] int Height() const { return _height; }
  [[nodiscard]] int DepthBits() const { return _depthBits; }
  /// New size and depth; the content is lost. False for sizes outside 1..16384.
  bool Resize(int width, int height, int depthBits);
  bool Resize(int width, int height) { return Resize(width, height, _depthBits); }

  /// Rises whenever the size or depth changes: the backend then recreates its buffers.
  [[nodiscard]] std::uint64_t Version() const { return _version; }

  [[nodiscard]] GpuResource* GpuData() const { return _gpu.get(); }
  void SetGpuData(std::unique_ptr<GpuResource> data) const { _gpu = std::move(data); }

 private:
  int _width;
  int _height;
  int _depthBits;
  std::uint64_t _version = 1;
  mutable std::unique_ptr<GpuResource> _gpu;
};

}  // namespace engine
