// Cuts what is drawn under a rectangle to that rectangle, and keeps the pointer from hitting
// the parts cut away.
#pragma once

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {

class RectTransform;

/// While active and enabled, the graphics on this object and below it draw only inside its
/// rectangle (an axis-aligned clip rectangle in canvas space; nested masks intersect).
class RectMask2D : public Behaviour {
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<RectTransform> _clipped;
};

}  // namespace engine
