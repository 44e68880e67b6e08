// The animator's frame: advance the state, take a transition, pose (and blend) the bound
// transforms. The binding storage is sized when the controller is set, so neither the first
// update (a pooled object shown for the first time) nor a later Rebind allocates.
#include "engine/animation/animator.h"

#include <cmath>
#include <span>
#include <vector>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

namespace {

using NameKind = AnimatorController::NameKind;

struct HeldPose {
  Ref<Transform> transform;
  LocalPose before;
};

// The bound transforms of the animators posing right now (nested poses stack up), each with
// the local pose it had before.
std::vector<HeldPose>& HeldPoses() {
  // Room for far more bindings than any animator has, so that posing never allocates.
  static std::vector<HeldPose> held = [] {
    std::vector<HeldPose> room;
    room.reserve(64);
    return room;
  }();
  return held;
}

// A pose puts the rest pose back and then poses, so a transform held at the same pose frame
// after frame passes through another one on every update. Only a difference between the pose
// before and after is a change of its tree (a canvas above lays itself out again on a change):
// the hold keeps the intermediate edits from counting, released even if a pose function throws.
class PoseNoteHold {
 public:
  explicit PoseNoteHold(std::span<const BoundTransform> bound) : _start(HeldPoses().size()) {
    std::vector<HeldPose>& held = HeldPoses();
    for (const BoundTransform& entry : bound) {
      Transform* t = entry.transform.Get();
      if (t == nullptr) continue;
      held.push_back(HeldPose{entry.transform,
                              LocalPose{t->LocalPosition(), t->LocalRotation(), t->LocalScale()}});
      t->HoldPoseNotes();
    }
  }
  ~PoseNoteHold() {
    std::vector<HeldPose>& held = HeldPoses();
    for (std::size_t i = _start; i < held.size(); ++i) {
      Transform* t = held[i].transform.Get();
      if (t == nullptr) continue;  // destroyed by a pose function
      t->ReleasePoseNotes();
      const LocalPose& before = held[i].before;
      if (t->LocalPosition() != before.position || t->LocalRotation() != before.rotation ||
          t->LocalScale() != before.scale) {
        t->NoteChanged();
      }
    }
    held.resize(_start);
  }
  PoseNoteHold(const PoseNoteHold&) = delete;
  PoseNoteHold& operator=(const PoseNoteHold&) = delete;

 private:
  std::size_t _start;
};

}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  if (_bindingsResolved) AnimatorController::RestoreRestPose(_bound);
  _controller = std::move(controller);
  _bound.clear();
  _fadeFrom.clear();
  _bindingsResolved = false;
  _fading = false;
  _fadeState = -1;
  _state = -1;
  _stateTime = 0.0f;
  _holdTime = false;
  _warnedNoController = false;
  _triggers.assign(
      _controller != nullptr ? static_cast<std::size_t>(_controller->TriggerCount()) : 0u, 0);
  if (_controller == nullptr) return;
  // Controllers are set while an object is built (a template's builder, a pool filling up),
  // but bindings are resolved on the first update, which for a pooled clone comes when it is
  // first handed out, mid-game. Taking the room now keeps that first update allocation-free.
  const auto bindings = static_cast<std::size_t>(_controller->BindingCount());
  _bound.reserve(bindings);
  _fadeFrom.reserve(bindings);
  if (_controller->StateCount() == 0) {
    Debug::LogWarningFormat("[Animator] {}: controller \"{}\" has no states; nothing plays",
                            GetGameObject()->Name(), _controller->Name());
    return;
  }
  _state = _controller->EntryState();
  _holdTime = true;
}

void Animator::WarnUnknown(AnimatorController::NameKind kind, std::uint32_t hash,
                           std::string_view name) const {
  if (!_controller->WarnOnce(kind, hash)) return;
  // A name given by hash only is shown as the hash; formatted here, once, not on every call.
  const std::string shown = name.empty() ? fmt::format("#{:08x}", hash) : std::string(name);
  Debug::LogWarningFormat("[Animator] {}: controller \"{}\" has no {} \"{}\"",
                          GetGameObject()->Name(), _controller->Name(),
                          kind == NameKind::State ? "state" : "trigger", shown);
}

int Animator::ResolveTrigger(std::string_view name, const char* operation) const {
  if (_controller == nullptr) {
    if (!_warnedNoController) {
      _warnedNoController = true;
      Debug::LogWarningFormat("[Animator] {}: {}(\"{}\") without a controller is ignored",
                              GetGameObject()->Name(), operation, name);
    }
    return -1;
  }
  const int trigger = _controller->FindTrigger(name);
  if (trigger < 0) WarnUnknown(NameKind::Trigger, StringToHash(name), name);
  return trigger;
}

