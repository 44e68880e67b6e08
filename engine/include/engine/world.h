// The world: every object, behaviour and routine of one running game, its clock, input,
// screen, resources, preferences and scenes, and the fixed order of a frame:
//
//   time → input → fixed steps (FixedUpdate, then the fixed-step hooks such as physics) →
//   Start of new behaviours → Update → routines waiting a frame, seconds or a predicate →
//   LateUpdate → drawing hooks and OnGUI → end-of-frame routines → deferred destruction →
//   a pending scene load → preferences written if they changed.
//
// Several worlds may exist (tests, an editor preview); the static facades (Time, Input,
// Screen, Preferences, Resources, Application, Scenes) read the current one.
//
// Callbacks may change the structure (create, destroy, show, hide, reparent) at any time.
// While the world walks a structure it is locked: the change is deferred to a safe point or
// refused with a logged error, never applied under the walk (docs/engine-core.md).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/clock.h"
#include "engine/delegate.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/routine_scheduler.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"

namespace engine {

/// A per-world service that an engine module adds on first use (physics, audio, drawing,
/// HTTP). Subsystems outlive every object of their world, so components may unregister from
/// them in OnDisable and OnDestroy; they are destroyed in reverse order of creation.
class WorldSubsystem {
 public:
  virtual ~WorldSubsystem() = default;

 protected:
  WorldSubsystem() = default;
};

struct WorldSettings {
  /// Product facts; `persistentDataPath` holds the preferences file.
  ApplicationInfo application;
  /// The assets folder for Resources; empty: no file assets (templates still load).
  std::filesystem::path assetsPath;
  ScreenInfo screen;
  /// Where preferences are kept; empty: "prefs.json" in the persistent data folder.
  std::filesystem::path preferencesFile;
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world the facades read: the one running a frame, else the one made current last
  /// (a new world makes itself current). Destroying the current world hands the facades back
  /// to the live world made current most recently before it; nullptr when none is left.
  [[nodiscard]] static World* Current();
  void MakeCurrent();

  // Objects.
  GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  /// Destroys a game object (with its children) or a component at the end of the frame.
  void Destroy(Object* object);
  /// Destroys at once. Prefer Destroy inside a frame: code further up the stack may still use it.
  void DestroyImmediate(Object* object);
  /// Keeps a root object (and everything under it) through single-mode scene loads.
  void SetPersistent(GameObject* object, bool persistent = true);
  [[nodiscard]] bool IsPersistent(const GameObject* object) const;

