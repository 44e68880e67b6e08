// SimpleTransformer: lookups by key text in list order, the five channels of change and the
// generic tween routine behind them.
#include "util/simple_transformer.h"

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::Util::SimpleTF {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

using Property = SimpleTransformer::Property;

// Chooses between the quaternion and the vector helpers below. ReadVector and WriteVector treat
// whatever is not a position as the local scale, so a rotation sent to them would silently touch
// the scale; test with this first.
bool IsRotation(Property property) {
  return property == Property::Rotation || property == Property::LocalRotation;
}

}  // namespace

// Scans the list on every call, so a changed key or a replaced list counts at once. Entries whose
// object is gone are skipped, which lets a later pose with the same key answer instead.
SimpleTransformInfo* SimpleTransformer::GetInfo(std::string_view key) const {
  for (const engine::Ref<SimpleTransformInfo>& ref : _infos) {
    SimpleTransformInfo* info = ref.Get();
    if (info != nullptr && info->Key() == key) return info;
  }
  return nullptr;
}

// The pointer leads into _curves, so it must not be kept across a SetCurves call. Tween only holds
// it until the coroutine has its own copy of the curve.
const SimpleTransformer::CurveInfo* SimpleTransformer::GetCurve(std::string_view key) const {
  for (const CurveInfo& curve : _curves) {
    if (curve.Key == key) return &curve;
  }
  return nullptr;
}

// Returns the slot itself, not a copy, so callers can clear or overwrite the handle through it.
engine::RoutineHandle& SimpleTransformer::Channel(Property property) {
  switch (property) {
    case Property::Position:
    case Property::LocalPosition:
      return _coChangePosition;
    case Property::Rotation:
    case Property::LocalRotation:
      return _coChangeRotataion;
    // Leaves the switch for the shared return, so a value outside the enum also gets a valid
    // reference.
    case Property::LocalScale:
      break;
  }
  return _coChangeScale;
}

// A stopped tween never reaches its onFinish, so the slot has to be emptied here. The target stays
// wherever the tween had brought it.
void SimpleTransformer::StopChannel(Property property) {
  engine::RoutineHandle& channel = Channel(property);
  if (!channel.IsNone()) StopCoroutine(channel);
  channel = {};
}

namespace {

// The vector properties: world position, local position, local scale.
Vector3 ReadVector(const Transform& t, Property property) {
  if (property == Property::Position) return t.Position();
  if (property == Property::LocalPosition) return t.LocalPosition();
  return t.LocalScale();
}

// Has to branch exactly as ReadVector does: a world value written as a local one would land
// elsewhere under a parent that is moved, turned or scaled.
void WriteVector(Transform& t, Property property, Vector3 value) {
  if (property == Property::Position) {
    t.SetPosition(value);
  } else if (property == Property::LocalPosition) {
    t.SetLocalPosition(value);
  } else {
    t.SetLocalScale(value);
  }
}

// The rotation properties: world and local rotation.
Quaternion ReadRotation(const Transform& t, Property property) {
  return property == Property::Rotation ? t.Rotation() : t.LocalRotation();
}

void WriteRotation(Transform& t, Property property, Quaternion value) {
  if (property == Property::Rotation) {
    t.SetRotation(value);
  } else {
    t.SetLocalRotation(value);
  }
}

}  // namespace

// Every check comes before the channel is touched, so a call with a missing target or an unknown
// key logs and leaves a running tween alone. `method` only names the public call in the log.
void SimpleTransformer::Immediate(Property property, std::string_view key, const char* method) {
  Transform* target = _target.Get();
  if (target == nullptr) {
    engine::Debug::LogError(
        fmt::format("[SimpleTF.SimpleTransformer.{}] 타겟이 지정되지 않았습니다.", method));
    return;
  }
  const SimpleTransformInfo* info = GetInfo(key);
  if (info == nullptr) {
    engine::Debug::LogError(fmt::format(
        "[SimpleTF.SimpleTransformer.{}] 해당 키의 정보를 찾을 수 없습니다. key: {}", method, key));
    return;
  }
  // Without this a tween still running on the channel would overwrite the copied value on its next
  // frame.
  StopChannel(property);
  const Transform& pose = *info->GetTransform();
  if (IsRotation(property)) {
    WriteRotation(*target, property, ReadRotation(pose, property));
  } else {
    WriteVector(*target, property, ReadVector(pose, property));
  }
}

