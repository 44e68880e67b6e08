// Registry of the one view that currently takes clicks.
#pragma once

#include "engine/ref.h"
#include "ui/i_click_eventable.h"

namespace Corvantis::UIv2 {

/// Keeps the mounted view as a handle, so a destroyed view reads as none.
class AssignHelper {
 public:
  AssignHelper() = delete;

  /// Makes `script` the view that takes clicks, replacing any mounted one. A null script, or
  /// one that is not a live component on a scene object, logs an error and returns false.
  static bool MountUI(IClickEventable* script);
  /// Clears the mounted view if it is `script`; any other view leaves it in place.
  static void UnmountUI(IClickEventable* script);
  /// The mounted view, or nullptr when none is mounted or it was destroyed.
  [[nodiscard]] static IClickEventable* MountedScript();

 private:
  static engine::Ref<IClickEventable> _mountedScript;
};

}  // namespace Corvantis::UIv2
