// EventSystem: presses, releases, clicks and drags of the primary pointer.
#include "engine/ui/event_system.h"

#include <cmath>

#include "engine/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {

namespace {

// Turns the world's pointer state into press, release, click and drag calls on the handlers of
// game objects. OnEnable registers with UiSystem and hooks ProcessFrame to frameStarted;
// ProcessFrame copies the pointer into _pointer and then runs Press, ProcessDrag and Release.
// These steps share _pointer, which is passed to the handlers, and _pressed, which holds from
// Press until Release or CancelPress. _hover and _hoverFrame keep the latest raycast result for
// IsPointerOverUi.
GameObject* HitObject(UiSystem& ui, Vector2 position) {
  Graphic* hit = ui.Raycast(position);
  return hit != nullptr ? hit->GetGameObject() : nullptr;
}

}  // namespace

EventSystem* EventSystem::Current(World& world) {
  const UiSystem* ui = world.FindSubsystem<UiSystem>();
  return ui != nullptr ? ui->CurrentEventSystem() : nullptr;
}

bool EventSystem::IsPointerOverUi(World& world) {
  const EventSystem* current = Current(world);
  return current != nullptr && current->IsPointerOverUi();
}

// Only a Behaviour has an enabled state, so any other component counts as live until it is pending
// destruction.
bool EventSystem::IsLiveHandler(Component* component) {
  if (component == nullptr || component->IsPendingDestroy()) return false;
  const auto* behaviour = dynamic_cast<const Behaviour*>(component);
  return behaviour == nullptr || behaviour->IsActiveAndEnabled();
}

// Call it from inside a catch block: std::current_exception gives a null pointer when no exception
// is being handled.
void EventSystem::ReportHandlerException() { Debug::LogException(std::current_exception()); }

void EventSystem::SetDragThreshold(float pixels) {
  // Written as a negated comparison so that NaN is rejected too. A rejected value leaves the old
  // threshold in place.
  if (!(pixels >= 0.0f) || !std::isfinite(pixels)) {
    Debug::LogErrorFormat("[EventSystem] drag threshold must be zero or more, got {}", pixels);
    return;
  }
  _dragThreshold = pixels;
}

void EventSystem::OnEnable() {
  World& world = GetWorld();
  UiSystem::Of(world).RegisterEventSystem(*this);
  world.frameStarted.Add({this, &EventSystem::ProcessFrame});
  // Start from where the pointer is, so the first frame reports no movement.
  _pointer.position = world.GetInput().PointerPosition();
  // Zero stands for "no cached hover": any other frame count makes the next query raycast again.
  _hoverFrame = 0;
}

void EventSystem::OnDisable() {
  World& world = GetWorld();
  world.frameStarted.Remove({this, &EventSystem::ProcessFrame});
  // An open press is closed here with pointer-up and end-drag calls, because ProcessFrame no
  // longer runs to deliver them.
  CancelPress();
  if (UiSystem* ui = world.FindSubsystem<UiSystem>()) ui->UnregisterEventSystem(*this);
  _hover.Reset();
  _hoverFrame = 0;
}

bool EventSystem::IsPointerOverUi() const {
  if (!IsActiveAndEnabled()) return false;
  World& world = GetWorld();
  const std::uint64_t frame = world.GetClock().FrameCount();
  // However many callers ask, there is at most one raycast here per frame; Press and Release also
  // fill this cache with their own hits.
  if (_hoverFrame != frame) {
    _hoverFrame = frame;
    _hover = HitObject(UiSystem::Of(world), world.GetInput().PointerPosition());
  }
  return static_cast<bool>(_hover);
}

void EventSystem::ProcessFrame() {
  World& world = GetWorld();
  UiSystem& ui = UiSystem::Of(world);
  if (!IsActiveAndEnabled() || ui.CurrentEventSystem() != this) return;
  ui.UpdateCanvases();  // raycasts see the layout as it is now

  const InputFrame::Pointer& pointer = world.GetInput().Frame().pointer;
  // The delta needs the old position, so it is taken before the overwrite: from (10, 5) to (13, 5)
  // gives (3, 0).
  _pointer.delta = pointer.position - _pointer.position;
  _pointer.position = pointer.position;
  _hoverFrame = 0;

  // With both edges but `held` false, the frame was a quick tap instead, and the code below
  // presses first and releases last.
  if (pointer.wentDown && pointer.wentUp && pointer.held) {
    // Released and pressed again within the frame.
    Release();
    Press();
    ProcessDrag();
    return;
  }
  if (pointer.wentDown) Press();
  // In the frame of the press the delta was just zeroed, so a drag can begin here only with a
  // threshold of zero or with useDragThreshold cleared by a handler.
  if (_pressed) ProcessDrag();
  if (pointer.wentUp) Release();
}

