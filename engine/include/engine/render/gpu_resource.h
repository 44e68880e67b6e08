// The drawing backend's side of an asset (a texture, a mesh): created by the backend on first
// draw and owned by the asset, so it goes away with it.
#pragma once

namespace engine {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
  GpuResource(const GpuResource&) = delete;
  GpuResource& operator=(const GpuResource&) = delete;

 protected:
  GpuResource() = default;
};

}  // namespace engine
