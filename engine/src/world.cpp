// The world: object ownership, the lifecycle calls and the frame order. Every lifecycle call
// is guarded twice: by a Ref (the callee may destroy anything, itself included) and by a catch
// that logs what a behaviour throws, so one faulty behaviour never stops the frame.
#include "engine/world.h"

#include <algorithm>
#include <iterator>
#include <exception>
#include <unordered_set>

#include "engine/log.h"

namespace engine {
namespace {

// Every live world, least recently made current first: the last one is current. Never
// destroyed, so that worlds owned by statics can still leave it at exit.
std::vector<World*>& LiveWorlds() {
  static auto* worlds = new std::vector<World*>;
  return *worlds;
}

template <class F>
void Guarded(F&& call) {
  try {
    call();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

}  // namespace

World::World(WorldSettings settings)
    : _application(std::move(settings.application)),
      _screen(settings.screen),
      _routines(_clock),
      _resources(std::move(settings.assetsPath)),
      _scenes(*this) {
  std::filesystem::path prefs = settings.preferencesFile;
  if (prefs.empty() && !_application.persistentDataPath.empty()) {
    prefs = _application.persistentDataPath / "prefs.json";
  }
  _preferences = std::make_unique<PreferenceStore>(prefs);
  _objects.reserve(256);
  _roots.reserve(64);
  _behaviours.reserve(256);
  for (FrameList& list : _frameLists) list.entries.reserve(256);
  _startQueue.reserve(64);
  _awakeQueue.reserve(64);
  _destroyQueue.reserve(64);
  _destroyProcessing.reserve(64);
  _childWalk.reserve(64);
  MakeCurrent();
}

World::~World() {
  MakeCurrent();
  // Only behaviours that woke hear of it: one in a batch still being built never existed to
  // the game.
  for (std::size_t i = 0; i < _behaviours.size(); ++i) {
    Behaviour* b = _behaviours[i];
    if (b != nullptr && b->_awoken && b->IsActiveAndEnabled()) {
      Guarded([b] { b->OnApplicationQuit(); });
    }
  }
  while (!_roots.empty()) DestroyObjectNow(*_roots.back());
  _routines.StopEverything();
  while (!_subsystems.empty()) _subsystems.pop_back();
  _preferences->FlushIfDirty();
  // The world that was current before this one (or last made current) takes over.
  std::vector<World*>& worlds = LiveWorlds();
  std::erase(worlds, this);
  if (!worlds.empty()) {
    worlds.back()->MakeFacadesCurrent();
  } else {
    Preferences::SetCurrent(nullptr);
    Application::SetCurrent(nullptr);
  }
}

World* World::Current() {
  const std::vector<World*>& worlds = LiveWorlds();
  return worlds.empty() ? nullptr : worlds.back();
}

void World::MakeCurrent() {
  std::vector<World*>& worlds = LiveWorlds();
  if (worlds.empty() || worlds.back() != this) {
    std::erase(worlds, this);
    worlds.push_back(this);
  }
  MakeFacadesCurrent();
}

void World::MakeFacadesCurrent() {
  Preferences::SetCurrent(_preferences.get());
  Application::SetCurrent(&_application);
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* raw = object.get();
  auto transform = std::make_unique<Transform>();
  transform->_gameObject = raw;
  raw->_transform = transform.get();
  raw->_components.push_back(std::move(transform));
  raw->_worldIndex = _objects.size();
  _objects.push_back(std::move(object));
  _roots.push_back(raw);
  if (parent != nullptr) raw->_transform->SetParent(parent, false);
  return raw;
}

void World::SetRoot(GameObject& object, bool isRoot) {
  // Searched from the end: roots are destroyed last first, and new ones are the latest.
  const auto at = std::find(_roots.rbegin(), _roots.rend(), &object);
  if (isRoot && at == _roots.rend()) {
    _roots.push_back(&object);
  } else if (!isRoot && at != _roots.rend()) {
    _roots.erase(std::next(at).base());
  }
}

void World::SetPersistent(GameObject* object, bool persistent) {
  if (object == nullptr) return;
  object->GetTransform()->Root()->GetGameObject()->_persistent = persistent;
}

bool World::IsPersistent(const GameObject* object) const {
  if (object == nullptr) return false;
  return object->GetTransform()->Root()->GetGameObject()->_persistent;
}

GameObject* World::Find(std::string_view name) const {
  for (GameObject* root : _roots) {
    if (!root->ActiveInHierarchy()) continue;
    if (root->Name() == name) return root;
    if (Transform* found = root->GetTransform()->FindDeep(name);
        found != nullptr && found->GetGameObject()->ActiveInHierarchy()) {
      return found->GetGameObject();
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::RegisterBehaviour(Behaviour& behaviour, FrameCallbackMask overrides) {
  behaviour._overrides = overrides;
  behaviour._updateIndex = _behaviours.size();
  behaviour._sequence = _nextSequence++;
  _behaviours.push_back(&behaviour);
  if (!behaviour.GetGameObject()->ActiveInHierarchy()) return;  // wakes when first shown
  if (_awakeBatchDepth > 0) {
    _awakeQueue.emplace_back(&behaviour);
    return;
  }
  WakeBehaviour(behaviour);
}

void World::WakeBehaviour(Behaviour& behaviour) {
  if (behaviour._awoken || behaviour._destroying ||
      !behaviour.GetGameObject()->ActiveInHierarchy()) {
    return;
  }
  behaviour._awoken = true;
  const Ref<Behaviour> alive(&behaviour);
  Guarded([&behaviour] { behaviour.Awake(); });
  if (!alive) return;
  if (behaviour.IsActiveAndEnabled() && !behaviour._enableNotified) NotifyEnable(behaviour);
}

void World::NotifyEnable(Behaviour& behaviour) {
  behaviour._enableNotified = true;
  ++_enabledBehaviours;
  const Ref<Behaviour> alive(&behaviour);
  const std::uint64_t edits = _structureEdits;
  Guarded([&behaviour] { behaviour.OnEnable(); });
  if (edits == _structureEdits || alive) QueueForStart(behaviour);
}

void World::NotifyDisable(Behaviour& behaviour) {
  if (!behaviour._enableNotified) return;
  behaviour._enableNotified = false;
  --_enabledBehaviours;
  Guarded([&behaviour] { behaviour.OnDisable(); });
}

void World::QueueForStart(Behaviour& behaviour) {
  if (behaviour._started || behaviour._queuedForStart) return;
  behaviour._queuedForStart = true;
  _startQueue.emplace_back(&behaviour);
}

void World::OnBehaviourEnabledChanged(Behaviour& behaviour) {
  SyncFrameLists(behaviour);
  behaviour.GetTransform()->NoteStructureChanged();
  if (!behaviour._awoken) return;  // Awake (and OnEnable) come when the object is shown
  if (behaviour._destroying) return;  // its OnDisable ran or is about to; no OnEnable after it
  if (behaviour.IsActiveAndEnabled()) {
    if (!behaviour._enableNotified) NotifyEnable(behaviour);
  } else {
    NotifyDisable(behaviour);
  }
}

void World::EndAwakeBatch() {
  if (_awakeBatchDepth == 0 || --_awakeBatchDepth > 0) return;
  // Wakes what this batch queued, in order, and keeps the queue's capacity. An Awake may build
  // another template: that batch queues after this one's range and wakes (and takes out) its
  // own entries before its Instantiate returns, so the range below stays put.
  const std::size_t begin = _awakeQueueBusy;
  const std::size_t end = _awakeQueue.size();
  _awakeQueueBusy = end;
  for (std::size_t i = begin; i < end; ++i) {
    const Ref<Behaviour> ref = _awakeQueue[i];  // a copy: the queue may grow during the call
    if (Behaviour* behaviour = ref.Get()) WakeBehaviour(*behaviour);
  }
  _awakeQueue.erase(_awakeQueue.begin() + static_cast<std::ptrdiff_t>(begin),
                    _awakeQueue.begin() + static_cast<std::ptrdiff_t>(end));
  _awakeQueueBusy = begin;
}

void World::RefreshActiveState(GameObject& object) {
  const Transform* parent = object.GetTransform()->Parent();
  ApplyActiveState(object, parent == nullptr || parent->GetGameObject()->ActiveInHierarchy());
}

void World::ApplyActiveState(GameObject& object, bool parentActive) {
  const bool active = parentActive && object._activeSelf;
  if (active == object._activeInHierarchy) return;  // the subtree below follows this object
  object._activeInHierarchy = active;
  SyncFrameListsOf(object);
  object.GetTransform()->NoteStructureChanged();
  const Ref<GameObject> alive(&object);
  // Looks the object up again only after an edit that could have freed it.
  std::uint64_t checked = _structureEdits;
  const auto present = [this, &alive, &checked] {
    if (checked == _structureEdits) return true;
    if (!alive) return false;
    checked = _structureEdits;
    return true;
  };

  // Parent first, then children, in order. Callbacks may add, remove or destroy anything:
  // the component list is locked while it is walked (a component destroyed meanwhile leaves an
  // empty slot, one added is appended and visited too), and every step checks the object is
  // still there.
  ++object._componentWalks;
  for (std::size_t i = 0; present() && i < object._components.size(); ++i) {
    Component* component = object._components[i].get();
    if (component == nullptr || !component->_isBehaviour) continue;
    auto* behaviour = static_cast<Behaviour*>(component);
    if (behaviour->_destroying || object._activeInHierarchy != active) continue;
    if (active) {
      if (!behaviour->_awoken) {
        if (_awakeBatchDepth > 0) {
          _awakeQueue.emplace_back(behaviour);
        } else {
          WakeBehaviour(*behaviour);
        }
      } else if (behaviour->Enabled() && !behaviour->_enableNotified) {
        NotifyEnable(*behaviour);
      }
    } else {
      const Ref<Behaviour> behaviourAlive(behaviour);
      NotifyDisable(*behaviour);
      if (behaviourAlive) _routines.StopAll(*behaviour);
    }
  }
  if (!present()) return;
  EndComponentWalk(object);

  // The children are walked as they were when this step began, since a callback below may
  // destroy or reparent any of them and shift the live list under an index. One that is gone,
  // or now has another parent (SetParent brought it in line already), is passed over; one
  // parented here meanwhile took its state from this object as it arrived.
  Transform* transform = object.GetTransform();
  const std::size_t base = _childWalk.size();
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    GameObject* child = transform->GetChild(i)->GetGameObject();
    _childWalk.push_back({child, child->Id()});
  }
  const std::uint64_t noted = _structureEdits;
  const std::size_t end = _childWalk.size();
  for (std::size_t i = base; present() && i < end; ++i) {
    GameObject* child = _childWalk[i].object;
    if (_structureEdits != noted) {
      child = static_cast<GameObject*>(Object::Resolve(_childWalk[i].id));
      if (child == nullptr || child->GetTransform()->Parent() != transform) continue;
    }
    ApplyActiveState(*child, object._activeInHierarchy);
  }
  _childWalk.resize(base);
}

void World::SetApplicationPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  for (std::size_t i = 0; i < _behaviours.size(); ++i) {
    Behaviour* b = _behaviours[i];
    if (b != nullptr && b->_awoken && b->IsActiveAndEnabled()) {
      Guarded([b, paused] { b->OnApplicationPause(paused); });
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::MarkPendingDestroy(GameObject& object) {
  object._destroyPending = true;
  for (auto& component : object._components) {
    if (component != nullptr) component->_destroyPending = true;
  }
  Transform* transform = object.GetTransform();
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    MarkPendingDestroy(*transform->GetChild(i)->GetGameObject());
  }
}

void World::Destroy(Object* object) {
  if (object == nullptr) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->_destroyPending) return;
    MarkPendingDestroy(*go);
    _destroyQueue.emplace_back(go);
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(component) != nullptr) {
      Debug::LogError(
          "Destroying the transform component is not permitted; destroy the game object instead");
      return;
    }
    if (component->_destroyPending) return;
    component->_destroyPending = true;
    _destroyQueue.emplace_back(component);
  }
}

void World::DestroyImmediate(Object* object) {
  if (object == nullptr) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyObjectNow(*go);
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(component) != nullptr) {
      Debug::LogError(
          "Destroying the transform component is not permitted; destroy the game object instead");
      return;
    }
    DestroyComponentNow(*component);
  }
}

void World::DestroyObjectNow(GameObject& object) {
  if (object._freeing) return;
  ++_structureEdits;
  object._freeing = true;
  object._destroyPending = true;

  // Children first, last child first.
  Transform* transform = object.GetTransform();
  const auto destroyChildren = [this, transform] {
    while (transform->ChildCount() > 0) {
      Transform* child = transform->GetChild(transform->ChildCount() - 1);
      GameObject* childObject = child->GetGameObject();
      if (childObject->_freeing) {
        transform->RemoveChild(child);  // already being torn down further up the stack
        child->_parent = nullptr;
        continue;
      }
      DestroyObjectNow(*childObject);
    }
  };
  destroyChildren();

  // Then this object's behaviours, last first: OnDisable, OnDestroy, and their routines end.
  // The list is locked from here on: AddComponent refuses, and a sibling destroyed from a
  // callback is torn down at once but leaves an empty slot, so the indices below hold. A
  // behaviour whose teardown began further up the stack is only released here.
  for (std::size_t i = object._components.size(); i-- > 1;) {
    Component* component = object._components[i].get();
    if (component == nullptr || !component->_isBehaviour) continue;
    auto* behaviour = static_cast<Behaviour*>(component);
    RunDestroyCallbacks(*behaviour);
    ReleaseBehaviour(*behaviour);
  }
  // An OnDestroy may have parented new objects here; they go with it.
  destroyChildren();

  if (Transform* parent = transform->Parent()) {
    parent->RemoveChild(transform);
    transform->_parent = nullptr;
  } else {
    SetRoot(object, false);
  }
  // Swap-remove from the ownership table; the unique_ptr frees the object and its components,
  // whose ids stop resolving at that moment.
  const std::size_t index = object._worldIndex;
  std::unique_ptr<GameObject> owned = std::move(_objects[index]);
  if (index + 1 != _objects.size()) {
    _objects[index] = std::move(_objects.back());
    _objects[index]->_worldIndex = index;
  }
  _objects.pop_back();
  owned.reset();
}

void World::DestroyComponentNow(Component& component) {
  ++_structureEdits;
  GameObject* object = component.GetGameObject();
  const Ref<Component> alive(&component);
  if (component._isBehaviour) {
    auto* behaviour = static_cast<Behaviour*>(&component);
    if (behaviour->_destroying) return;  // its teardown is under way further up the stack
    RunDestroyCallbacks(*behaviour);
    if (!alive) return;  // its object was freed from OnDestroy, and released it
    ReleaseBehaviour(*behaviour);
  }
  // Other components have no callbacks: one is out of the list before its destructor runs, so
  // destroying it again from there finds nothing.
  RemoveComponent(*object, component);
}

void World::RunDestroyCallbacks(Behaviour& behaviour) {
  // Each step is done once whoever asks first, so a teardown that begins inside another (an
  // OnDisable destroying its own object) finishes the sequence instead of repeating it.
  behaviour._destroying = true;
  const Ref<Behaviour> alive(&behaviour);
  NotifyDisable(behaviour);
  if (!alive || behaviour._destroyNotified) return;
  behaviour._destroyNotified = true;
  if (behaviour._awoken) Guarded([&behaviour] { behaviour.OnDestroy(); });
}

void World::ReleaseBehaviour(Behaviour& behaviour) {
  behaviour._released = true;  // first: a routine's frame destructor cannot start another
  SyncFrameLists(behaviour);
  _routines.StopAll(behaviour);
  if (behaviour._updateIndex < _behaviours.size() &&
      _behaviours[behaviour._updateIndex] == &behaviour) {
    _behaviours[behaviour._updateIndex] = nullptr;
    ++_deadBehaviours;
  }
}

void World::RemoveComponent(GameObject& object, Component& component) {
  auto& components = object._components;
  const auto at = std::find_if(components.begin(), components.end(),
                               [&component](const auto& c) { return c.get() == &component; });
  if (at == components.end()) return;
  // Out of the list before it is freed: its destructor may look at its object.
  std::unique_ptr<Component> doomed = std::move(*at);
  object.GetTransform()->NoteStructureChanged();
  if (object._freeing || object._componentWalks > 0) {
    object._hasEmptySlots = true;  // closed when the walk ends (or freed with the object)
  } else {
    components.erase(at);
  }
  doomed.reset();
}

World::ComponentWalk::ComponentWalk(GameObject& object) : _object(&object) {
  object.GetWorld().BeginComponentWalk(object);
}

World::ComponentWalk::~ComponentWalk() {
  // An object freed during the walk took its list with it.
  if (GameObject* object = _object.Get()) object->GetWorld().EndComponentWalk(*object);
}

void World::EndComponentWalk(GameObject& object) {
  if (--object._componentWalks > 0 || !object._hasEmptySlots || object._freeing) return;
  std::erase(object._components, nullptr);
  object._hasEmptySlots = false;
}

void World::FlushDestroyed() {
  // OnDestroy may destroy more objects: keep going until nothing is queued.
  while (!_destroyQueue.empty()) {
    _destroyProcessing.swap(_destroyQueue);
    for (const Ref<Object>& ref : _destroyProcessing) {
      Object* object = ref.Get();  // the flush frees only what is still alive
      if (object == nullptr) continue;
      if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*go);
      } else if (auto* component = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(*component);
      }
    }
    _destroyProcessing.clear();
  }
}

