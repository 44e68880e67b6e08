// A camera: what part of the world is drawn, and where on the screen or into which render
// texture. Its matrices and point conversions are exactly those used for drawing, and work
// without any drawing backend.
//
// Conventions: the camera looks along its transform's forward (+z), x right, y up. View space
// keeps that frame (left-handed, visible points have positive z). Viewport points run from
// (0, 0) at the bottom left to (1, 1) at the top right of the camera's rectangle; screen
// points are pixels from the bottom left of the target (the screen or the render texture).
// In both, z is the distance in front of the camera along its forward.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/ray.h"
#include "engine/render/render_texture.h"
#include "engine/visual_changes.h"

namespace engine {

class World;

enum class CameraClearFlags {
  Color,   // clear to the background colour and clear depth
  Depth,   // keep the colour drawn so far, clear depth
  Nothing  // draw over what is there
};

class Camera : public Behaviour {
 public:
  Camera();

  /// Vertical field of view in degrees, limited to [0.01, 179]; a value that is not a number
  /// is refused with a warning.
  [[nodiscard]] float FieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees);
  /// The distance to the near clip plane: finite, above zero and below the far plane. Other
  /// values are refused with a warning and the plane stays where it was.
  [[nodiscard]] float NearClipPlane() const { return _near; }
  void SetNearClipPlane(float distance);
  /// The distance to the far clip plane: finite and beyond the near plane; others are refused
  /// with a warning.
  [[nodiscard]] float FarClipPlane() const { return _far; }
  void SetFarClipPlane(float distance);
  /// Sets both planes at once (to move the range past where one plane is now); refused with
  /// a warning, both kept, unless 0 < near < far and both are finite.
  void SetClipPlanes(float nearDistance, float farDistance);

  /// Width over height of the camera's pixel rectangle, unless set explicitly.
  [[nodiscard]] float Aspect() const;
  void SetAspect(float aspect) { SetDrawnValue(_aspectOverride, aspect > 0.0f ? aspect : 0.0f); }
  /// Goes back to following the target's shape.
  void ResetAspect() { SetDrawnValue(_aspectOverride, 0.0f); }

  [[nodiscard]] bool Orthographic() const { return _orthographic; }
  void SetOrthographic(bool orthographic) { SetDrawnValue(_orthographic, orthographic); }
  /// Half the height of the view in world units, when orthographic. Sizes that are not finite
  /// and above zero are refused with a warning.
  [[nodiscard]] float OrthographicSize() const { return _orthographicSize; }
  void SetOrthographicSize(float size);

  [[nodiscard]] CameraClearFlags ClearFlags() const { return _clearFlags; }
  void SetClearFlags(CameraClearFlags flags) { SetDrawnValue(_clearFlags, flags); }
  [[nodiscard]] Color BackgroundColor() const { return _background; }
  void SetBackgroundColor(Color color) { SetDrawnValue(_background, color); }
  /// Cameras draw in increasing depth; later ones draw over earlier ones.
  [[nodiscard]] float Depth() const { return _depth; }
  void SetDepth(float depth) { SetDrawnValue(_depth, depth); }
  /// One bit per object layer (bit n for layer n, 0 to 31); objects on other layers are not
  /// drawn. All layers by default.
  [[nodiscard]] std::uint32_t CullingMask() const { return _cullingMask; }
  void SetCullingMask(std::uint32_t mask) { SetDrawnValue(_cullingMask, mask); }

  /// Draws into this texture instead of the screen; nullptr: the screen.
  [[nodiscard]] const std::shared_ptr<RenderTexture>& TargetTexture() const { return _target; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) {
    SetDrawnValue(_target, std::move(target));
  }
  /// The part of the target drawn to, normalised (0..1 from the bottom left). Full by default.
  /// Set rectangles are cut to the target: {-0.5, 0, 1, 1} keeps {0, 0, 0.5, 1}, and one
  /// wholly outside becomes empty (nothing is drawn). A rectangle with a component that is not
  /// finite is refused with a warning.
  [[nodiscard]] engine::Rect Rect() const { return _rect; }
  void SetRect(const engine::Rect& rect);
  /// The same in pixels of the target.
  [[nodiscard]] engine::Rect PixelRect() const;
  /// The target's size in pixels: the render texture's, or the world's screen.
  [[nodiscard]] Vector2Int TargetSize() const;

  /// Marks the camera as a main camera; Main() is the first created of the enabled ones.
  [[nodiscard]] bool IsMain() const { return _isMain; }
  void SetIsMain(bool isMain) { SetDrawnValue(_isMain, isMain); }

  // Matrices.
  /// World to view space: the inverse of the camera's position and rotation (scale ignored).
  [[nodiscard]] Matrix4x4 WorldToCameraMatrix() const;
  [[nodiscard]] Matrix4x4 CameraToWorldMatrix() const;
  /// View space to clip space: near maps to depth −1, far to +1.
  [[nodiscard]] Matrix4x4 ProjectionMatrix() const;

  // Points.
  [[nodiscard]] Vector3 WorldToViewportPoint(Vector3 position) const;
  [[nodiscard]] Vector3 ViewportToWorldPoint(Vector3 position) const;
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 position) const;
  [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 position) const;
  [[nodiscard]] Vector3 ScreenToViewportPoint(Vector3 position) const;
  [[nodiscard]] Vector3 ViewportToScreenPoint(Vector3 position) const;
  /// From the near plane through the point (z ignored), direction unit length.
  [[nodiscard]] Ray ViewportPointToRay(Vector3 position) const;
  [[nodiscard]] Ray ScreenPointToRay(Vector3 position) const;

  /// The first created enabled camera marked main, in the current world; nullptr when none.
  [[nodiscard]] static Camera* Main();
  [[nodiscard]] static Camera* Main(World& world);

  /// Draws this camera now into its target, with the canvases of cameraRendered. Works on a
  /// disabled camera too: disable it to draw it only when asked (pictures on demand). False
  /// when the world has no drawing device or the camera's object is hidden.
  bool Render();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;

  float _fieldOfView = 60.0f;
  float _near = 0.3f;
  float _far = 1000.0f;
  float _aspectOverride = 0.0f;
  bool _orthographic = false;
  float _orthographicSize = 5.0f;
  CameraClearFlags _clearFlags = CameraClearFlags::Color;
  Color _background{0.19f, 0.3f, 0.47f, 1.0f};
  float _depth = 0.0f;
  std::uint32_t _cullingMask = 0xFFFFFFFFu;
  std::shared_ptr<RenderTexture> _target;
  engine::Rect _rect{0.0f, 0.0f, 1.0f, 1.0f};
  bool _isMain = false;
  std::uint64_t _serial;  // creation order, for Main()
};

}  // namespace engine
