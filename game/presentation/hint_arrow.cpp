// Places the arrow's canvas at the middle of the hinted slide, turned flat and along it.
#include "game/presentation/hint_arrow.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/board/board.h"

namespace Tessellon::Common {

namespace {

// The tail starts clear of the hero; the tip reaches a little past the destination's centre.
constexpr float TAIL_OFFSET = 0.42f;
constexpr float TIP_OVERSHOOT = 0.28f;
// The head's length along the arrow, as a share of the arrow's width.
constexpr float HEAD_LENGTH = 0.9f;
constexpr float SHAFT_WIDTH = 0.42f;

}  // namespace

void HintArrow::Show(engine::Vector2 from, engine::Vector2 to) {
  _from = from;
  _to = to;
  const engine::Vector3 start = Board::BoardToWorldPos(from);
  const engine::Vector3 end = Board::BoardToWorldPos(to);
  engine::Vector3 along = end - start;
  along.y = 0.0f;
  const float distance = std::sqrt(along.x * along.x + along.z * along.z);
  if (distance < 1e-4f) {
    Hide();
    return;
  }
  along /= distance;
  const engine::Vector3 tail = start + along * TAIL_OFFSET;
  const engine::Vector3 tip = end + along * TIP_OVERSHOOT;
  const float length = std::max(distance + TIP_OVERSHOOT - TAIL_OFFSET, _width * HEAD_LENGTH);

  engine::Transform* transform = GetTransform();
  const engine::Vector3 middle = (tail + tip) * 0.5f;
  transform->SetPosition(engine::Vector3(middle.x, HEIGHT, middle.z));
  // Flat on the floor facing up, its x axis turned from world +x onto the slide.
  const float yaw = engine::RAD2DEG * std::atan2(-along.z, along.x);
  transform->SetRotation(engine::Euler(90.0f, yaw, 0.0f));

  const float head = std::min(_width * HEAD_LENGTH, length);
  const float shaft = length - head;
  if (auto* rect = GetGameObject()->GetComponent<engine::RectTransform>(); rect != nullptr) {
    rect->SetSizeDelta(engine::Vector2(length, _width) / CANVAS_SCALE);
  }
  if (engine::RectTransform* rect = _shaft.Get(); rect != nullptr) {
    rect->SetAnchoredPosition(engine::Vector2(shaft * 0.5f, 0.0f) / CANVAS_SCALE);
    rect->SetSizeDelta(engine::Vector2(shaft + 0.02f, _width * SHAFT_WIDTH) / CANVAS_SCALE);
    rect->GetGameObject()->SetActive(shaft > 0.0f);
  }
  if (engine::RectTransform* rect = _head.Get(); rect != nullptr) {
    rect->SetAnchoredPosition(engine::Vector2(-head * 0.5f, 0.0f) / CANVAS_SCALE);
    rect->SetSizeDelta(engine::Vector2(head, _width) / CANVAS_SCALE);
  }
  GetGameObject()->SetActive(true);
}

void HintArrow::Hide() { GetGameObject()->SetActive(false); }

bool HintArrow::IsShown() const { return GetGameObject()->ActiveSelf(); }

void HintArrow::Wire(engine::RectTransform* shaft, engine::RectTransform* head, float width) {
  _shaft = shaft;
  _head = head;
  _width = width;
}

}  // namespace Tessellon::Common