void World::CompactUpdateList() {
  if (_deadBehaviours == 0) return;
  std::size_t kept = 0;
  for (Behaviour* behaviour : _behaviours) {
    if (behaviour == nullptr) continue;
    behaviour->_updateIndex = kept;
    _behaviours[kept++] = behaviour;
  }
  _behaviours.resize(kept);
  _deadBehaviours = 0;
}

void World::DestroyNonPersistentObjects() {
  std::vector<GameObject*> doomed;
  for (GameObject* root : _roots) {
    if (!root->_persistent) doomed.push_back(root);
  }
  std::vector<Ref<GameObject>> refs(doomed.begin(), doomed.end());
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    if (GameObject* object = it->Get()) DestroyObjectNow(*object);
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunFrame(double unscaledDelta, double realDelta) {
  if (_inFrame) {
    Debug::LogError("[World.RunFrame] a frame cannot start inside another frame");
    return;
  }
  MakeCurrent();
  _inFrame = true;
  _clock.BeginFrame(unscaledDelta, realDelta < 0.0 ? unscaledDelta : realDelta);
  _input.BeginFrame(_inputSource);
  frameStarted.Invoke();
  RunFixedSteps();
  RunStartPass();
  RunUpdate();
  _routines.RunUpdatePass();
  RunLateUpdate();
  lateUpdated.Invoke();
  RunDrawPass();
  _routines.RunEndOfFramePass();
  FlushDestroyed();
  CompactUpdateList();
  CompactFrameLists();
  _inFrame = false;
  _scenes.ProcessPendingLoad();
  _preferences->FlushIfDirty();
}

void World::SyncFrameLists(Behaviour& behaviour) {
  const bool listed = behaviour._overrides != 0 && !behaviour._released && behaviour._started &&
                      behaviour.IsActiveAndEnabled();
  if (listed == behaviour._inFrameLists) return;
  behaviour._inFrameLists = listed;
  const std::uint64_t sequence = behaviour._sequence;
  for (std::size_t c = 0; c < FRAME_CALLBACK_COUNT; ++c) {
    if ((behaviour._overrides & MaskOf(static_cast<FrameCallback>(c))) == 0) continue;
    FrameList& list = _frameLists[c];
    auto& entries = list.entries;
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), sequence,
        [](const FrameListEntry& entry, std::uint64_t s) { return entry.sequence < s; });
    const bool found = at != entries.end() && at->sequence == sequence;
    if (!listed) {
      if (found && at->behaviour == &behaviour) {
        at->behaviour = nullptr;
        ++list.vacated;
      }
    } else if (found) {
      at->behaviour = &behaviour;  // back in the place it left
      --list.vacated;
    } else {
      auto index = static_cast<std::size_t>(at - entries.begin());
      if (entries.size() == entries.capacity() && list.vacated > 0) {
        // Room from the vacated entries rather than from the heap; the place moves with them.
        const auto before = static_cast<std::size_t>(std::count_if(
            entries.begin(), at, [](const FrameListEntry& e) { return e.behaviour != nullptr; }));
        CompactFrameList(list);
        index = before;
      }
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index),
                     FrameListEntry{sequence, &behaviour});
      // Before the entry to call next: this one's turn in the walk has passed.
      if (list.next != NOT_WALKING && index < list.next) ++list.next;
    }
  }
}