  [[nodiscard]] std::size_t ObjectCount() const { return _objects.size(); }
  /// Behaviours enabled on objects active in the hierarchy: those that had OnEnable and not
  /// OnDisable since (kept as a count, so asking costs nothing).
  [[nodiscard]] std::size_t ActiveBehaviourCount() const { return _enabledBehaviours; }
  [[nodiscard]] const std::vector<GameObject*>& RootObjects() const { return _roots; }
  /// The first active root-or-descendant object with this name, depth first over the roots.
  [[nodiscard]] GameObject* Find(std::string_view name) const;
  /// Every component of type T on objects active in the hierarchy (all, with includeInactive),
  /// in hierarchy order. For behaviours, `includeInactive` false also skips disabled ones.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (GameObject* root : _roots) {
      if (!includeInactive && !root->ActiveInHierarchy()) continue;
      root->GetComponentsInChildren(out, includeInactive);
    }
    if (!includeInactive) {
      std::erase_if(out, [](T* c) {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
          return !c->Enabled();
        } else {
          (void)c;
          return false;
        }
      });
    }
  }
  template <class T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
    if (includeInactive) {
      // The first of FindObjectsOfType's order, found without walking the rest of the world.
      for (GameObject* root : _roots) {
        if (T* found = root->GetComponentInChildren<T>(true); found != nullptr) return found;
      }
      return nullptr;
    }
    std::vector<T*> found;
    FindObjectsOfType(found, includeInactive);
    return found.empty() ? nullptr : found.front();
  }

  /// Builds trees whose behaviours wake only when the outermost batch ends (templates, scenes).
  void BeginAwakeBatch() { ++_awakeBatchDepth; }
  void EndAwakeBatch();

  // The frame.
  /// Runs one frame in the fixed order. `realDelta` < 0 means "same as unscaledDelta".
  void RunFrame(double unscaledDelta, double realDelta = -1.0);
  [[nodiscard]] bool InFrame() const { return _inFrame; }
  /// Calls OnApplicationPause on every active behaviour when the state changes.
  void SetApplicationPaused(bool paused);
  [[nodiscard]] bool IsApplicationPaused() const { return _paused; }

  /// Raised after time and input are read, before the fixed steps (HTTP replies are polled here).
  Event<> frameStarted;
  /// Raised at each fixed step, after FixedUpdate (physics steps here), with the fixed step.
  Event<float> fixedStep;
  /// Raised after LateUpdate, before drawing (audio sources follow their transforms here).
  Event<> lateUpdated;
  /// Raised in the drawing pass, before OnGUI (the renderer draws here).
  Event<> render;
  /// Raised in the drawing pass after OnGUI (the immediate-mode labels are drawn here).
  Event<> renderOverlay;

  // Services.
  [[nodiscard]] Clock& GetClock() { return _clock; }
  [[nodiscard]] const Clock& GetClock() const { return _clock; }
  [[nodiscard]] InputState& GetInput() { return _input; }
  void SetInputSource(InputSource* source) { _inputSource = source; }
  [[nodiscard]] ScreenInfo& GetScreen() { return _screen; }
  [[nodiscard]] RoutineScheduler& GetRoutines() { return _routines; }
  [[nodiscard]] SceneManager& GetScenes() { return _scenes; }
  [[nodiscard]] ResourceCache& GetResources() { return _resources; }
  [[nodiscard]] PreferenceStore& GetPreferences() { return *_preferences; }
  [[nodiscard]] ApplicationInfo& GetApplication() { return _application; }

  /// The subsystem of type T, created as T(World&) on first use.
  template <class T>
  T& GetOrAddSubsystem() {
    static_assert(std::is_base_of_v<WorldSubsystem, T>);
    if (T* found = FindSubsystem<T>()) return *found;
    auto created = std::make_unique<T>(*this);
    T& ref = *created;
    _subsystems.push_back({SubsystemKey<T>(), std::move(created)});
    return ref;
  }
  /// The subsystem of type T, or nullptr when none was added.
  template <class T>
  [[nodiscard]] T* FindSubsystem() const {
    for (const auto& entry : _subsystems) {
      if (entry.key == SubsystemKey<T>()) return static_cast<T*>(entry.subsystem.get());
    }
    return nullptr;
  }

  /// Destroys every root object not marked persistent, at once (single-mode scene loads).
  void DestroyNonPersistentObjects();

  /// Holds an object's component list still while the caller walks it by index and calls into
  /// its components (event dispatch): a component destroyed meanwhile leaves an empty slot
  /// (ComponentAt gives nullptr) until the last walk ends, so no component is skipped.
  class ComponentWalk {
   public:
    explicit ComponentWalk(GameObject& object);
    ~ComponentWalk();
    ComponentWalk(const ComponentWalk&) = delete;
    ComponentWalk& operator=(const ComponentWalk&) = delete;

   private:
    Ref<GameObject> _object;
  };

  /// Checks the world's invariants between frames and logs each one that does not hold:
  /// every object sits at its index in the ownership table and resolves by its id; parent and
  /// child links agree and the roots are exactly the parentless objects; active states follow
  /// the hierarchy; every entry of the behaviour list is a live behaviour at its own index,
  /// and every live behaviour is listed; the frame lists hold, in creation order, exactly the
  /// started, enabled behaviours on active objects whose class overrides each callback; enable
  /// and wake states match; every routine's owner is alive. It dereferences only what it first reached from the ownership table, so a
  /// dangling entry is reported, not followed. For tests and debugging: linear, and allocates.
  [[nodiscard]] bool Validate() const;

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;

  void RegisterBehaviour(Behaviour& behaviour, FrameCallbackMask overrides);
  void WakeBehaviour(Behaviour& behaviour);
  void NotifyEnable(Behaviour& behaviour);
  void NotifyDisable(Behaviour& behaviour);
  void QueueForStart(Behaviour& behaviour);
  void OnBehaviourEnabledChanged(Behaviour& behaviour);
  /// Brings `root`'s subtree in line with its parent's active state, running lifecycle calls.
  void RefreshActiveState(GameObject& root);
  void ApplyActiveState(GameObject& object, bool parentActive);
  void SetRoot(GameObject& object, bool isRoot);

  void DestroyObjectNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  /// OnDisable and OnDestroy, the first time only.
  void RunDestroyCallbacks(Behaviour& behaviour);
  /// Takes a behaviour out of the update list and stops its routines for good.
  void ReleaseBehaviour(Behaviour& behaviour);
  /// Frees a component and takes it out of its object's list (or empties its slot, mid-walk).
  void RemoveComponent(GameObject& object, Component& component);
  void BeginComponentWalk(GameObject& object) { ++object._componentWalks; }
  void EndComponentWalk(GameObject& object);
  void MarkPendingDestroy(GameObject& object);
  void FlushDestroyed();
  void CompactUpdateList();

  /// Puts a behaviour on, or takes it off, the lists of the frame callbacks its class
  /// overrides, after anything its listing depends on changed (started, enabled, its object's
  /// active state, released). Idempotent.
  void SyncFrameLists(Behaviour& behaviour);
  void SyncFrameListsOf(GameObject& object);
  /// Calls `callback` on every behaviour of its list, in creation order. A behaviour listed
  /// during the walk is called in it if it comes after the one being called; one taken off
  /// before its turn is not.
  void WalkFrameList(FrameCallback which, void (Behaviour::*callback)());
  void CompactFrameLists();

  void RunFixedSteps();
  void RunStartPass();
  void RunUpdate();
  void RunLateUpdate();
  void RunDrawPass();

  void MakeFacadesCurrent();

  // One static per subsystem type gives it a unique address to compare, without RTTI.
  template <class T>
  static const void* SubsystemKey() {
    static const char key = 0;
    return &key;
  }
  struct SubsystemEntry {
    const void* key;
    std::unique_ptr<WorldSubsystem> subsystem;
  };

  ApplicationInfo _application;
  Clock _clock;
  InputState _input;
  InputSource* _inputSource = nullptr;
  ScreenInfo _screen;
  RoutineScheduler _routines;
  ResourceCache _resources;
  std::unique_ptr<PreferenceStore> _preferences;
  SceneManager _scenes;
  // Declared before the objects so that it is destroyed after them; ~World also clears the
  // objects explicitly first.
  std::vector<SubsystemEntry> _subsystems;

  std::vector<std::unique_ptr<GameObject>> _objects;  // owns every object; unordered
  std::vector<GameObject*> _roots;                     // root objects in creation order
  std::vector<Behaviour*> _behaviours;  // creation order; nullptr where one was destroyed
  // One list per frame callback. An entry taken off keeps its place with no behaviour (the same
  // behaviour listed again takes it back) until the list is compacted: at the end of the frame,
  // or when a new entry would make it grow. Compacting mid-walk moves the walk's position with
  // the entries, so a list only grows past the most behaviours it ever held at once.
  struct FrameListEntry {
    std::uint64_t sequence;  // the behaviour's creation order: entries are sorted by it
    Behaviour* behaviour;    // nullptr: taken off
  };
  static constexpr std::size_t NOT_WALKING = ~std::size_t{0};
  struct FrameList {
    std::vector<FrameListEntry> entries;
    std::size_t vacated = 0;         // entries with no behaviour
    std::size_t next = NOT_WALKING;  // while the list is walked: the entry to call next
  };
  std::array<FrameList, FRAME_CALLBACK_COUNT> _frameLists;
  static void CompactFrameList(FrameList& list);
  std::uint64_t _nextSequence = 0;
  std::vector<Ref<Behaviour>> _startQueue;
  std::vector<Ref<Behaviour>> _awakeQueue;
  std::size_t _awakeQueueBusy = 0;  // entries before this are being woken further up the stack
  std::vector<Ref<Object>> _destroyQueue;
  std::vector<Ref<Object>> _destroyProcessing;
  // The children of each object on the stack of ApplyActiveState, as its walk began (a stack:
  // each step appends its own and truncates them when done).
  struct ChildNote {
    GameObject* object;
    ObjectId id;  // to look it up again after an edit of the structure
  };
  std::vector<ChildNote> _childWalk;
  // Counts the edits that can free or move an object or component (a destruction, a
  // reparent). A walk that sees the count unchanged since it noted one knows it is still
  // there, under the same parent, without looking it up.
  std::uint64_t _structureEdits = 0;
  std::size_t _deadBehaviours = 0;
  std::size_t _enabledBehaviours = 0;  // behaviours with _enableNotified set
  int _awakeBatchDepth = 0;
  bool _inFrame = false;
  bool _paused = false;
};

}  // namespace engine
