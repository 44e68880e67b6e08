// The mounted-view registry.
#include "ui/assign_helper.h"

#include "engine/component.h"
#include "engine/log.h"

namespace Corvantis::UIv2 {

// One static handle is the whole state: MountUI checks a script and stores it, and MountedScript
// reads it back.
engine::Ref<IClickEventable> AssignHelper::_mountedScript;

bool AssignHelper::MountUI(IClickEventable* script) {
  // The cast gives null both for a null script and for a class that is no component, so one test
  // covers both.
  const auto* component = dynamic_cast<const engine::Component*>(script);
  if (component == nullptr || component->GetGameObject() == nullptr ||
      component->IsPendingDestroy()) {
    engine::Debug::LogError(
        "[Corvantis.UIv2.AssignHelper.MountUI] UI 가 null 이거나 gameobject 가 null 입니다.");
    return false;
  }
  _mountedScript = script;
  return true;
}

void AssignHelper::UnmountUI(IClickEventable* script) {
  if (script == nullptr) return;
  // A view that unmounts late must not clear the one mounted after it.
  if (_mountedScript.Get() == script) _mountedScript.Reset();
}

IClickEventable* AssignHelper::MountedScript() { return _mountedScript.Get(); }

}  // namespace Corvantis::UIv2