// Checks target, pose and curve first, then stops the old tween, then reads the start value. A
// replaced tween is therefore continued from where it got to: one going from 0 to 10 that is
// stopped at 4 makes the new one begin at 4.
void SimpleTransformer::Tween(Property property, std::string_view infoKey,
                              std::string_view curveKey, float delay, float duration,
                              const char* method) {
  Transform* target = _target.Get();
  if (target == nullptr) {
    engine::Debug::LogError(
        fmt::format("[SimpleTF.SimpleTransformer.{}] 타겟이 지정되지 않았습니다.", method));
    return;
  }
  const SimpleTransformInfo* info = GetInfo(infoKey);
  if (info == nullptr) {
    engine::Debug::LogError(
        fmt::format("[SimpleTF.SimpleTransformer.{}] 해당 키의 정보를 찾을 수 없습니다. key: {}",
                    method, infoKey));
    return;
  }
  const CurveInfo* curve = GetCurve(curveKey);
  if (curve == nullptr) {
    engine::Debug::LogError(
        fmt::format("[SimpleTF.SimpleTransformer.{}] 해당 키의 커브를 찾을 수 없습니다. key: {}",
                    method, curveKey));
    return;
  }
  StopChannel(property);
  // Used only while the arguments below are built. The routine gets plain values, so the pose may
  // move or vanish later without changing the tween.
  const Transform& pose = *info->GetTransform();
  // The tween writes to whatever the target is then; once it is gone the tween stops itself.
  auto finish = [this, property] { Channel(property) = {}; };
  engine::RoutineHandle started;
  if (IsRotation(property)) {
    // The start is read here, before the delay. If something else moves the target during the
    // wait, the first write brings it back to this start value.
    started = StartCoroutine(Co_Change<Quaternion>(
        ReadRotation(*target, property), ReadRotation(pose, property), curve->Curve, delay, duration,
        [](Quaternion a, Quaternion b, float t) { return engine::QuaternionLerp(a, b, t); },
        [this, property](Quaternion value) {
          if (Transform* t = _target.Get()) {
            WriteRotation(*t, property, value);
          } else {
            StopChannel(property);
          }
        },
        finish));
  } else {
    started = StartCoroutine(Co_Change<Vector3>(
        ReadVector(*target, property), ReadVector(pose, property), curve->Curve, delay, duration,
        [](Vector3 a, Vector3 b, float t) { return engine::Lerp(a, b, t); },
        [this, property](Vector3 value) {
          if (Transform* t = _target.Get()) {
            WriteVector(*t, property, value);
          } else {
            StopChannel(property);
          }
        },
        finish));
  }
  // A tween of no delay and no duration is over before StartCoroutine returns.
  if (IsRoutineRunning(started)) Channel(property) = started;
}

// All parameters are taken by value because the coroutine outlives the call that made it. With a
// duration of 0.5 and frames of 0.2 seconds it evaluates the curve at 0, 0.4 and 0.8; the timer
// then stands at 0.6, the loop ends and `end` is written.
template <class T>
engine::Routine SimpleTransformer::Co_Change(T begin, T end, engine::AnimationCurve curve,
                                             float delay, float duration,
                                             std::function<T(T, T, float)> onLerp,
                                             std::function<void(T)> onChanged,
                                             std::function<void()> onFinish) {
  // This early way out does not call onFinish.
  if (!onLerp || !onChanged) co_return;
  if (delay > 0.0f) co_await engine::WaitForSeconds{delay};
  float timer = 0.0f;
  // A duration of zero or less skips the loop, so the division below never sees zero.
  while (timer < duration) {
    onChanged(onLerp(begin, end, curve.Evaluate(timer / duration)));
    co_await engine::NextFrame{};
    // Read after the wait, so it adds the time of the frame that has just begun.
    timer += GetWorld().GetClock().DeltaTime();
  }
  // Lands exactly on the goal, whatever the curve gives at 1 and however far the last frame
  // overshot.
  onChanged(end);
  if (onFinish) onFinish();
}

// The template body is in this source file, so other files can link only against the types
// instantiated here. A further T needs its own line.
template engine::Routine SimpleTransformer::Co_Change<Vector3>(
    Vector3, Vector3, engine::AnimationCurve, float, float,
    std::function<Vector3(Vector3, Vector3, float)>, std::function<void(Vector3)>,
    std::function<void()>);
template engine::Routine SimpleTransformer::Co_Change<Quaternion>(
    Quaternion, Quaternion, engine::AnimationCurve, float, float,
    std::function<Quaternion(Quaternion, Quaternion, float)>, std::function<void(Quaternion)>,
    std::function<void()>);

void SimpleTransformer::ChangePositionImmediate(std::string_view key) {
  Immediate(Property::Position, key, "ChangePositionImmediate");
}
// Copies the offset from the parent, so poses and target match in the world only if their parents
// do.
void SimpleTransformer::ChangeLocalPositionImmediate(std::string_view key) {
  Immediate(Property::LocalPosition, key, "ChangeLocalPositionImmediate");
}
void SimpleTransformer::ChangeRotationImmediate(std::string_view key) {
  Immediate(Property::Rotation, key, "ChangeRotationImmediate");
}
void SimpleTransformer::ChangeLocalRotationImmediate(std::string_view key) {
  Immediate(Property::LocalRotation, key, "ChangeLocalRotationImmediate");
}
void SimpleTransformer::ChangeLocalScaleImmediate(std::string_view key) {
  Immediate(Property::LocalScale, key, "ChangeLocalScaleImmediate");
}

void SimpleTransformer::ChangePosition(std::string_view infoKey, std::string_view curveKey,
                                       float delay, float duration) {
  Tween(Property::Position, infoKey, curveKey, delay, duration, "ChangePosition");
}
// Shares its slot with ChangePosition, so starting either one ends the other.
void SimpleTransformer::ChangeLocalPosition(std::string_view infoKey, std::string_view curveKey,
                                            float delay, float duration) {
  Tween(Property::LocalPosition, infoKey, curveKey, delay, duration, "ChangeLocalPosition");
}
void SimpleTransformer::ChangeRotation(std::string_view infoKey, std::string_view curveKey,
                                       float delay, float duration) {
  Tween(Property::Rotation, infoKey, curveKey, delay, duration, "ChangeRotation");
}
void SimpleTransformer::ChangeLocalRotation(std::string_view infoKey, std::string_view curveKey,
                                            float delay, float duration) {
  Tween(Property::LocalRotation, infoKey, curveKey, delay, duration, "ChangeLocalRotation");
}
// Scale has only a local form, so nothing else competes for this channel.
void SimpleTransformer::ChangeLocalScale(std::string_view infoKey, std::string_view curveKey,
                                         float delay, float duration) {
  Tween(Property::LocalScale, infoKey, curveKey, delay, duration, "ChangeLocalScale");
}

}  // namespace Corvantis::Util::SimpleTF
