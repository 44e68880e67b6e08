// Building and querying animator controllers, and the rest pose of their bound transforms.
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

// Holds what animators play: states, triggers, transitions and bound paths, each referred to by
// its position in a list that only grows here. Names are found through hash indexes sorted for
// binary search. Transitions store state positions, so their states have to be added first, while
// triggers are declared on first use. Animators try transitions in the order they were added and
// take the first that fits. One without source states leaves any state, though its own target only
// if canTransitionToSelf is set; with listed sources, the list alone decides.
bool AnimatorTransition::Leaves(int state) const {
  if (from.empty()) return canTransitionToSelf || state != to;
  return std::find(from.begin(), from.end(), state) != from.end();
}

AnimatorController::AnimatorController(std::string name) : _name(std::move(name)) {}

// Needs the index sorted by hash, as Insert keeps it. Only the hash is compared, so callers that
// have a name check it themselves.
int AnimatorController::Lookup(const HashIndex& index, std::uint32_t hash) {
  const auto at = std::lower_bound(
      index.begin(), index.end(), hash,
      [](const std::pair<std::uint32_t, int>& entry, std::uint32_t h) { return entry.first < h; });
  return at != index.end() && at->first == hash ? at->second : -1;
}

// The caller has to make sure the hash is not there yet: a second entry would land in front of the
// first and hide it from Lookup.
void AnimatorController::Insert(HashIndex& index, std::uint32_t hash, int value) {
  const auto at = std::lower_bound(
      index.begin(), index.end(), hash,
      [](const std::pair<std::uint32_t, int>& entry, std::uint32_t h) { return entry.first < h; });
  index.insert(at, {hash, value});
}

// Returns the state's position, or -1 with nothing added. Length 0 is allowed and counts as played
// to the end at once, so its normalized time is 1; speed 0 holds the state at its time.
int AnimatorController::AddState(std::string name, float length, bool loop, PoseFunction pose,
                                 float speed) {
  if (name.empty()) {
    Debug::LogErrorFormat("[AnimatorController] {}: a state needs a name", _name);
    return -1;
  }
  if (!std::isfinite(length) || length < 0.0f) {
    Debug::LogErrorFormat(
        "[AnimatorController] {}: state \"{}\" has length {}; expected 0 or "
        "more seconds",
        _name, name, length);
    return -1;
  }
  if (!std::isfinite(speed) || speed < 0.0f) {
    Debug::LogErrorFormat("[AnimatorController] {}: state \"{}\" has speed {}; expected 0 or more",
                          _name, name, speed);
    return -1;
  }
  const std::uint32_t hash = AnimatorStringHash(name);
  // Different names with one hash are refused as well, since a lookup by hash alone could not tell
  // them apart.
  if (const int existing = Lookup(_stateIndex, hash); existing >= 0) {
    if (_states[static_cast<std::size_t>(existing)].name == name) {
      Debug::LogErrorFormat("[AnimatorController] {}: state \"{}\" already exists", _name, name);
    } else {
      Debug::LogErrorFormat(
          "[AnimatorController] {}: state names \"{}\" and \"{}\" share a hash; "
          "rename one",
          _name, _states[static_cast<std::size_t>(existing)].name, name);
    }
    return -1;
  }
  const int index = StateCount();
  _states.push_back(AnimatorState{std::move(name), hash, length, loop, speed, std::move(pose)});
  Insert(_stateIndex, hash, index);
  // The first state added is the entry until SetEntryState names another.
  if (_entry < 0) _entry = index;
  return index;
}

// An animator reads the entry state when it is given the controller, so a later change does not
// move one that is already set up. An unknown name leaves the entry as it was.
bool AnimatorController::SetEntryState(std::string_view name) {
  const int state = FindState(name);
  if (state < 0) {
    Debug::LogErrorFormat("[AnimatorController] {}: no state \"{}\" to enter", _name, name);
    return false;
  }
  _entry = state;
  return true;
}

