// Camera matrices and point conversions, written out from the projection so that the
// conversions agree exactly with what is drawn.
#include "engine/render/camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/render_system.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {
namespace {

// Holds a camera's lens settings, builds its view and projection matrices from them, and converts
// points between world, viewport and screen space. Setters refuse unusable values with a warning
// and keep the old ones, so the matrices can rely on what is stored. Conversions meet in viewport
// space: the matrices link it to the world, the pixel rectangle links it to the screen, and z
// carries the view depth throughout. Matrices are computed anew on each call, so a moved transform
// or resized target counts at once. Enabling and disabling add the camera to its world's render
// system and remove it.
std::atomic<std::uint64_t> g_cameraSerial{0};

// Keeps the divisions below finite for degenerate settings.
constexpr float kTiny = 1e-6f;

float SafeDepthRange(float nearPlane, float farPlane) {
  const float range = farPlane - nearPlane;
  return std::abs(range) < kTiny ? kTiny : range;
}

}  // namespace

// The atomic increment gives cameras distinct numbers even when they are made on several threads;
// the first gets 1.
Camera::Camera() : _serial(++g_cameraSerial) {}

// NaN has to be caught before the clamp, which would pass it through because every comparison with
// NaN is false. Infinities need no such check: they clamp to 0.01 or 179.
void Camera::SetFieldOfView(float degrees) {
  if (std::isnan(degrees)) {
    Debug::LogWarning(fmt::format("[Camera] {}: field of view {} refused; keeping {}",
                                  GetGameObject()->Name(), degrees, _fieldOfView));
    return;
  }
  SetDrawnValue(_fieldOfView, std::clamp(degrees, 0.01f, 179.0f));
}

// The new near plane is checked against the current far plane, so order matters when both move.
// Going from 1..10 to 20..30, setting near first is refused (20 is not below 10); set far first or
// use SetClipPlanes.
void Camera::SetNearClipPlane(float distance) { SetClipPlanes(distance, _far); }

void Camera::SetFarClipPlane(float distance) { SetClipPlanes(_near, distance); }

// Both distances are checked before either is stored, so a refused pair changes nothing. The
// negated comparisons also catch NaN.
void Camera::SetClipPlanes(float nearDistance, float farDistance) {
  // A near plane at or behind the eye divides by zero or flips the depth; a far plane at or
  // before it leaves no depth range.
  if (!(nearDistance > 0.0f) || !std::isfinite(nearDistance) || !std::isfinite(farDistance) ||
      !(farDistance > nearDistance)) {
    Debug::LogWarning(fmt::format(
        "[Camera] {}: clip planes near {} far {} refused (need 0 < near < far, finite); keeping "
        "near {} far {}",
        GetGameObject()->Name(), nearDistance, farDistance, _near, _far));
    return;
  }
  SetDrawnValue(_near, nearDistance);
  SetDrawnValue(_far, farDistance);
}

void Camera::SetOrthographicSize(float size) {
  if (!(size > 0.0f) || !std::isfinite(size)) {
    Debug::LogWarning(fmt::format(
        "[Camera] {}: orthographic size {} refused (must be finite and above 0); keeping {}",
        GetGameObject()->Name(), size, _orthographicSize));
    return;
  }
  SetDrawnValue(_orthographicSize, size);
}

void Camera::SetRect(const engine::Rect& rect) {
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
      !std::isfinite(rect.height)) {
    Debug::LogWarning(fmt::format("[Camera] {}: viewport rect ({}, {}, {}, {}) refused",
                                  GetGameObject()->Name(), rect.x, rect.y, rect.width,
                                  rect.height));
    return;
  }
  // The part of the rectangle that lies on the target; empty when none does.
  const float xMin = Clamp01(rect.x);
  const float yMin = Clamp01(rect.y);
  // Edges are clamped rather than the size, so a rectangle hanging off the left shrinks: x −0.25
  // with width 0.5 becomes x 0 with width 0.25.
  const float xMax = Clamp01(rect.x + rect.width);
  const float yMax = Clamp01(rect.y + rect.height);
  SetDrawnValue(_rect,
           engine::Rect{xMin, yMin, std::max(xMax - xMin, 0.0f), std::max(yMax - yMin, 0.0f)});
}

Vector2Int Camera::TargetSize() const {
  if (_target) return {_target->Width(), _target->Height()};
  const ScreenInfo& screen = GetWorld().GetScreen();
  return {std::max(screen.width, 1), std::max(screen.height, 1)};
}

Rect Camera::PixelRect() const {
  const Vector2Int size = TargetSize();
  const auto w = static_cast<float>(size.x);
  const auto h = static_cast<float>(size.y);
  return engine::Rect{_rect.x * w, _rect.y * h, _rect.width * w, _rect.height * h};
}

float Camera::Aspect() const {
  if (_aspectOverride > 0.0f) return _aspectOverride;
  const engine::Rect pixels = PixelRect();
  // An empty viewport would divide by zero here or give aspect 0, by which the projection divides.
  if (pixels.width <= 0.0f || pixels.height <= 0.0f) return 1.0f;
  return pixels.width / pixels.height;
}

