// GPU copies of assets made by a GlesDevice. Each copy is owned by its asset but registered
// with the device's shared state: when the asset dies first, its GL names are queued for the
// device to delete at its next draw (the asset may die while no context is current); when the
// device dies first, it deletes every copy's names and the copies become empty shells.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gpu_resource.h"

namespace engine {

class GlesResource;

/// Shared by a device and the copies it made.
struct GlesSharedState {
  bool deviceAlive = true;
  GlesResource* first = nullptr;  // live copies, linked through the copies
  std::vector<GLuint> deadBuffers;
  std::vector<GLuint> deadVertexArrays;
  std::vector<GLuint> deadTextures;
  std::vector<GLuint> deadFramebuffers;
  std::vector<GLuint> deadRenderbuffers;

  /// Deletes the queued names (the device's context must be current).
  void DeleteQueued();
  /// Deletes every live copy's names and the queued ones: the device is going away.
  void ReleaseAll();
};

/// The GL names of one copy; which ones are used depends on the kind of asset.
class GlesResource : public GpuResource {
 public:
  explicit GlesResource(std::shared_ptr<GlesSharedState> state);
  ~GlesResource() override;

  /// True when this copy belongs to the device owning `state`.
  [[nodiscard]] bool BelongsTo(const GlesSharedState* state) const { return _state.get() == state; }

  GLuint vertexArray = 0;
  GLuint buffers[2] = {0, 0};  // vertices, indices
  GLuint texture = 0;
  GLuint framebuffer = 0;
  GLuint renderbuffer = 0;

 private:
  friend struct GlesSharedState;
  /// Deletes the names now or queues them, and forgets them.
  void HandOverNames(bool deleteNow);

  std::shared_ptr<GlesSharedState> _state;
  GlesResource* _previous = nullptr;
  GlesResource* _next = nullptr;
};

/// A mesh: vertex array, interleaved vertex buffer and index buffer.
class GlesMeshResource final : public GlesResource {
 public:
  using GlesResource::GlesResource;
  std::uint64_t version = 0;
  GLsizei indexCount = 0;
  std::size_t vertexBytes = 0;  // allocated sizes of the buffers
  std::size_t indexBytes = 0;
  int uploads = 0;
};

/// A Texture2D's texture object.
class GlesTextureResource final : public GlesResource {
 public:
  using GlesResource::GlesResource;
  std::uint64_t version = 0;
  int width = 0;
  int height = 0;
  GLint filter = 0;  // as last set on the texture object
  GLint wrap = 0;
  bool alpha8 = false;  // stored as one swizzled red channel
};

/// A render texture: framebuffer, colour texture and depth renderbuffer.
class GlesTargetResource final : public GlesResource {
 public:
  using GlesResource::GlesResource;
  std::uint64_t version = 0;
  int width = 0;
  int height = 0;
  bool complete = false;
};

}  // namespace engine