// Adding a known trigger again returns its position instead of failing, unlike AddState, so
// several transitions can share one trigger.
int AnimatorController::AddTrigger(std::string name) {
  if (name.empty()) {
    Debug::LogErrorFormat("[AnimatorController] {}: a trigger needs a name", _name);
    return -1;
  }
  const std::uint32_t hash = AnimatorStringHash(name);
  if (const int existing = Lookup(_triggerIndex, hash); existing >= 0) {
    if (_triggers[static_cast<std::size_t>(existing)] == name) return existing;
    Debug::LogErrorFormat(
        "[AnimatorController] {}: trigger names \"{}\" and \"{}\" share a hash; "
        "rename one",
        _name, _triggers[static_cast<std::size_t>(existing)], name);
    return -1;
  }
  const int index = TriggerCount();
  _triggers.push_back(std::move(name));
  Insert(_triggerIndex, hash, index);
  return index;
}

// Repeated names are kept once: positions 0, 1, 0 become 0, 1. On an unknown name the output may
// be partly filled, so callers drop it when this fails.
bool AnimatorController::ResolveStates(const std::vector<std::string>& names, std::vector<int>& out,
                                       std::string_view what) {
  out.clear();
  for (const std::string& name : names) {
    const int state = FindState(name);
    if (state < 0) {
      Debug::LogErrorFormat("[AnimatorController] {}: {} names the unknown state \"{}\"", _name,
                            what, name);
      return false;
    }
    if (std::find(out.begin(), out.end(), state) == out.end()) out.push_back(state);
  }
  return true;
}

// The empty source list makes this a transition from any state except the target itself.
bool AnimatorController::AddTransition(std::string_view trigger, std::string_view to,
                                       float crossfade) {
  return AddTransition(
      TriggerTransition{std::string(trigger), std::string(to), {}, crossfade, false});
}

// Zero is valid and means a switch without a fade.
bool AnimatorController::CrossfadeIsValid(const std::string& what, float crossfade) const {
  if (std::isfinite(crossfade) && crossfade >= 0.0f) return true;
  Debug::LogErrorFormat("[AnimatorController] {}: {} has crossfade {}; expected 0 or more seconds",
                        _name, what, crossfade);
  return false;
}

bool AnimatorController::AddTransition(const TriggerTransition& transition) {
  const std::string what = "the transition on \"" + transition.trigger + "\"";
  AnimatorTransition added;
  std::vector<int> to;
  // The target goes through the same lookup as the sources for the sake of its error message;
  // success leaves exactly one entry, which front() reads below.
  if (!ResolveStates({transition.to}, to, what) ||
      !ResolveStates(transition.from, added.from, what)) {
    return false;
  }
  if (!CrossfadeIsValid(what, transition.crossfade)) return false;
  // The trigger is declared only after the other checks, so a refused transition leaves no unused
  // trigger behind.
  added.trigger = AddTrigger(transition.trigger);
  if (added.trigger < 0) return false;
  added.to = to.front();
  added.crossfade = transition.crossfade;
  added.canTransitionToSelf = transition.canTransitionToSelf;
  _transitions.push_back(std::move(added));
  return true;
}

// The exit time is a multiple of the state's length: with length 2, an exit time of 0.5 leaves
// after 1 second of state time. State time is not wrapped for loops, so 3 lets a looping state run
// three times first.
bool AnimatorController::AddExitTransition(const ExitTransition& transition) {
  const std::string what = "the exit transition from \"" + transition.from + "\"";
  std::vector<int> from;
  std::vector<int> to;
  if (!ResolveStates({transition.from}, from, what) || !ResolveStates({transition.to}, to, what)) {
    return false;
  }
  if (!CrossfadeIsValid(what, transition.crossfade)) return false;
  // At 0 or below, a state would already be past its exit on entering.
  if (!std::isfinite(transition.exitTime) || transition.exitTime <= 0.0f) {
    Debug::LogErrorFormat(
        "[AnimatorController] {}: {} has exit time {}; expected a normalized "
        "time above 0",
        _name, what, transition.exitTime);
    return false;
  }
  AnimatorTransition added;
  added.to = to.front();
  added.from = std::move(from);
  added.crossfade = transition.crossfade;
  added.exitTime = transition.exitTime;
  _transitions.push_back(std::move(added));
  return true;
}

