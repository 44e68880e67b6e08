// Routes the primary pointer to widgets: presses, releases, clicks and drags go to the topmost
// raycast target under the pointer on the screen-space canvases, and from there up to the
// nearest object that handles them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/world.h"

namespace engine {

/// Add one to a scene. While active and enabled it reads the world's pointer at the start of
/// every frame (before the fixed steps and Update), so handlers run before the game's Update
/// sees the same input. With several, only the first enabled one works.
///
/// Targets: the topmost graphic with RaycastTarget on, in canvas sorting order, then hierarchy
/// order (later siblings on top), skipping inactive objects and subtrees whose CanvasGroup
/// does not block raycasts, and parts clipped away by a scroll view. A widget that is not
/// interactable still takes the hit (it hides what is behind it) but ignores it.
///
/// A click is a press and a release whose nearest click handler is the same object, with no
/// drag in between that went to another object. A drag starts when the pointer has moved
/// DragThreshold() pixels from where it went down.
class EventSystem : public Behaviour {
 public:
  static constexpr float DEFAULT_DRAG_THRESHOLD = 10.0f;

  /// The event system that processes input in `world`, or nullptr.
  [[nodiscard]] static EventSystem* Current(World& world);
  /// Whether the pointer is over a raycast target of a screen-space canvas in `world`; false
  /// when the world has no working event system.
  [[nodiscard]] static bool IsPointerOverUi(World& world);

  /// Pixels; negative values are refused.
  [[nodiscard]] float DragThreshold() const { return _dragThreshold; }
  void SetDragThreshold(float pixels);

  /// True when the pointer is over a raycast target of a screen-space canvas this frame, so
  /// the game can ignore swipes that start on a button. False while this event system is not
  /// working.
  [[nodiscard]] bool IsPointerOverUi() const;
  /// The pointer as last processed.
  [[nodiscard]] const PointerEventData& Pointer() const { return _pointer; }

  /// Calls `call(handler)` on every live component of `target` that implements `Handler`
  /// (behaviours must be active and enabled). Exceptions are logged, not passed on. True when
  /// at least one handler was called.
  template <class Handler, class F>
  static bool Execute(GameObject* target, F&& call) {
    if (target == nullptr) return false;
    const Ref<GameObject> keep(target);
    // A handler may destroy a sibling component at once; the held list keeps every index.
    const World::ComponentWalk walk(*target);
    bool handled = false;
    for (std::size_t i = 0;; ++i) {
      GameObject* object = keep.Get();
      if (object == nullptr || !object->ActiveInHierarchy() || i >= object->ComponentCount()) {
        break;
      }
      Component* component = object->ComponentAt(i);
      auto* handler = dynamic_cast<Handler*>(component);
      if (handler == nullptr || !IsLiveHandler(component)) continue;
      handled = true;
      try {
        call(*handler);
      } catch (...) {
        ReportHandlerException();
      }
    }
    return handled;
  }

  /// The nearest object from `start` upwards with a live `Handler`, or nullptr.
  template <class Handler>
  [[nodiscard]] static GameObject* GetEventHandler(GameObject* start) {
    for (Transform* t = start != nullptr ? start->GetTransform() : nullptr; t != nullptr;
         t = t->Parent()) {
      GameObject* object = t->GetGameObject();
      for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* component = object->ComponentAt(i);
        if (dynamic_cast<Handler*>(component) != nullptr && IsLiveHandler(component)) {
          return object;
        }
      }
    }
    return nullptr;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static bool IsLiveHandler(Component* component);
  static void ReportHandlerException();

  void ProcessFrame();
  void Press();
  void ProcessDrag();
  void Release();
  /// Ends a press in progress: pointer up and end of drag, without a click.
  void CancelPress();
  // Ends a drag in progress and forgets the press, after a release or a cancel.
  void EndDragAndForgetPress();

  PointerEventData _pointer;
  float _dragThreshold = DEFAULT_DRAG_THRESHOLD;
  bool _pressed = false;
  mutable std::uint64_t _hoverFrame = 0;
  mutable Ref<GameObject> _hover;
};

}  // namespace engine
