// UISimpleRectMatchScaler: the scale factor per mode.
#include "ui/ui_simple_rect_match_scaler.h"

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace Corvantis::UI {

// Derives one uniform scale from the parent's rectangle and the object's own, and sets it as the
// local scale. A missing parent, or a missing RectTransform on either object, logs an error and
// leaves the scale as it was.
void UISimpleRectMatchScaler::Start() {
  const std::string& name = GetGameObject()->Name();
  engine::Transform* parent = GetTransform()->Parent();
  if (parent == nullptr) {
    engine::Debug::LogError("[UISimpleRectMatchScaler.Start] 부모를 찾을 수 없습니다. name: " + name);
    return;
  }
  const auto* parentRect = parent->GetGameObject()->GetComponent<engine::RectTransform>();
  if (parentRect == nullptr) {
    engine::Debug::LogError(
        "[UISimpleRectMatchScaler.Start] 부모가 RectTransform 을 가지고 있지 않습니다. name: " + name);
    return;
  }
  const auto* ownRect = GetComponent<engine::RectTransform>();
  if (ownRect == nullptr) {
    engine::Debug::LogError(
        "[UISimpleRectMatchScaler.Start] 이 오브젝트가 RectTransform 을 가지고 있지 않습니다. name: " +
        name);
    return;
  }
  const engine::Rect p = parentRect->Rect();
  const engine::Rect s = ownRect->Rect();
  float k = 1.0f;
  switch (_matchMode) {
    case EMatchMode::Width:
      k = p.width / s.width;
      break;
    case EMatchMode::Height:
      k = p.height / s.height;
      break;
    case EMatchMode::Expand:
      // The overhang of each side (own size minus parent size) picks the ratio; equal overhangs
      // use the width. An object of 100 × 100 in a parent of 200 × 50 has overhangs of -100 and
      // 50, so the height decides and k is 0.5.
      k = s.width - p.width < s.height - p.height ? p.height / s.height : p.width / s.width;
      break;
  }
  // An empty rectangle has no size to match.
  if (!std::isfinite(k)) {
    engine::Debug::LogError(
        "[UISimpleRectMatchScaler.Start] 크기가 0 인 RectTransform 은 맞출 수 없습니다. name: " + name);
    return;
  }
  GetTransform()->SetLocalScale(engine::Vector3(k));
}

}  // namespace Corvantis::UI
