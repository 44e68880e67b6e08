// The drawing interface the scene, text and user-interface code draw through. The GLES3
// backend implements it; without one (headless runs) nothing is drawn and nothing else changes.
#pragma once

#include <span>

#include "engine/math.h"
#include "engine/render/ui_mesh.h"

namespace engine {

class Mesh;
class Material;
class RenderTexture;

/// What every scene draw of one camera shares: its matrices and the world's lighting.
struct SceneConstants {
  Matrix4x4 view{1.0f};
  Matrix4x4 projection{1.0f};
  Matrix4x4 viewProjection{1.0f};
  Vector3 cameraPosition{0.0f};
  /// The direction the light travels (the light's forward), unit length.
  Vector3 lightDirection{0.0f, -1.0f, 0.0f};
  /// The light's colour times its intensity; black when the world has no light.
  Color lightColor = Color::BLACK;
  Color ambient{0.4f, 0.4f, 0.4f, 1.0f};
  /// Linear fog by distance from the camera, from fogStart (none) to fogEnd (all fog colour).
  bool fog = false;
  Color fogColor = Color::GRAY;
  float fogStart = 0.0f;
  float fogEnd = 100.0f;
};

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  /// Draws flat geometry alpha-blended, without writing depth, in command order. `matrix`
  /// takes the mesh's vertices to clip space. With `depthTest` the geometry is hidden behind
  /// nearer scene geometry (world-space canvases); without, it covers everything drawn before.
  virtual void DrawUi(const UiMesh& mesh, const Matrix4x4& matrix, bool depthTest) = 0;

  /// Copies a rectangle of the target being drawn to (the window's back buffer unless a
  /// render texture is bound), bottom row first, into `out`, resizing it to width × height.
  /// False, with `out` unchanged, when the rectangle is empty or outside the target.
  virtual bool ReadPixels(int x, int y, int width, int height, Texture2D& out) = 0;

  // Scene drawing. These do nothing by default, so a device that draws only flat geometry (a
  // recording fake in tests) need not implement them.

  /// The back buffer's size in pixels (the screen's), given before drawing into it.
  virtual void SetBackBufferSize(int width, int height) { (void)width, (void)height; }
  /// Draws into `target` from now on; nullptr: the back buffer. False (the previous target
  /// stays bound) when the target's buffers cannot be made.
  virtual bool SetRenderTarget(const RenderTexture* target) {
    (void)target;
    return false;
  }
  /// The pixel rectangle of the target that clip space maps to, from the bottom left.
  virtual void SetViewport(int x, int y, int width, int height) {
    (void)x, (void)y, (void)width, (void)height;
  }
  /// Clears the viewport's colour and/or depth.
  virtual void Clear(bool clearColor, bool clearDepth, Color color) {
    (void)clearColor, (void)clearDepth, (void)color;
  }
  /// Matrices and lighting for the DrawMesh calls that follow.
  virtual void SetSceneConstants(const SceneConstants& constants) { (void)constants; }
  /// Draws a mesh with depth testing, culling back faces unless the material is double-sided;
  /// transparent materials blend and leave depth alone. Meshes that are not drawable are
  /// skipped.
  virtual void DrawMesh(const Mesh& mesh, const Material& material, const Matrix4x4& localToWorld) {
    (void)mesh, (void)material, (void)localToWorld;
  }
  /// Draws each pair of vertices as a thin line segment (one pixel wide), alpha-blended,
  /// without writing depth; `matrix` takes the vertices to clip space and their uv is unused.
  /// With `depthTest` a segment is hidden behind nearer scene geometry; without, it covers
  /// everything drawn before. An odd last vertex is ignored.
  virtual void DrawLines(std::span<const UiVertex> vertices, const Matrix4x4& matrix,
                         bool depthTest) {
    (void)vertices, (void)matrix, (void)depthTest;
  }
  /// Draws the mesh once per matrix, in order, as DrawMesh would one after another. A backend
  /// that can draws them all with one call; by default each goes through DrawMesh.
  virtual void DrawMeshInstanced(const Mesh& mesh, const Material& material,
                                 std::span<const Matrix4x4> localToWorld) {
    for (const Matrix4x4& matrix : localToWorld) DrawMesh(mesh, material, matrix);
  }

 protected:
  GraphicsDevice() = default;
};

}  // namespace engine