void World::SyncFrameListsOf(GameObject& object) {
  for (const auto& component : object._components) {
    if (component != nullptr && component->_isBehaviour) {
      SyncFrameLists(static_cast<Behaviour&>(*component));
    }
  }
}

void World::WalkFrameList(FrameCallback which, void (Behaviour::*callback)()) {
  FrameList& list = _frameLists[static_cast<std::size_t>(which)];
  // The position lives in the list: entries listed or compacted before it meanwhile move it.
  list.next = 0;
  while (list.next < list.entries.size()) {
    Behaviour* b = list.entries[list.next++].behaviour;
    if (b != nullptr) Guarded([b, callback] { (b->*callback)(); });
  }
  list.next = NOT_WALKING;
}

void World::CompactFrameList(FrameList& list) {
  if (list.vacated == 0) return;
  auto& entries = list.entries;
  std::size_t kept = 0;
  std::size_t next = list.next;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].behaviour == nullptr) {
      if (list.next != NOT_WALKING && i < list.next) --next;
      continue;
    }
    entries[kept++] = entries[i];
  }
  entries.resize(kept);
  list.next = next;
  list.vacated = 0;
}

void World::CompactFrameLists() {
  for (FrameList& list : _frameLists) CompactFrameList(list);
}

void World::RunFixedSteps() {
  const int steps = _clock.TakeFixedSteps();
  for (int step = 0; step < steps; ++step) {
    _clock.SetInFixedStep(true);
    WalkFrameList(FrameCallback::FixedUpdate, &Behaviour::FixedUpdate);
    fixedStep.Invoke(_clock.FixedDeltaTime());
    _clock.SetInFixedStep(false);
  }
}

