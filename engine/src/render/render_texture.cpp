// Render texture sizes; the buffers themselves belong to the backend.
#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/visual_changes.h"

namespace engine {
namespace {

// Keeps a render texture's size and depth within limits and raises its version when either
// changes.
constexpr int kMaxSize = 16384;

// Rounds up to 0, 16, 24 or 32: 20 becomes 24, and anything above 24 becomes 32.
int NormaliseDepth(int bits) {
  if (bits <= 0) return 0;
  if (bits <= 16) return 16;
  if (bits <= 24) return 24;
  return 32;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : _width(std::clamp(width, 1, kMaxSize)),
      _height(std::clamp(height, 1, kMaxSize)),
      _depthBits(NormaliseDepth(depthBits)) {}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::Resize(int width, int height, int depthBits) {
  // Refuses sizes the constructor would clamp, leaving the texture as it was.
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) return false;
  const int depth = NormaliseDepth(depthBits);
  // Compares the rounded depth, so asking for 20 bits on a 24-bit texture changes nothing.
  if (width == _width && height == _height && depth == _depthBits) return true;
  _width = width;
  _height = height;
  _depthBits = depth;
  ++_version;
  VisualChanges::Note();
  return true;
}

}  // namespace engine
