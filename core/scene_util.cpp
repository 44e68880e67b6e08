// SceneUtil: hide, release, keep App, load.
#include "core/scene_util.h"

#include <vector>

#include "core/app.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene_manager.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::Util {

namespace {

// Clears the current world ahead of a scene load. A depth-first walk gathers references to the
// active objects, parents before children, and a second pass hides each one and takes persistence
// off the roots. Both loaders then have App register itself again, since that pass treats it like
// any other object.
void CollectActive(engine::GameObject& object, std::vector<engine::Ref<engine::GameObject>>& out) {
  if (!object.ActiveInHierarchy()) return;
  out.emplace_back(&object);
  const engine::Transform* transform = object.GetTransform();
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    CollectActive(*transform->GetChild(i)->GetGameObject(), out);
  }
}

}  // namespace

void SceneUtil::CancelDontDestroyObject() {
  engine::World* world = engine::World::Current();
  if (world == nullptr) return;
  // Gathered first: hiding runs OnDisable, which may create, destroy or move objects.
  std::vector<engine::Ref<engine::GameObject>> active;
  for (engine::GameObject* root : world->RootObjects()) CollectActive(*root, active);
  for (const engine::Ref<engine::GameObject>& ref : active) {
    engine::GameObject* object = ref.Get();
    // Hiding an earlier object may have destroyed this one, and its reference then reads null.
    if (object == nullptr) continue;
    object->SetActive(false);
    if (object->GetTransform()->Parent() == nullptr) world->SetPersistent(object, false);
  }
}

bool SceneUtil::LoadSceneCompletely(std::string_view name) {
  CancelDontDestroyObject();
  // Must come after the cancel, which would undo it, and before the load, which would unload App.
  Core::App::RegistDontDestroy();
  return engine::Scenes::LoadScene(name);
}

bool SceneUtil::LoadSceneCompletely(int idx) {
  CancelDontDestroyObject();
  Core::App::RegistDontDestroy();
  return engine::Scenes::LoadScene(idx);
}

}  // namespace Corvantis::Util
