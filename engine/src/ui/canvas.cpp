// Canvas: registration, scale factor and pixel density.
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

constexpr float MIN_PIXELS_PER_UNIT = 1.0f / 64.0f;
constexpr float MAX_PIXELS_PER_UNIT = 64.0f;

/// Quarter-octave steps: text is rasterised again only when the density changes by ~19 %.
float QuantizeDensity(float pixelsPerUnit) {
  const float clamped = Clamp(pixelsPerUnit, MIN_PIXELS_PER_UNIT, MAX_PIXELS_PER_UNIT);
  return std::exp2(std::round(std::log2(clamped) * 4.0f) / 4.0f);
}

}  // namespace

void Canvas::Awake() {
  if (GetComponent<RectTransform>() == nullptr) GetGameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  _forceRebuild = true;
  UiSystem::Of(GetWorld()).RegisterCanvas(*this);
}

void Canvas::OnDisable() {
  if (UiSystem* ui = GetWorld().FindSubsystem<UiSystem>()) ui->UnregisterCanvas(*this);
}

RectTransform* Canvas::GetRectTransform() const {
  if (RectTransform* rect = _rectTransform.Get()) return rect;
  RectTransform* rect = GetComponent<RectTransform>();
  _rectTransform = rect;
  return rect;
}

float Canvas::ScaleFactor() const {
  const auto* scaler = GetComponent<CanvasScaler>();
  if (scaler != nullptr && scaler->IsActiveAndEnabled()) {
    World& world = GetWorld();
    const ScreenInfo& screen = world.GetScreen();
    return scaler->ComputeScaleFactor(
        Vector2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
  }
  return _scaleFactor;
}

void Canvas::SetScaleFactor(float factor) {
  if (!(factor > 0.0f) || !std::isfinite(factor)) {
    Debug::LogErrorFormat("[Canvas] scale factor must be positive, got {}", factor);
    return;
  }
  _scaleFactor = factor;
  NoteChanged();
}

float Canvas::PixelsPerUnit() const {
  if (_renderMode == CanvasRenderMode::ScreenSpaceOverlay) return ScaleFactor();
  return _appliedPixelsPerUnit;
}

void Canvas::ObservePixelsPerUnit(float pixelsPerUnit, std::uint64_t frame) {
  if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) return;
  if (frame != _observedFrame) {
    _observedFrame = frame;
    _observedPixelsPerUnit = pixelsPerUnit;
  } else {
    _observedPixelsPerUnit = std::max(_observedPixelsPerUnit, pixelsPerUnit);
  }
  _appliedPixelsPerUnit = QuantizeDensity(_observedPixelsPerUnit);
}

bool Canvas::IsRootCanvas() const {
  // Only the objects above decide, and any change among them (hierarchy, active states,
  // components or their enabling) raises the structure serial of the topmost transform, to a
  // value no transform had before: a canvas moved under another top sees a new one too.
  const Transform* transform = GetTransform();
  const Transform* top = transform;
  while (top->Parent() != nullptr) top = top->Parent();
  const std::uint64_t serial = top->SubtreeStructureSerial();
  if (serial == _rootCheckedSerial && serial != 0) return _isRoot;
  _rootCheckedSerial = serial;
  _isRoot = true;
  for (const Transform* t = transform->Parent(); t != nullptr; t = t->Parent()) {
    const auto* canvas = t->GetGameObject()->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->IsActiveAndEnabled()) {
      _isRoot = false;
      break;
    }
  }
  return _isRoot;
}

}  // namespace engine