// Binding the same path again gives the same handle, and an empty path stands for the animator's
// own transform. A new path changes the binding count, by which an animator notices on its next
// update that it has to resolve again.
TransformBinding AnimatorController::BindTransform(std::string path) {
  const std::uint32_t hash = AnimatorStringHash(path);
  if (const int existing = Lookup(_bindingIndex, hash); existing >= 0) {
    if (_bindingPaths[static_cast<std::size_t>(existing)] == path) return {existing};
    Debug::LogErrorFormat(
        "[AnimatorController] {}: transform paths \"{}\" and \"{}\" share a "
        "hash; rename one",
        _name, _bindingPaths[static_cast<std::size_t>(existing)], path);
    return {};
  }
  const int index = BindingCount();
  _bindingPaths.push_back(std::move(path));
  Insert(_bindingIndex, hash, index);
  return {index};
}

// The name is compared too, because an unknown name can share its hash with a known one.
int AnimatorController::FindState(std::string_view name) const {
  const int state = Lookup(_stateIndex, AnimatorStringHash(name));
  return state >= 0 && _states[static_cast<std::size_t>(state)].name == name ? state : -1;
}

// There is no name to compare here, so a hash that happens to match is taken as that state.
int AnimatorController::FindStateByHash(std::uint32_t hash) const {
  return Lookup(_stateIndex, hash);
}

int AnimatorController::FindTrigger(std::string_view name) const {
  const int trigger = Lookup(_triggerIndex, AnimatorStringHash(name));
  return trigger >= 0 && _triggers[static_cast<std::size_t>(trigger)] == name ? trigger : -1;
}

int AnimatorController::FindTriggerByHash(std::uint32_t hash) const {
  return Lookup(_triggerIndex, hash);
}

TransformBinding AnimatorController::FindBinding(std::string_view path) const {
  const int binding = Lookup(_bindingIndex, AnimatorStringHash(path));
  if (binding < 0 || _bindingPaths[static_cast<std::size_t>(binding)] != path) return {};
  return {binding};
}

// The pose found here becomes the rest pose, so an animator that has already posed these
// transforms must restore them first, or the animated pose would be taken for rest.
void AnimatorController::ResolveBindings(Transform& root, std::vector<BoundTransform>& out,
                                         std::string_view ownerName) const {
  out.clear();
  out.reserve(_bindingPaths.size());
  for (const std::string& path : _bindingPaths) {
    Transform* found = path.empty() ? &root : root.Find(path);
    if (found == nullptr) {
      Debug::LogWarningFormat(
          "[Animator] {}: controller \"{}\" drives \"{}\", which is not below "
          "it; that part stays still",
          ownerName, _name, path);
      // A missing part still gets an entry, because handles index this list directly: if the
      // second of three paths is not found, the third stays at index 2.
      out.push_back(BoundTransform{});
      continue;
    }
    out.push_back(BoundTransform{Ref<Transform>(found), found->LocalPosition(),
                                 found->LocalRotation(), found->LocalScale()});
  }
}

// An entry whose transform is gone keeps the rest pose it had.
void AnimatorController::CaptureRestPose(std::span<BoundTransform> bound) {
  for (BoundTransform& entry : bound) {
    if (Transform* t = entry.transform.Get()) {
      entry.restPosition = t->LocalPosition();
      entry.restRotation = t->LocalRotation();
      entry.restScale = t->LocalScale();
    }
  }
}

void AnimatorController::RestoreRestPose(std::span<const BoundTransform> bound) {
  for (const BoundTransform& entry : bound) {
    if (Transform* t = entry.transform.Get()) {
      t->SetLocalPose(entry.restPosition, entry.restRotation, entry.restScale);
    }
  }
}

// Returns true only the first time a kind and hash come up. The record belongs to the controller,
// so animators sharing it get one warning between them, not one each.
bool AnimatorController::WarnOnce(NameKind kind, std::uint32_t nameHash) const {
  // The kind sits above the 32 hash bits, so a state and a trigger with the same hash stay apart:
  // kind 1 with hash 5 gives 0x100000005. Widening comes first because the shift needs 64 bits.
  const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(kind)} << 32) | nameHash;
  if (std::find(_warned.begin(), _warned.end(), key) != _warned.end()) return false;
  _warned.push_back(key);
  return true;
}

}  // namespace engine