void World::RunStartPass() {
  // Behaviours enabled during this pass start in it too, before any Update.
  for (std::size_t i = 0; i < _startQueue.size(); ++i) {
    Behaviour* b = _startQueue[i].Get();
    if (b == nullptr) continue;
    b->_queuedForStart = false;
    if (b->_started || !b->IsActiveAndEnabled()) continue;  // re-queued by its next OnEnable
    b->_started = true;
    SyncFrameLists(*b);
    Guarded([b] { b->Start(); });
  }
  _startQueue.clear();
}

// A behaviour created during a pass has not started yet, so none is called in the pass it
// was created in.
void World::RunUpdate() { WalkFrameList(FrameCallback::Update, &Behaviour::Update); }

void World::RunLateUpdate() { WalkFrameList(FrameCallback::LateUpdate, &Behaviour::LateUpdate); }

void World::RunDrawPass() {
  render.Invoke();
  WalkFrameList(FrameCallback::OnGUI, &Behaviour::OnGUI);
  renderOverlay.Invoke();
}

// ---------------------------------------------------------------------------------------------
// Validation

bool World::Validate() const {
  bool ok = true;
  const auto fault = [&ok](const std::string& what) {
    ok = false;
    Debug::LogError("[World.Validate] " + what);
  };

  // Everything live is reachable from the ownership table; the sets say which pointers found
  // elsewhere (links, lists, routine owners) may be followed.
  std::unordered_set<const GameObject*> objects;
  std::unordered_set<const Transform*> transforms;
  std::unordered_set<const Behaviour*> behaviours;
  for (std::size_t i = 0; i < _objects.size(); ++i) {
    const GameObject* object = _objects[i].get();
    if (object == nullptr) {
      fault(fmt::format("ownership slot {} is empty", i));
      continue;
    }
    objects.insert(object);
    const std::string& name = object->Name();
    if (object->_worldIndex != i) {
      fault(fmt::format("'{}' sits at {} but records {}", name, i, object->_worldIndex));
    }
    if (object->_world != this) fault(fmt::format("'{}' names another world", name));
    if (object->_freeing) fault(fmt::format("'{}' is still owned after its teardown began", name));
    if (Object::Resolve(object->Id()) != object) {
      fault(fmt::format("'{}' does not resolve by its id", name));
    }
    if (object->_components.empty() || object->_components[0].get() != object->_transform) {
      fault(fmt::format("'{}' does not have its transform first", name));
    }
    for (const auto& owned : object->_components) {
      const Component* component = owned.get();
      if (component == nullptr) {
        fault(fmt::format("'{}' has an empty component slot", name));
        continue;
      }
      if (component->_gameObject != object) {
        fault(fmt::format("a component of '{}' names another object", name));
      }
      if (Object::Resolve(component->Id()) != component) {
        fault(fmt::format("a component of '{}' does not resolve by its id", name));
      }
      if (const auto* behaviour = dynamic_cast<const Behaviour*>(component)) {
        behaviours.insert(behaviour);
      }
    }
    transforms.insert(object->_transform);
  }

  // The hierarchy.
  for (const GameObject* root : _roots) {
    if (!objects.contains(root)) {
      fault("a root entry points to no object of this world");
    } else if (root->_transform->_parent != nullptr) {
      fault(fmt::format("root '{}' has a parent", root->Name()));
    }
  }
  for (const auto& owned : _objects) {
    const GameObject* object = owned.get();
    if (object == nullptr) continue;
    const Transform* transform = object->_transform;
    const Transform* parent = transform->_parent;
    const std::string& name = object->Name();
    if (parent == nullptr) {
      if (std::count(_roots.begin(), _roots.end(), object) != 1) {
        fault(fmt::format("parentless '{}' is not listed once among the roots", name));
      }
    } else if (!transforms.contains(parent)) {
      fault(fmt::format("the parent of '{}' is not a live transform of this world", name));
      continue;
    } else if (std::count(parent->_children.begin(), parent->_children.end(), transform) != 1) {
      fault(fmt::format("'{}' is not listed once among its parent's children", name));
    }
    for (const Transform* child : transform->_children) {
      if (!transforms.contains(child)) {
        fault(fmt::format("a child entry of '{}' points to no live transform", name));
      } else if (child->_parent != transform) {
        fault(fmt::format("child '{}' of '{}' names another parent",
                          child->GetGameObject()->Name(), name));
      }
    }
    const bool parentActive = parent == nullptr || parent->GetGameObject()->_activeInHierarchy;
    if (object->_activeInHierarchy != (object->_activeSelf && parentActive)) {
      fault(fmt::format("'{}' is {} in the hierarchy against its own flag and its parent's", name,
                        object->_activeInHierarchy ? "active" : "inactive"));
    }
  }

  // The behaviour list, and each live behaviour's state.
  std::size_t empty = 0;
  for (std::size_t i = 0; i < _behaviours.size(); ++i) {
    const Behaviour* behaviour = _behaviours[i];
    if (behaviour == nullptr) {
      ++empty;
    } else if (!behaviours.contains(behaviour)) {
      fault(fmt::format("behaviour list entry {} points to no live behaviour", i));
    } else if (behaviour->_updateIndex != i) {
      fault(fmt::format("behaviour list entry {} records index {}", i, behaviour->_updateIndex));
    } else if (behaviour->_destroying || behaviour->_released) {
      fault(fmt::format("behaviour list entry {} is a behaviour being destroyed", i));
    }
  }
  if (empty != _deadBehaviours) {
    fault(fmt::format("{} emptied behaviour list entries, {} counted", empty, _deadBehaviours));
  }
  std::size_t enabled = 0;
  for (const Behaviour* behaviour : behaviours) {
    if (behaviour->_enableNotified) ++enabled;
    const std::string& name = behaviour->GetGameObject()->Name();
    if (behaviour->_updateIndex >= _behaviours.size() ||
        _behaviours[behaviour->_updateIndex] != behaviour) {
      fault(fmt::format("a behaviour of '{}' is missing from the behaviour list", name));
    }
    if (_awakeBatchDepth > 0) continue;  // a batch being built wakes when it ends
    const bool active = behaviour->GetGameObject()->_activeInHierarchy;
    if (active && !behaviour->_awoken) {
      fault(fmt::format("a behaviour of active '{}' never woke", name));
    }
    if (behaviour->_enableNotified != (behaviour->_awoken && active && behaviour->_enabled)) {
      fault(fmt::format("a behaviour of '{}' disagrees with its enable state", name));
    }
  }
  if (enabled != _enabledBehaviours) {
    fault(fmt::format("{} behaviours are enabled, {} counted", enabled, _enabledBehaviours));
  }

  // The frame lists: sorted by creation order, each entry a live behaviour that overrides
  // the callback and is due to get it, and every such behaviour listed (counted, since the
  // entries are unique by their order).
  for (std::size_t c = 0; c < FRAME_CALLBACK_COUNT; ++c) {
    const FrameList& list = _frameLists[c];
    const FrameCallbackMask bit = MaskOf(static_cast<FrameCallback>(c));
    std::size_t vacated = 0;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
      const FrameListEntry& entry = list.entries[i];
      if (i > 0 && list.entries[i - 1].sequence >= entry.sequence) {
        fault(fmt::format("frame list {} is out of order at entry {}", c, i));
      }
      const Behaviour* behaviour = entry.behaviour;
      if (behaviour == nullptr) {
        ++vacated;
        continue;
      }
      ++listed;
      if (!behaviours.contains(behaviour)) {
        fault(fmt::format("frame list {} entry {} points to no live behaviour", c, i));
      } else if (behaviour->_sequence != entry.sequence || (behaviour->_overrides & bit) == 0 ||
                 !behaviour->_inFrameLists || !behaviour->_started ||
                 !behaviour->IsActiveAndEnabled()) {
        fault(fmt::format("frame list {} entry {} ('{}') is not due for the callback", c, i,
                          behaviour->GetGameObject()->Name()));
      }
    }
    if (vacated != list.vacated) {
      fault(fmt::format("frame list {}: {} vacated entries, {} counted", c, vacated,
                        list.vacated));
    }
    std::size_t due = 0;
    for (const Behaviour* behaviour : behaviours) {
      if ((behaviour->_overrides & bit) != 0 && !behaviour->_released && behaviour->_started &&
          behaviour->IsActiveAndEnabled()) {
        ++due;
      }
    }
    if (due != listed) {
      fault(fmt::format("frame list {} holds {} behaviours, {} are due", c, listed, due));
    }
    if (list.next != NOT_WALKING) fault(fmt::format("frame list {} is still walked", c));
  }

  if (_awakeBatchDepth == 0 && (!_awakeQueue.empty() || _awakeQueueBusy != 0)) {
    fault(fmt::format("{} behaviours wait to wake outside any batch", _awakeQueue.size()));
  }
  if (!_childWalk.empty()) fault("a walk of children was left unfinished");

  if (!_routines.Validate([&behaviours](const Behaviour* b) { return behaviours.contains(b); })) {
    ok = false;
  }
  return ok;
}


}  // namespace engine
