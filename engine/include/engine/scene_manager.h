// Scenes as builders registered by build index. Loading one in single mode destroys every
// object not marked persistent and runs the builder; inside a frame the load happens at the
// end of that frame, so the code that asked for it finishes its frame undisturbed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/delegate.h"

namespace engine {

class World;

class SceneManager {
 public:
  using Builder = std::function<void(World& world)>;

  explicit SceneManager(World& world) : _world(&world) {}

  /// Registers (or replaces) the scene at `buildIndex`.
  void RegisterScene(int buildIndex, std::string name, Builder builder);

  /// Loads the scene in single mode. Returns false, with an error logged, for an unknown scene.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);

  /// Index and name of the scene loaded last; -1 and "" before any.
  [[nodiscard]] int ActiveSceneIndex() const { return _activeIndex; }
  [[nodiscard]] const std::string& ActiveSceneName() const { return _activeName; }
  [[nodiscard]] int SceneCount() const { return static_cast<int>(_scenes.size()); }
  [[nodiscard]] bool IsLoadPending() const { return _pendingIndex >= 0; }

  /// Raised with the build index after a scene has been built.
  Event<int> sceneLoaded;

  /// Performs a load requested during the frame (called by the world at the end of a frame).
  void ProcessPendingLoad();

 private:
  struct Scene {
    int buildIndex;
    std::string name;
    Builder builder;
  };
  [[nodiscard]] const Scene* FindScene(int buildIndex) const;
  void LoadNow(const Scene& scene);

  World* _world;
  std::vector<Scene> _scenes;
  int _activeIndex = -1;
  std::string _activeName;
  int _pendingIndex = -1;
};

/// Static access to the current world's scene manager.
class Scenes {
 public:
  static bool LoadScene(int buildIndex);
  static bool LoadScene(std::string_view name);
  [[nodiscard]] static int ActiveSceneIndex();
};

}  // namespace engine