int Animator::ResolveTriggerHash(std::uint32_t hash, const char* operation) const {
  if (_controller == nullptr) {
    if (!_warnedNoController) {
      _warnedNoController = true;
      Debug::LogWarningFormat("[Animator] {}: {}(#{:08x}) without a controller is ignored",
                              GetGameObject()->Name(), operation, hash);
    }
    return -1;
  }
  const int trigger = _controller->FindTriggerByHash(hash);
  if (trigger < 0) {
    WarnUnknown(NameKind::Trigger, hash, {});
  }
  return trigger;
}

void Animator::SetTriggerFlag(int trigger, bool set) {
  if (trigger < 0) return;
  const auto index = static_cast<std::size_t>(trigger);
  // A trigger declared after the controller was handed over gets its flag now.
  if (index >= _triggers.size()) {
    _triggers.resize(static_cast<std::size_t>(_controller->TriggerCount()), 0);
  }
  _triggers[index] = set ? 1 : 0;
}

bool Animator::TriggerFlag(int trigger) const {
  return trigger >= 0 && static_cast<std::size_t>(trigger) < _triggers.size() &&
         _triggers[static_cast<std::size_t>(trigger)] != 0;
}

void Animator::SetTrigger(std::string_view name) {
  SetTriggerFlag(ResolveTrigger(name, "SetTrigger"), true);
}

void Animator::SetTrigger(std::uint32_t nameHash) {
  SetTriggerFlag(ResolveTriggerHash(nameHash, "SetTrigger"), true);
}

void Animator::ResetTrigger(std::string_view name) {
  SetTriggerFlag(ResolveTrigger(name, "ResetTrigger"), false);
}

void Animator::ResetTrigger(std::uint32_t nameHash) {
  SetTriggerFlag(ResolveTriggerHash(nameHash, "ResetTrigger"), false);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return _controller != nullptr && TriggerFlag(_controller->FindTrigger(name));
}

bool Animator::IsTriggerSet(std::uint32_t nameHash) const {
  return _controller != nullptr && TriggerFlag(_controller->FindTriggerByHash(nameHash));
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  if (_controller == nullptr) {
    if (!_warnedNoController) {
      _warnedNoController = true;
      Debug::LogWarningFormat("[Animator] {}: Play(\"{}\") without a controller is ignored",
                              GetGameObject()->Name(), stateName);
    }
    return;
  }
  const int state = _controller->FindState(stateName);
  if (state < 0) {
    WarnUnknown(NameKind::State, StringToHash(stateName), stateName);
    return;
  }
  PlayState(state, normalizedTime);
}

void Animator::Play(std::uint32_t stateHash, float normalizedTime) {
  if (_controller == nullptr) {
    if (!_warnedNoController) {
      _warnedNoController = true;
      Debug::LogWarningFormat("[Animator] {}: Play(#{:08x}) without a controller is ignored",
                              GetGameObject()->Name(), stateHash);
    }
    return;
  }
  const int state = _controller->FindStateByHash(stateHash);
  if (state < 0) {
    WarnUnknown(NameKind::State, stateHash, {});
    return;
  }
  PlayState(state, normalizedTime);
}

void Animator::PlayState(int state, float normalizedTime) {
  if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
  _state = state;
  _stateTime = normalizedTime * _controller->State(state).length;
  _fading = false;
  _fadeState = -1;
  _holdTime = true;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer != 0) {
    if (!_warnedLayer) {
      _warnedLayer = true;
      Debug::LogWarningFormat("[Animator] {}: there is no layer {}; an animator has layer 0 only",
                              GetGameObject()->Name(), layer);
    }
    return {};
  }
  if (_controller == nullptr || _state < 0) return {};
  return AnimatorStateInfo(_controller, _state, NormalizedTimeOf(_state, _stateTime));
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && _fading; }

void Animator::SetSpeed(float speed) {
  _speed = std::isfinite(speed) && speed > 0.0f ? speed : 0.0f;
}

void Animator::Rebind() {
  if (_controller == nullptr) return;
  if (_bindingsResolved) AnimatorController::RestoreRestPose(_bound);
  _bindingsResolved = false;
  EnsureBound();
}

void Animator::CaptureRestPose() {
  if (_controller == nullptr) return;
  if (!_bindingsResolved) {
    EnsureBound();  // resolving captures the current poses
    return;
  }
  AnimatorController::CaptureRestPose(_bound);
}

void Animator::RestoreRestPose() {
  if (_bindingsResolved) AnimatorController::RestoreRestPose(_bound);
}

void Animator::EnsureBound() {
  const auto bindings = static_cast<std::size_t>(_controller->BindingCount());
  if (_bindingsResolved) {
    if (_bound.size() == bindings) return;
    // The controller bound more paths since: look them all up again from the rest pose.
    AnimatorController::RestoreRestPose(_bound);
  }
  _controller->ResolveBindings(*GetTransform(), _bound, GetGameObject()->Name());
  _fadeFrom.resize(_bound.size());  // a running fade keeps the pose of the parts it had
  _bindingsResolved = true;
}

float Animator::NormalizedTimeOf(int state, float stateTime) const {
  const float length = _controller->State(state).length;
  return length > 0.0f ? stateTime / length : 1.0f;
}