// Inverts the camera's pose by hand: move by the negated position first, then undo the rotation.
// The transform's scale is left out here and in CameraToWorldMatrix, so the two stay inverses of
// each other.
Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform* t = GetTransform();
  const Matrix4x4 rotation = glm::mat4_cast(Inverse(t->Rotation()));
  Matrix4x4 translation{1.0f};
  translation[3] = Vector4(-t->Position(), 1.0f);
  return rotation * translation;
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
  const Transform* t = GetTransform();
  return TRS(t->Position(), t->Rotation(), VECTOR3_ONE);
}

// Maps view depth near..far to −1..1 in both modes. With near 1 and far 3 the perspective terms
// are 2 and −3: depth 1 gives (2 − 3) / 1 = −1 and depth 3 gives (6 − 3) / 3 = 1.
Matrix4x4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  const float range = SafeDepthRange(_near, _far);
  Matrix4x4 m{0.0f};
  if (_orthographic) {
    const float halfHeight = std::abs(_orthographicSize) < kTiny ? kTiny : _orthographicSize;
    m[0][0] = 1.0f / (halfHeight * aspect);
    m[1][1] = 1.0f / halfHeight;
    m[2][2] = 2.0f / range;
    m[3][2] = -(_far + _near) / range;
    m[3][3] = 1.0f;
  } else {
    // The field of view is vertical: at 90 degrees f is 1, so a point as high as it is deep lands
    // on the top edge.
    const float f = 1.0f / std::tan(_fieldOfView * DEG2RAD * 0.5f);
    m[0][0] = f / aspect;
    m[1][1] = f;
    m[2][2] = (_far + _near) / range;
    m[2][3] = 1.0f;  // w = view z: the camera looks along +z
    m[3][2] = -2.0f * _far * _near / range;
  }
  return m;
}

Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
  const Vector4 view = WorldToCameraMatrix() * Vector4(position, 1.0f);
  const Vector4 clip = ProjectionMatrix() * view;
  float w = clip.w;
  // A point level with the eye has w near 0; the floor keeps the division finite and keeps the
  // sign.
  if (std::abs(w) < kTiny) w = w < 0.0f ? -kTiny : kTiny;
  return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

// Takes z as view depth, as WorldToViewportPoint returns it. In perspective, depth 0 gives the
// camera's own position whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(Vector3 position) const {
  const Matrix4x4 projection = ProjectionMatrix();
  const float ndcX = position.x * 2.0f - 1.0f;
  const float ndcY = position.y * 2.0f - 1.0f;
  const float z = position.z;
  // Inverse of the projection at view depth z: x_ndc = P00 x / w with w = z (perspective)
  // or 1 (orthographic).
  const float w = _orthographic ? 1.0f : z;
  const Vector4 view(ndcX * w / projection[0][0], ndcY * w / projection[1][1], z, 1.0f);
  return Vector3(CameraToWorldMatrix() * view);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 position) const {
  const engine::Rect pixels = PixelRect();
  return Vector3(pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height,
                 position.z);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position) const {
  const engine::Rect pixels = PixelRect();
  const float w = pixels.width > 0.0f ? pixels.width : 1.0f;
  const float h = pixels.height > 0.0f ? pixels.height : 1.0f;
  return Vector3((position.x - pixels.x) / w, (position.y - pixels.y) / h, position.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
  return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

// The ray starts on the near plane, not at the eye. Orthographic rays all run along the camera's
// forward axis; perspective ones fan out from its position.
Ray Camera::ViewportPointToRay(Vector3 position) const {
  const Vector3 onNear = ViewportToWorldPoint(Vector3(position.x, position.y, _near));
  const Transform* t = GetTransform();
  Vector3 direction = _orthographic ? t->Forward() : Normalized(onNear - t->Position());
  // Far from the origin a small near distance can vanish in rounding, which leaves no direction to
  // normalise.
  if (SqrMagnitude(direction) == 0.0f) direction = t->Forward();
  return Ray{onNear, direction};
}

Ray Camera::ScreenPointToRay(Vector3 position) const {
  return ViewportPointToRay(ScreenToViewportPoint(position));
}

Camera* Camera::Main() {
  World* world = World::Current();
  return world != nullptr ? Main(*world) : nullptr;
}

Camera* Camera::Main(World& world) {
  const RenderSystem* system = world.FindSubsystem<RenderSystem>();
  return system != nullptr ? system->MainCamera() : nullptr;
}

bool Camera::Render() { return RenderSystem::Of(GetWorld()).RenderCamera(*this); }

void Camera::OnEnable() {
  RenderSystem::Of(GetWorld()).AddCamera(*this);
  VisualChanges::Note();
}

void Camera::OnDisable() {
  RenderSystem::Of(GetWorld()).RemoveCamera(*this);
  VisualChanges::Note();
}

}  // namespace engine
