// The object a designer has picked in an editor: at most one game object per world, held by
// handle, so it reads as none once that object is destroyed. Guides drawn "when selected"
// (engine/render/guide_pass.h) ask it which object that is.
//
//   engine::Selection::Of(world).Select(object);   // pick
//   engine::Selection::Of(world).ActiveGameObject(); // nullptr when nothing (alive) is picked
#pragma once

#include "engine/delegate.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace engine {

class Selection : public WorldSubsystem {
 public:
  explicit Selection(World& world) { (void)world; }

  /// The world's selection, created on first use.
  [[nodiscard]] static Selection& Of(World& world) { return world.GetOrAddSubsystem<Selection>(); }

  /// Picks `object` (nullptr: nothing). Raises `changed` when the pick differs from the
  /// current one.
  void Select(GameObject* object);
  /// Picks nothing.
  void Clear() { Select(nullptr); }

  /// The picked object; nullptr when nothing was picked or the picked object is gone.
  [[nodiscard]] GameObject* ActiveGameObject() const { return _active.Get(); }
  [[nodiscard]] bool IsSelected(const GameObject* object) const {
    return object != nullptr && _active.Get() == object;
  }

  /// Raised by Select with the new pick (nullptr for nothing).
  Event<GameObject*> changed;

 private:
  Ref<GameObject> _active;
};

}  // namespace engine
