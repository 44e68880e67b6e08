// The state machine an Animator plays: states with procedural pose functions, the triggers
// and exit times that move between them, and the transforms the poses drive. Built once in
// code and shared as std::shared_ptr<const AnimatorController> by every animator that plays it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/transform.h"

namespace engine {

class AnimationPose;

/// The 32-bit FNV-1a hash of a state or trigger name. Equal names give equal hashes; the
/// controller refuses two different names that collide. Usable at compile time:
/// `static constexpr auto ATTACK = AnimatorStringHash("Attack");`.
[[nodiscard]] constexpr std::uint32_t AnimatorStringHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

/// Names one transform a controller's poses drive, by its index in the controller's table of
/// transform paths. Get one from AnimatorController::BindTransform while building.
struct TransformBinding {
  int index = -1;

  [[nodiscard]] constexpr bool IsValid() const { return index >= 0; }
  friend constexpr bool operator==(TransformBinding, TransformBinding) = default;
};

/// A bound transform of one animator with its rest pose (local position, rotation, scale).
/// `transform` reads as none when the path was not found or the object is gone.
struct BoundTransform {
  Ref<Transform> transform;
  Vector3 restPosition{0.0f};
  Quaternion restRotation = QuaternionIdentity();
  Vector3 restScale{1.0f};
};

/// The local pose of one transform, as blended during a crossfade.
struct LocalPose {
  Vector3 position{0.0f};
  Quaternion rotation = QuaternionIdentity();
  Vector3 scale{1.0f};
};

/// One state. `length` is in seconds at speed 1; the state's time advances by the frame's
/// delta × the animator's speed × `speed`.
struct AnimatorState {
  /// Moves the bound transforms for a moment of the state. Called every frame the animator
  /// updates, after the bound transforms were put back at their rest pose.
  using PoseFunction = std::function<void(const AnimationPose& pose)>;

  std::string name;
  std::uint32_t nameHash = 0;
  float length = 0.0f;
  bool loop = false;
  float speed = 1.0f;
  PoseFunction pose;
};

/// One transition as the animator checks it.
struct AnimatorTransition {
  /// Index of the trigger that fires it; -1 for an exit-time transition.
  int trigger = -1;
  int to = -1;
  /// The states it leaves from; empty: any state (trigger transitions only).
  std::vector<int> from;
  /// Seconds (of animator time) over which the two poses are blended; 0 switches at once.
  float crossfade = 0.0f;
  /// Exit-time transitions: the normalized time of the source state at which it fires.
  float exitTime = 1.0f;
  /// Any-state transitions: whether it also fires while already in `to` (restarting it).
  bool canTransitionToSelf = false;

  [[nodiscard]] bool IsExitTime() const { return trigger < 0; }
  /// True when the transition may leave `state`.
  [[nodiscard]] bool Leaves(int state) const;
};

class AnimatorController {
 public:
  using PoseFunction = AnimatorState::PoseFunction;

  /// A transition fired by a trigger, from any state or from the listed ones.
  struct TriggerTransition {
    std::string trigger;
    std::string to;
    /// Source states; empty: any state.
    std::vector<std::string> from;
    float crossfade = 0.0f;
    /// Any-state transitions only (a listed source may always be `to` itself).
    bool canTransitionToSelf = false;
  };

  /// A transition taken when `from` has played to `exitTime` (normalized; 1 is its end).
  struct ExitTransition {
    std::string from;
    std::string to;
    float crossfade = 0.0f;
    float exitTime = 1.0f;
  };

  explicit AnimatorController(std::string name = "AnimatorController");

  // --- Building (before the controller is shared) ---------------------------------------------

