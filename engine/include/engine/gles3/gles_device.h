// The OpenGL ES 3 drawing backend. It draws into whatever ES 3 context is current on the
// calling thread: an SDL window's, or an EGL surfaceless one (tests, headless screenshots).
// The context must stay current on that thread from Create until the device is destroyed.
//
// Assets (meshes, textures, render textures) get their GPU copies on first draw and keep
// them until they change (Version()) or die; the device frees whatever is left when it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/graphics_device.h"

namespace engine {

/// The GLSL ES 3.00 sources a device compiles. The scene pair is built twice, once with
/// "#define LIT 1" after the version line (lit materials) and once without (unlit).
struct GlesShaderSources {
  std::string sceneVertex;
  std::string sceneFragment;
  std::string uiVertex;
  std::string uiFragment;

  /// The engine's own shaders.
  [[nodiscard]] static GlesShaderSources Defaults();
};

/// Work done by a device since it was created.
struct GlesDeviceStats {
  std::uint64_t drawCalls = 0;
  std::uint64_t meshUploads = 0;
  std::uint64_t textureUploads = 0;
};

class GlesDevice final : public GraphicsDevice {
 public:
  /// Compiles the shaders and creates the shared buffers in the current context. nullptr, with
  /// the reason in `*error` (a missing context, a shader that fails to compile), on failure.
  [[nodiscard]] static std::unique_ptr<GlesDevice> Create(std::string* error);
  /// The same with other shader sources (the engine's own through Defaults()); a source that
  /// does not compile or link gives nullptr and the GL info log in `*error`.
  [[nodiscard]] static std::unique_ptr<GlesDevice> Create(const GlesShaderSources& sources,
                                                          std::string* error);
  ~GlesDevice() override;

  void DrawUi(const UiMesh& mesh, const Matrix4x4& matrix, bool depthTest) override;
  void DrawLines(std::span<const UiVertex> vertices, const Matrix4x4& matrix,
                 bool depthTest) override;
  bool ReadPixels(int x, int y, int width, int height, Texture2D& out) override;
  bool SetRenderTarget(const RenderTexture* target) override;
  void SetViewport(int x, int y, int width, int height) override;
  void Clear(bool clearColor, bool clearDepth, Color color) override;
  void SetSceneConstants(const SceneConstants& constants) override;
  void DrawMesh(const Mesh& mesh, const Material& material, const Matrix4x4& localToWorld) override;
  void DrawMeshInstanced(const Mesh& mesh, const Material& material,
                         std::span<const Matrix4x4> localToWorld) override;

  /// The framebuffer object that stands for the back buffer, and its size. Create takes the
  /// framebuffer bound at that moment (0 for a window) and the viewport as its size; the
  /// render system passes the screen's size before each frame.
  void SetBackBuffer(unsigned framebuffer, int width, int height);
  void SetBackBufferSize(int width, int height) override;
  [[nodiscard]] int BackBufferWidth() const;
  [[nodiscard]] int BackBufferHeight() const;

  /// Waits until every command sent has been carried out (benchmarks, before timing).
  void Finish();
  [[nodiscard]] const GlesDeviceStats& Stats() const;

 private:
  struct Impl;
  explicit GlesDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
