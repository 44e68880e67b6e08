// The keys of the input event bus: the four swipes the input controller raises, plus drag
// values that nothing raises.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tessellon::Common {

enum class InputEvent : std::int32_t {
  None = 0,
  Swipe_Left = 1,
  Swipe_Right = 2,
  Swipe_Up = 3,
  Swipe_Down = 4,
  DragStart = 5,
  DragEnd = 6,
  Drag_Left = 7,
  Drag_Right = 8,
  Drag_Up = 9,
  Drag_Down = 10,
};

/// The enumerator's name ("Swipe_Left"); "Unknown" for other values.
[[nodiscard]] constexpr std::string_view InputEventName(InputEvent event) {
  switch (event) {
    case InputEvent::None: return "None";
    case InputEvent::Swipe_Left: return "Swipe_Left";
    case InputEvent::Swipe_Right: return "Swipe_Right";
    case InputEvent::Swipe_Up: return "Swipe_Up";
    case InputEvent::Swipe_Down: return "Swipe_Down";
    case InputEvent::DragStart: return "DragStart";
    case InputEvent::DragEnd: return "DragEnd";
    case InputEvent::Drag_Left: return "Drag_Left";
    case InputEvent::Drag_Right: return "Drag_Right";
    case InputEvent::Drag_Up: return "Drag_Up";
    case InputEvent::Drag_Down: return "Drag_Down";
  }
  return "Unknown";
}

}  // namespace Tessellon::Common