void Animator::Update() {
  if (_controller == nullptr || _state < 0) return;
  EnsureBound();
  const Clock& clock = GetWorld().GetClock();
  const float delta = _updateMode == AnimatorUpdateMode::UnscaledTime ? clock.UnscaledDeltaTime()
                                                                      : clock.DeltaTime();
  if (_holdTime) {
    _holdTime = false;
  } else {
    Advance(delta * _speed);
  }
  TakeTransition();
  ApplyPose();
}

void Animator::Advance(float step) {
  _stateTime += step * _controller->State(_state).speed;
  if (!_fading) return;
  if (_fadeState >= 0) _fadeStateTime += step * _controller->State(_fadeState).speed;
  _fadeElapsed += step;
  if (_fadeElapsed >= _fadeDuration) {
    _fading = false;
    _fadeState = -1;
  }
}

void Animator::TakeTransition() {
  const AnimatorController& controller = *_controller;
  for (const AnimatorTransition& transition : controller.Transitions()) {
    if (!transition.Leaves(_state)) continue;
    if (transition.IsExitTime()) {
      if (NormalizedTimeOf(_state, _stateTime) < transition.exitTime) continue;
      // Time played past the exit carries into the next state, so chains keep their pace.
      const AnimatorState& from = controller.State(_state);
      float overshoot = 0.0f;
      if (from.length > 0.0f && from.speed > 0.0f) {
        overshoot = (_stateTime - transition.exitTime * from.length) / from.speed;
      }
      Enter(transition.to, overshoot * controller.State(transition.to).speed, transition.crossfade);
      return;
    }
    if (!TriggerFlag(transition.trigger)) continue;
    _triggers[static_cast<std::size_t>(transition.trigger)] = 0;
    Enter(transition.to, 0.0f, transition.crossfade);
    return;
  }
}

void Animator::Enter(int state, float stateTime, float crossfade) {
  if (crossfade > 0.0f) {
    if (_fading) {
      // Interrupted: fade on from the blend as it was last shown.
      for (std::size_t i = 0; i < _bound.size(); ++i) {
        if (const Transform* t = _bound[i].transform.Get()) {
          _fadeFrom[i] = LocalPose{t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
        }
      }
      _fadeState = -1;
    } else {
      _fadeState = _state;
      _fadeStateTime = _stateTime;
    }
    _fading = true;
    _fadeDuration = crossfade;
    _fadeElapsed = 0.0f;
  } else {
    _fading = false;
    _fadeState = -1;
  }
  _state = state;
  _stateTime = stateTime;
}

bool Animator::RunPose(const AnimatorController& controller, int state, float stateTime) {
  const AnimatorState& s = controller.State(state);
  if (!s.pose) return true;
  float phase = 1.0f;
  if (s.length > 0.0f) {
    const float n = stateTime / s.length;
    phase = s.loop ? n - std::floor(n) : Clamp01(n);
  } else if (s.loop) {
    phase = 0.0f;
  }
  const Ref<Animator> self(this);
  s.pose(AnimationPose(*GetTransform(), controller, state, phase, stateTime, _bound));
  // The pose function may have swapped the controller or destroyed this animator.
  return self.Get() != nullptr && _controller.get() == &controller;
}

void Animator::ApplyPose() {
  const std::shared_ptr<const AnimatorController> keep = _controller;  // alive across poses
  const AnimatorController& controller = *keep;
  if (!_fading && !controller.State(_state).pose) {
    // The rest pose is the whole pose: set once, no pose passed through on the way.
    AnimatorController::RestoreRestPose(_bound);
    return;
  }
  const PoseNoteHold hold(_bound);
  if (!_fading) {
    AnimatorController::RestoreRestPose(_bound);
    RunPose(controller, _state, _stateTime);
    return;
  }
  if (_fadeState >= 0) {
    AnimatorController::RestoreRestPose(_bound);
    if (!RunPose(controller, _fadeState, _fadeStateTime)) return;
    for (std::size_t i = 0; i < _bound.size(); ++i) {
      if (const Transform* t = _bound[i].transform.Get()) {
        _fadeFrom[i] = LocalPose{t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
      }
    }
  }
  AnimatorController::RestoreRestPose(_bound);
  if (!RunPose(controller, _state, _stateTime)) return;
  const float weight = _fadeDuration > 0.0f ? Clamp01(_fadeElapsed / _fadeDuration) : 1.0f;
  for (std::size_t i = 0; i < _bound.size(); ++i) {
    Transform* t = _bound[i].transform.Get();
    if (t == nullptr) continue;
    const LocalPose& from = _fadeFrom[i];
    t->SetLocalPosition(LerpUnclamped(from.position, t->LocalPosition(), weight));
    t->SetLocalRotation(Slerp(from.rotation, t->LocalRotation(), weight));
    t->SetLocalScale(LerpUnclamped(from.scale, t->LocalScale(), weight));
  }
}

}  // namespace engine