  /// Adds a state and returns its index; -1 (logged) for a repeated or empty name, a negative
  /// or non-finite length or speed. The first state added is the entry state.
  int AddState(std::string name, float length, bool loop, PoseFunction pose = {},
               float speed = 1.0f);
  /// The state an animator starts in. False (logged) for an unknown state.
  bool SetEntryState(std::string_view name);
  /// Declares a trigger (transitions declare theirs too) and returns its index; an existing
  /// name returns its index. -1 (logged) for an empty name or a hash collision.
  int AddTrigger(std::string name);
  /// Any state → `to` when `trigger` is set (not while already in `to`).
  bool AddTransition(std::string_view trigger, std::string_view to, float crossfade = 0.0f);
  /// False (logged) when a state is unknown or the crossfade is negative.
  bool AddTransition(const TriggerTransition& transition);
  /// False (logged) when a state is unknown, the crossfade is negative or the exit time is
  /// not positive.
  bool AddExitTransition(const ExitTransition& transition);
  bool AddExitTransition(std::string_view from, std::string_view to, float crossfade = 0.0f) {
    return AddExitTransition(ExitTransition{std::string(from), std::string(to), crossfade, 1.0f});
  }
  /// Declares a transform the poses drive, by its path of child names below the animator's
  /// object ("Body/Arm"; "" is the animator's own transform). A path already bound returns
  /// the same binding. Bound transforms get their rest pose restored before every pose.
  TransformBinding BindTransform(std::string path);

  // --- Queries ----------------------------------------------------------------------------------

  [[nodiscard]] const std::string& Name() const { return _name; }

  [[nodiscard]] int StateCount() const { return static_cast<int>(_states.size()); }
  /// Expects 0 <= index < StateCount().
  [[nodiscard]] const AnimatorState& State(int index) const {
    return _states[static_cast<std::size_t>(index)];
  }
  /// Index of the state, or -1.
  [[nodiscard]] int FindState(std::string_view name) const;
  [[nodiscard]] int FindStateByHash(std::uint32_t hash) const;
  /// Index of the entry state; -1 without states.
  [[nodiscard]] int EntryState() const { return _entry; }

  [[nodiscard]] int TriggerCount() const { return static_cast<int>(_triggers.size()); }
  [[nodiscard]] const std::string& TriggerName(int index) const {
    return _triggers[static_cast<std::size_t>(index)];
  }
  /// Index of the trigger, or -1.
  [[nodiscard]] int FindTrigger(std::string_view name) const;
  [[nodiscard]] int FindTriggerByHash(std::uint32_t hash) const;

  /// In the order they were added; the animator takes the first that applies.
  [[nodiscard]] const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }

  [[nodiscard]] int BindingCount() const { return static_cast<int>(_bindingPaths.size()); }
  [[nodiscard]] const std::string& BindingPath(TransformBinding binding) const {
    return _bindingPaths[static_cast<std::size_t>(binding.index)];
  }
  /// The binding of a bound path; invalid when the path was never bound.
  [[nodiscard]] TransformBinding FindBinding(std::string_view path) const;

  // --- Rest pose --------------------------------------------------------------------------------

  /// Finds every bound path below `root` and captures its current local pose as the rest
  /// pose, into `out` (one entry per binding, in binding order). A path that is not found
  /// gets a none entry and a warning naming `ownerName`.
  void ResolveBindings(Transform& root, std::vector<BoundTransform>& out,
                       std::string_view ownerName) const;
  /// Takes the bound transforms' current local poses as their new rest pose.
  static void CaptureRestPose(std::span<BoundTransform> bound);
  /// Puts every live bound transform back at its rest pose.
  static void RestoreRestPose(std::span<const BoundTransform> bound);

  /// What a warn-once name is.
  enum class NameKind : std::uint8_t { Trigger, State, UnboundPath };
  /// True the first time it is asked for (kind, name hash) on this controller: for warnings
  /// about an unknown name, logged once however many animators share the controller.
  [[nodiscard]] bool WarnOnce(NameKind kind, std::uint32_t nameHash) const;

 private:
  using HashIndex = std::vector<std::pair<std::uint32_t, int>>;
  static int Lookup(const HashIndex& index, std::uint32_t hash);
  static void Insert(HashIndex& index, std::uint32_t hash, int value);
  // False, with a logged error naming `what`, unless the crossfade is 0 or more seconds.
  bool CrossfadeIsValid(const std::string& what, float crossfade) const;
  bool ResolveStates(const std::vector<std::string>& names, std::vector<int>& out,
                     std::string_view what);

  std::string _name;
  std::vector<AnimatorState> _states;
  HashIndex _stateIndex;  // sorted by hash
  int _entry = -1;
  std::vector<std::string> _triggers;
  HashIndex _triggerIndex;
  std::vector<AnimatorTransition> _transitions;
  std::vector<std::string> _bindingPaths;
  HashIndex _bindingIndex;
  // Main-thread diagnostics only: which unknown names have been warned about.
  mutable std::vector<std::uint64_t> _warned;
};

}  // namespace engine
