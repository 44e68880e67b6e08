// Scene registration and single-mode loading.
#include "engine/scene_manager.h"

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

// Keeps a table of scenes keyed by build index and replaces the active scene by destroying the
// world's non-persistent objects and running the new scene's builder. Both LoadScene forms look
// the scene up first. Inside a frame they only store a pending index, which ProcessPendingLoad
// later turns into a load; outside a frame LoadNow runs at once. The static Scenes functions
// forward to the current world's manager and give false or -1 when there is none.
void SceneManager::RegisterScene(int buildIndex, std::string name, Builder builder) {
  for (Scene& scene : _scenes) {
    if (scene.buildIndex == buildIndex) {
      scene.name = std::move(name);
      scene.builder = std::move(builder);
      return;
    }
  }
  _scenes.push_back(Scene{buildIndex, std::move(name), std::move(builder)});
}

// The result points into _scenes, so a later RegisterScene that grows the vector invalidates it.
const SceneManager::Scene* SceneManager::FindScene(int buildIndex) const {
  for (const Scene& scene : _scenes) {
    if (scene.buildIndex == buildIndex) return &scene;
  }
  return nullptr;
}

bool SceneManager::LoadScene(int buildIndex) {
  const Scene* scene = FindScene(buildIndex);
  if (scene == nullptr) {
    Debug::LogErrorFormat("Scene with build index {} couldn't be loaded because it has not been "
                          "added to the build settings", buildIndex);
    return false;
  }
  if (_world->InFrame()) {
    _pendingIndex = buildIndex;  // the last request of a frame wins
    return true;
  }
  LoadNow(*scene);
  return true;
}

bool SceneManager::LoadScene(std::string_view name) {
  for (const Scene& scene : _scenes) {
    // Names are not checked for duplicates: the first scene registered under a name is the one
    // loaded.
    if (scene.name == name) return LoadScene(scene.buildIndex);
  }
  Debug::LogErrorFormat("Scene '{}' couldn't be loaded because it has not been added to the "
                        "build settings", name);
  return false;
}

void SceneManager::ProcessPendingLoad() {
  if (_pendingIndex < 0) return;
  const int index = _pendingIndex;
  // Cleared before the load, so a request stored while the builder or a sceneLoaded listener runs
  // is kept for the next call.
  _pendingIndex = -1;
  if (const Scene* scene = FindScene(index)) LoadNow(*scene);
}

void SceneManager::LoadNow(const Scene& scene) {
  // Copied: a builder may register scenes, which could move the vector under `scene`.
  const Builder builder = scene.builder;
  const int index = scene.buildIndex;
  _world->DestroyNonPersistentObjects();
  _activeIndex = index;
  _activeName = scene.name;
  _world->BeginAwakeBatch();
  try {
    if (builder) builder(*_world);
  } catch (...) {
    // A throwing builder must not skip EndAwakeBatch, so the exception stops here; what it had
    // built is not undone, and sceneLoaded still fires.
    Debug::LogException(std::current_exception());
  }
  _world->EndAwakeBatch();
  sceneLoaded.Invoke(index);
}

bool Scenes::LoadScene(int buildIndex) {
  World* world = World::Current();
  return world != nullptr && world->GetScenes().LoadScene(buildIndex);
}

bool Scenes::LoadScene(std::string_view name) {
  World* world = World::Current();
  return world != nullptr && world->GetScenes().LoadScene(name);
}

int Scenes::ActiveSceneIndex() {
  World* world = World::Current();
  return world != nullptr ? world->GetScenes().ActiveSceneIndex() : -1;
}

}  // namespace engine
