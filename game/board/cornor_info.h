// The four corners of the board in world space, as seen from the player's side: what the
// camera fitting must keep in view.
#pragma once

#include "engine/math.h"

namespace Tessellon::Common {

struct CornorInfo {
  engine::Vector3 LeftBottom{0.0f};
  engine::Vector3 LeftTop{0.0f};
  engine::Vector3 RightBottom{0.0f};
  engine::Vector3 RightTop{0.0f};
};

}  // namespace Tessellon::Common