void EventSystem::Press() {
  UiSystem& ui = UiSystem::Of(GetWorld());
  if (_pressed) CancelPress();
  _pressed = true;
  const Ref<GameObject> hit(HitObject(ui, _pointer.position));
  _pointer.pressPosition = _pointer.position;
  _pointer.delta = VECTOR2_ZERO;
  _pointer.eligibleForClick = true;
  _pointer.dragging = false;
  // Set before OnInitializePotentialDrag is sent, so that handler can clear it to make the drag
  // begin without a minimum distance.
  _pointer.useDragThreshold = true;
  _pointer.pointerCurrentRaycast = hit;
  _pointer.rawPointerPress = hit;
  _hover = hit;
  _hoverFrame = GetWorld().GetClock().FrameCount();

  GameObject* pressTarget = GetEventHandler<IPointerDownHandler>(hit.Get());
  if (pressTarget != nullptr) {
    _pointer.pointerPress = pressTarget;
    Execute<IPointerDownHandler>(pressTarget, [this](IPointerDownHandler& h) {
      h.OnPointerDown(_pointer);
    });
  } else {
    // With no pointer-down handler, the object that handles clicks is remembered, so Release can
    // still click it.
    _pointer.pointerPress = GetEventHandler<IPointerClickHandler>(hit.Get());
  }
  _pointer.pointerDrag = GetEventHandler<IDragHandler>(hit.Get());
  if (GameObject* drag = _pointer.pointerDrag.Get()) {
    Execute<IInitializePotentialDragHandler>(drag, [this](IInitializePotentialDragHandler& h) {
      h.OnInitializePotentialDrag(_pointer);
    });
  }
}

void EventSystem::ProcessDrag() {
  if (!_pressed) return;
  GameObject* drag = _pointer.pointerDrag.Get();
  if (drag == nullptr) return;
  // With a threshold of 10, a press at (100, 100) and a pointer at (106, 108) are exactly 10
  // apart, which begins the drag.
  if (!_pointer.dragging &&
      (!_pointer.useDragThreshold ||
       Distance(_pointer.pressPosition, _pointer.position) >= _dragThreshold)) {
    Execute<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(_pointer); });
    _pointer.dragging = true;
  }
  if (!_pointer.dragging || _pointer.delta == VECTOR2_ZERO) return;
  // A drag that belongs to another object (a scroll view behind a button) takes the press
  // away from the pressed one: it is released and will not be clicked.
  if (_pointer.pointerPress != _pointer.pointerDrag) {
    if (GameObject* press = _pointer.pointerPress.Get()) {
      Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(_pointer); });
    }
    _pointer.eligibleForClick = false;
    _pointer.pointerPress.Reset();
    _pointer.rawPointerPress.Reset();
  }
  // Fetched again, since the handlers called above receive _pointer by reference and may have
  // changed it.
  if ((drag = _pointer.pointerDrag.Get()) != nullptr) {
    Execute<IDragHandler>(drag, [this](IDragHandler& h) { h.OnDrag(_pointer); });
  }
}

void EventSystem::Release() {
  if (!_pressed) return;
  // Cleared before any handler runs, so a nested Release or CancelPress returns at once and
  // nothing is sent twice.
  _pressed = false;
  UiSystem& ui = UiSystem::Of(GetWorld());
  if (GameObject* press = _pointer.pointerPress.Get()) {
    Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(_pointer); });
  }
  const Ref<GameObject> hit(HitObject(ui, _pointer.position));
  _pointer.pointerCurrentRaycast = hit;
  _hover = hit;
  _hoverFrame = GetWorld().GetClock().FrameCount();

  GameObject* press = _pointer.pointerPress.Get();
  // The click handler found under the pointer now must be the pressed object, so sliding off a
  // button before letting go does not click it.
  if (press != nullptr && _pointer.eligibleForClick &&
      GetEventHandler<IPointerClickHandler>(hit.Get()) == press) {
    _pointer.clickTime = GetWorld().GetClock().RealtimeSinceStartup();
    Execute<IPointerClickHandler>(press, [this](IPointerClickHandler& h) {
      h.OnPointerClick(_pointer);
    });
  }
  EndDragAndForgetPress();
}

// Shared ending of Release and CancelPress. OnEndDrag is sent while the drag fields are still
// filled in, and only then are they cleared.
void EventSystem::EndDragAndForgetPress() {
  if (GameObject* drag = _pointer.pointerDrag.Get(); drag != nullptr && _pointer.dragging) {
    Execute<IEndDragHandler>(drag, [this](IEndDragHandler& h) { h.OnEndDrag(_pointer); });
  }
  _pointer.eligibleForClick = false;
  _pointer.dragging = false;
  _pointer.pointerPress.Reset();
  _pointer.rawPointerPress.Reset();
  _pointer.pointerDrag.Reset();
}

// Ends the press like Release, but without a raycast and without a click.
void EventSystem::CancelPress() {
  if (!_pressed) return;
  _pressed = false;
  if (GameObject* press = _pointer.pointerPress.Get()) {
    Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(_pointer); });
  }
  EndDragAndForgetPress();
}

}  // namespace engine
