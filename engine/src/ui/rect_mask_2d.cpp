// RectMask2D: asks its rectangle to clip while enabled.
#include "engine/ui/rect_mask_2d.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void RectMask2D::OnEnable() {
  auto* rect = GetComponent<RectTransform>();
  if (rect == nullptr) rect = GetGameObject()->AddComponent<RectTransform>();
  rect->AddClipRequest();
  _clipped = rect;
}

void RectMask2D::OnDisable() {
  if (RectTransform* rect = _clipped.Get()) rect->RemoveClipRequest();
  _clipped.Reset();
}

}  // namespace engine
