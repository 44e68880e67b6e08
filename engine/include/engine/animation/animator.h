// The behaviour that plays an AnimatorController on its object: it keeps the current state and
// its time, takes transitions on triggers and exit times, and poses the bound transforms every
// frame, blending two poses while a crossfade runs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_pose.h"
#include "engine/animation/animator_controller.h"
#include "engine/behaviour.h"

namespace engine {

/// Which clock drives an animator.
enum class AnimatorUpdateMode {
  /// The scaled frame delta: the game's time scale slows or stops it.
  Normal,
  /// The unscaled frame delta: it plays on at time scale 0 (menus, pause screens).
  UnscaledTime,
};

/// A snapshot of the state an animator is in, valid after the animator or its controller
/// change (it keeps the controller alive). A default one names no state.
class AnimatorStateInfo {
 public:
  AnimatorStateInfo() = default;
  AnimatorStateInfo(std::shared_ptr<const AnimatorController> controller, int state,
                    float normalizedTime)
      : _controller(std::move(controller)), _state(state), _normalizedTime(normalizedTime) {}

  [[nodiscard]] bool IsValid() const { return _controller != nullptr && _state >= 0; }
  /// True when this is the state named `name`.
  [[nodiscard]] bool IsName(std::string_view name) const {
    return IsValid() && State().name == name;
  }
  /// The state's name; empty for none.
  [[nodiscard]] std::string_view Name() const {
    return IsValid() ? std::string_view(State().name) : std::string_view{};
  }
  /// AnimatorStringHash of the name; 0 for none.
  [[nodiscard]] std::uint32_t NameHash() const { return IsValid() ? State().nameHash : 0u; }
  /// State time ÷ length, not wrapped: a looping state at 2.25 is a quarter into its third
  /// loop; a non-looping one past 1 has ended and holds its last pose. A state of length 0
  /// reads 1.
  [[nodiscard]] float NormalizedTime() const { return _normalizedTime; }
  /// The state's length in seconds at speed 1; 0 for none.
  [[nodiscard]] float Length() const { return IsValid() ? State().length : 0.0f; }
  [[nodiscard]] bool Loop() const { return IsValid() && State().loop; }
  [[nodiscard]] float Speed() const { return IsValid() ? State().speed : 0.0f; }

 private:
  [[nodiscard]] const AnimatorState& State() const { return _controller->State(_state); }

  std::shared_ptr<const AnimatorController> _controller;
  int _state = -1;
  float _normalizedTime = 0.0f;
};

/// Plays one controller (one layer). Each Update it advances the state's time by the frame's
/// delta (see AnimatorUpdateMode) × Speed(), takes at most one transition — the first in the
/// controller's order whose trigger is set (consuming it) or whose exit time has passed — and
/// poses: every bound transform is put back at its rest pose, then the state's pose function
/// runs. A trigger that no transition out of the current state uses stays set until one does
/// or it is reset. A state entered by a trigger shows its time 0 in the frame the transition
/// fires; one entered at an exit time carries the time played past the exit. A disabled
/// animator is frozen: its time stands and it poses nothing.
///
/// Crossfades blend: during one, the previous state keeps playing and both poses are taken,
/// then every bound transform is set to the blend (positions and scales linearly, rotations
/// by Slerp) by the fraction of the crossfade that has run. The current state is the new one
/// from the moment the transition fires. A transition during a crossfade fades from the
/// blended pose as it stood.
///
/// Bound transforms are looked up by path on the first update after a controller is set (so
/// children made after the animator are found), and their local poses then are the rest pose;
/// when the controller has bound more paths since, all are looked up again on the next update.
/// While enabled, the animator owns the local pose of every bound transform.
class Animator final : public Behaviour {
 public:
  [[nodiscard]] static constexpr std::uint32_t StringToHash(std::string_view name) {
    return AnimatorStringHash(name);
  }

  [[nodiscard]] const std::shared_ptr<const AnimatorController>& Controller() const {
    return _controller;
  }
  /// Puts the old controller's transforms back at their rest pose, clears every trigger and
  /// enters the new controller's entry state at time 0. None stops animating.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  /// Sets a trigger. An unknown name logs a warning (once per controller and name); without a
  /// controller, triggers and Play are ignored with one warning.
  void SetTrigger(std::string_view name);
  void SetTrigger(std::uint32_t nameHash);
  /// Clears a trigger; an unknown name warns as SetTrigger does.
  void ResetTrigger(std::string_view name);
  void ResetTrigger(std::uint32_t nameHash);
  /// Whether the trigger is set and waiting for a transition. False for unknown names.
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;
  [[nodiscard]] bool IsTriggerSet(std::uint32_t nameHash) const;

  /// Jumps to a state at `normalizedTime` (of its length), ending any crossfade; the state
  /// restarts if it is the current one. The next update shows that moment before time moves
  /// on. An unknown state logs a warning (once per controller and name) and changes nothing.
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  void Play(std::uint32_t stateHash, float normalizedTime = 0.0f);

  /// The current state. There is one layer: any other layer warns once and gives none.
  [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  /// True while a crossfade runs.
  [[nodiscard]] bool IsInTransition(int layer = 0) const;

  /// Multiplies every state's speed; negative values are taken as 0.
  [[nodiscard]] float Speed() const { return _speed; }
  void SetSpeed(float speed);
  [[nodiscard]] AnimatorUpdateMode UpdateMode() const { return _updateMode; }
  void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }

  /// After the object's children changed: puts the bound transforms back at their rest pose
  /// and looks the paths up again; transforms found for the first time take their current
  /// local pose as rest.
  void Rebind();
  /// Takes the bound transforms' current local poses as their rest pose.
  void CaptureRestPose();
  /// Puts every bound transform back at its rest pose.
  void RestoreRestPose();

  /// The bound transforms with their rest poses, in the controller's binding order (empty
  /// until the first update after a controller was set).
  [[nodiscard]] std::span<const BoundTransform> BoundTransforms() const { return _bound; }

 protected:
  void Update() override;

 private:
  [[nodiscard]] int ResolveTrigger(std::string_view name, const char* operation) const;
  [[nodiscard]] int ResolveTriggerHash(std::uint32_t hash, const char* operation) const;
  void SetTriggerFlag(int trigger, bool set);
  [[nodiscard]] bool TriggerFlag(int trigger) const;
  void WarnUnknown(AnimatorController::NameKind kind, std::uint32_t hash,
                   std::string_view name) const;
  void PlayState(int state, float normalizedTime);
  void EnsureBound();
  void Advance(float step);
  void TakeTransition();
  void Enter(int state, float stateTime, float crossfade);
  void ApplyPose();
  /// Runs one state's pose function; false when the animator or its controller went away.
  bool RunPose(const AnimatorController& controller, int state, float stateTime);
  [[nodiscard]] float NormalizedTimeOf(int state, float stateTime) const;

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<std::uint8_t> _triggers;  // one flag per controller trigger
  std::vector<BoundTransform> _bound;
  std::vector<LocalPose> _fadeFrom;  // the pose faded from, one per binding
  bool _bindingsResolved = false;
  int _state = -1;
  float _stateTime = 0.0f;
  bool _holdTime = false;  // the next update shows the entered moment before advancing

  bool _fading = false;
  int _fadeState = -1;  // the state faded from, or -1 when fading from a frozen pose
  float _fadeStateTime = 0.0f;
  float _fadeDuration = 0.0f;
  float _fadeElapsed = 0.0f;

  float _speed = 1.0f;
  AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
  mutable bool _warnedLayer = false;
  mutable bool _warnedNoController = false;
};

}  // namespace engine
