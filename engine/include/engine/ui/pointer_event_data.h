// What the event system tells widgets about the pointer: where it is, where it went down,
// which objects it pressed and drags, and the handler interfaces widgets implement.
#pragma once

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

/// The state of the primary pointer, in screen pixels from the bottom-left. Handed to every
/// handler; the objects are handles, so a destroyed target reads as none.
struct PointerEventData {
  Vector2 position{0.0f};
  /// Movement since the previous frame.
  Vector2 delta{0.0f};
  Vector2 pressPosition{0.0f};
  /// The object under the pointer as of the last raycast (a graphic's object), or none.
  Ref<GameObject> pointerCurrentRaycast;
  /// The object the pointer went down on (the raycast hit, before handler lookup).
  Ref<GameObject> rawPointerPress;
  /// The object that took the press: the nearest one, from the hit upwards, with a pointer-down
  /// or click handler.
  Ref<GameObject> pointerPress;
  /// The object that takes drags started by this press: the nearest one with a drag handler.
  Ref<GameObject> pointerDrag;
  /// A drag is under way: the pointer moved past the drag threshold after the press.
  bool dragging = false;
  /// Releasing now on the pressed object would click it.
  bool eligibleForClick = false;
  /// Handlers of IInitializePotentialDragHandler may clear this to start dragging at once.
  bool useDragThreshold = true;
  /// Real time of the last click, seconds.
  double clickTime = 0.0;
};

/// The pointer went down on this object (or on a child that has no handler of its own).
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};

/// The pointer that went down on this object went up (anywhere).
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};

/// The pointer went down and up on this object without a drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};

/// A press landed on this drag target: a drag may follow (scroll views stop coasting here).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace engine
