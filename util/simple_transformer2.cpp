// SimpleTransformer2: keyed pose and curve tables, the checked start of a tween, the tween and
// the shake routines.
#include "util/simple_transformer2.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::Util::SimpleTF {
namespace {

using engine::Transform;
using engine::Vector3;

constexpr std::int32_t POSITION = static_cast<std::int32_t>(SimpleTransformer2::EOption::Position);
constexpr std::int32_t ROTATION = static_cast<std::int32_t>(SimpleTransformer2::EOption::Rotation);
constexpr std::int32_t SCALE = static_cast<std::int32_t>(SimpleTransformer2::EOption::Scale);
// 1 | 2 | 4 = 7. Masking an option with this drops the bits that no part uses.
constexpr std::int32_t ALL_PARTS = POSITION | ROTATION | SCALE;

// Reports a refused tween and still calls the callback, so a caller that waits for the end is not
// left hanging. An empty callback is allowed.
void Fail(std::string_view message, SimpleTransformer2::DoneCallback& doneCallback) {
  engine::Debug::LogError(message);
  if (doneCallback) doneCallback();
}

// Sets the selected parts of `target` between `begin` and `end` at `v`, limited to [0, 1];
// position first, then rotation, then scale. Begin values are read now, so a begin transform
// that moves (the target itself, in the one-pose overload) moves the path with it.
void Blend(Transform& target, std::int32_t parts, const Transform& begin, const Transform& end,
           float v) {
  if ((parts & POSITION) != 0) {
    target.SetPosition(engine::Lerp(begin.Position(), end.Position(), v));
  }
  if ((parts & ROTATION) != 0) {
    target.SetRotation(engine::QuaternionLerp(begin.Rotation(), end.Rotation(), v));
  }
  if ((parts & SCALE) != 0) {
    target.SetLocalScale(engine::Lerp(begin.LocalScale(), end.LocalScale(), v));
  }
}

// Position and rotation are world values but scale is local, so under parents of different scale
// the target can end up another size than the pose.
void CopyParts(Transform& target, std::int32_t parts, const Transform& pose) {
  if ((parts & POSITION) != 0) target.SetPosition(pose.Position());
  if ((parts & ROTATION) != 0) target.SetRotation(pose.Rotation());
  if ((parts & SCALE) != 0) target.SetLocalScale(pose.LocalScale());
}

}  // namespace

SimpleTransformer2::SimpleTransformer2(std::vector<engine::Ref<SimpleTransformInfo>> infos,
                                       std::vector<CurveInfo> curves)
    : _infos(std::move(infos)), _curves(std::move(curves)) {}

// Runs from OnEnable and from each lookup, whichever comes first; the flag turns later calls into
// no-ops. Poses are filed under the key they have now, so a later SetKey does not move them in the
// table.
void SimpleTransformer2::InitSet() {
  if (_initedSet) return;
  _initedSet = true;
  _infoSet.clear();
  for (const engine::Ref<SimpleTransformInfo>& info : _infos) {
    if (const SimpleTransformInfo* present = info.Get()) _infoSet[present->Key()] = info;
  }
  _curveSet.clear();
  for (const CurveInfo& curve : _curves) _curveSet[curve.Key] = curve;
}

// The table holds references, so a pose destroyed after the build is still found but yields
// nullptr. A pose filed under an empty key cannot be reached.
SimpleTransformInfo* SimpleTransformer2::FindInfo(std::string_view key) {
  InitSet();
  if (key.empty()) return nullptr;
  const auto found = _infoSet.find(key);
  return found != _infoSet.end() ? found->second.Get() : nullptr;
}

Transform* SimpleTransformer2::GetTransform(std::string_view key) {
  SimpleTransformInfo* info = FindInfo(key);
  return info != nullptr ? info->GetTransform() : nullptr;
}

// Zero also stands for a missing pose, so a caller that must tell that from a pose at the origin
// should ask GetTransform.
Vector3 SimpleTransformer2::GetPosition(std::string_view key) {
  const Transform* pose = GetTransform(key);
  return pose != nullptr ? pose->Position() : engine::VECTOR3_ZERO;
}

Vector3 SimpleTransformer2::GetRotation(std::string_view key) {
  const Transform* pose = GetTransform(key);
  return pose != nullptr ? pose->EulerAngles() : engine::VECTOR3_ZERO;
}

// A missing key gives a scale of zero, not one; applied to an object unchecked it would shrink it
// to nothing.
Vector3 SimpleTransformer2::GetScale(std::string_view key) {
  const Transform* pose = GetTransform(key);
  return pose != nullptr ? pose->LocalScale() : engine::VECTOR3_ZERO;
}

// The pointer leads into _curveSet, not into _curves, so SetCurves does not invalidate it.
const engine::AnimationCurve* SimpleTransformer2::GetCurve(std::string_view key) {
  InitSet();
  if (key.empty()) return nullptr;
  const auto found = _curveSet.find(key);
  return found != _curveSet.end() ? &found->second.Curve : nullptr;
}

// Does not stop a tween running on the same target; that tween writes its parts again on its next
// frame. An option without any known bit changes nothing and logs nothing, unlike in StartChange.
void SimpleTransformer2::ChangeImmediate(Transform* target, EOption option,
                                         std::string_view endKey) {
  if (target == nullptr) {
    engine::Debug::LogError("[SimpleTransformer2.ChangeImmediate] 타겟을 찾을 수 없습니다.");
    return;
  }
  if (endKey.empty()) {
    engine::Debug::LogError("[SimpleTransformer2.ChangeImmediate] 변경할 정보의 키가 없습니다.");
    return;
  }
  const Transform* pose = GetTransform(endKey);
  if (pose == nullptr) {
    engine::Debug::LogError(
        fmt::format("[SimpleTransformer2.ChangeImmediate] 해당 키의 정보를 찾을 수 없습니다. key: {}",
                    endKey));
    return;
  }
  CopyParts(*target, static_cast<std::int32_t>(option), *pose);
}

engine::RoutineHandle SimpleTransformer2::Change(Transform* target, EOption option,
                                                 float duration, std::string_view endKey,
                                                 std::string_view curveKey,
                                                 DoneCallback doneCallback) {
  // nullopt means "start from the target itself", which differs from an empty begin key: that one
  // is refused as an error.
  return StartChange(target, option, duration, std::nullopt, endKey, curveKey, doneCallback);
}

engine::RoutineHandle SimpleTransformer2::Change(Transform* target, EOption option,
                                                 float duration, std::string_view beginKey,
                                                 std::string_view endKey,
                                                 std::string_view curveKey,
                                                 DoneCallback doneCallback) {
  return StartChange(target, option, duration, beginKey, endKey, curveKey, doneCallback);
}

// Each failed check logs, calls the callback once and returns an empty handle. The callback comes
// by reference so that either Fail calls it or the last line moves it into the routine. The keys
// are used only before the routine starts, so their text need not outlive the call.
engine::RoutineHandle SimpleTransformer2::StartChange(Transform* target, EOption option,
                                                      float duration,
                                                      std::optional<std::string_view> beginKey,
                                                      std::string_view endKey,
                                                      std::string_view curveKey,
                                                      DoneCallback& doneCallback) {
  if (target == nullptr) {
    Fail("[SimpleTransformer2.Change] 타겟을 찾을 수 없습니다.", doneCallback);
    return {};
  }
  if (beginKey && beginKey->empty()) {
    Fail("[SimpleTransformer2.Change] 시작 정보의 키가 없습니다.", doneCallback);
    return {};
  }
  if (endKey.empty()) {
    Fail("[SimpleTransformer2.Change] 끝 정보의 키가 없습니다.", doneCallback);
    return {};
  }
  if (curveKey.empty()) {
    Fail("[SimpleTransformer2.Change] 커브 정보의 키가 없습니다.", doneCallback);
    return {};
  }
  // With no begin key the target is its own begin pose. Blend then starts each frame from where
  // the last one left it: with a goal of 10 and a curve value of 0.5 twice in a row, 0 becomes 5
  // and then 7.5.
  Transform* begin = target;
  if (beginKey) {
    begin = GetTransform(*beginKey);
    if (begin == nullptr) {
      Fail(fmt::format("[SimpleTransformer2.Change] 시작 정보를 찾을 수 없습니다. key: {}",
                       *beginKey),
           doneCallback);
      return {};
    }
  }
  Transform* end = GetTransform(endKey);
  if (end == nullptr) {
    Fail(fmt::format("[SimpleTransformer2.Change] 끝 정보를 찾을 수 없습니다. key: {}", endKey),
         doneCallback);
    return {};
  }
  const engine::AnimationCurve* curve = GetCurve(curveKey);
  if (curve == nullptr) {
    Fail(fmt::format("[SimpleTransformer2.Change] 커브 정보를 찾을 수 없습니다. key: {}",
                     curveKey),
         doneCallback);
    return {};
  }
  const auto value = static_cast<std::int32_t>(option);
  // Option 9 becomes 1 and moves the position only; option 8 becomes 0 and is refused below.
  const std::int32_t parts = value & ALL_PARTS;
  if (parts == 0) {
    Fail(fmt::format("[SimpleTransformer2.Change] 해당 옵션을 실행할 수 없습니다. option: {}",
                     value),
         doneCallback);
    return {};
  }
  return StartCoroutine(
      Co_Change(target, parts, duration, begin, end, curve, std::move(doneCallback)));
}

// The transforms are held as references and fetched again after every wait, because any of them
// may be destroyed between frames. A duration of zero or less skips the loop and goes straight to
// the final copy.
engine::Routine SimpleTransformer2::Co_Change(engine::Ref<Transform> target, std::int32_t parts,
                                              float duration, engine::Ref<Transform> begin,
                                              engine::Ref<Transform> end,
                                              const engine::AnimationCurve* curve,
                                              DoneCallback doneCallback) {
  float timer = 0.0f;
  while (timer < duration) {
    Transform* moving = target.Get();
    const Transform* from = begin.Get();
    const Transform* to = end.Get();
    if (moving == nullptr || from == nullptr || to == nullptr) {
      // Whoever waits on the tween still hears that it is over.
      if (doneCallback) doneCallback();
      co_return;
    }
    Blend(*moving, parts, *from, *to, curve->Evaluate(timer / duration));
    co_await engine::NextFrame{};
    timer += GetWorld().GetClock().DeltaTime();
  }
  // Fetched anew, since the pointers in the loop are out of scope and may be stale after the last
  // wait.
  Transform* moving = target.Get();
  const Transform* to = end.Get();
  // The end pose is copied outright, so the tween finishes on it even if the curve does not end at
  // 1. The begin pose is no longer needed here.
  if (moving != nullptr && to != nullptr) CopyParts(*moving, parts, *to);
  if (doneCallback) doneCallback();
}

engine::RoutineHandle SimpleTransformer2::Shake(Transform* target, float duration,
                                                int shakingCount, float maxRange,
                                                float rangeRatio, bool toSmall) {
  // A count of zero must stop here, because Co_Shake divides the duration by it.
  if (target == nullptr || shakingCount == 0) return {};
  // Swings scale by the ratio step by step (and divide by it when growing): zero would turn
  // every swing into NaN, and a negative ratio is no ratio of two ranges.
  if (!(rangeRatio > 0.0f)) {
    engine::Debug::LogError(fmt::format(
        "[SimpleTransformer2.Shake] 범위 비율은 0보다 커야 합니다. rangeRatio: {}", rangeRatio));
    return {};
  }
  return StartCoroutine(Co_Shake(target, duration, shakingCount, maxRange, rangeRatio, toSmall));
}

// Gives the first and smallest swing of a growing shake when the ratio is below 1: range 8, ratio
// 0.5 and count 3 give 1.
float SimpleTransformer2::CalcShakeToLargeRange(float range, float ratio, int count) {
  for (int i = 0; i < count; ++i) range *= ratio;
  return range;
}

// Runs shakingCount swings and one more leg back to the origin, each `interval` long: a duration
// of 1 with 4 swings makes five legs of 0.25 seconds, about 1.25 in all. The origin is read once
// at the start, so movement by others during the shake is undone at the end.
engine::Routine SimpleTransformer2::Co_Shake(engine::Ref<Transform> target, float duration,
                                             int shakingCount, float maxRange, float rangeRatio,
                                             bool toSmall) {
  const float interval = duration / static_cast<float>(shakingCount);
  // With maximum 8, ratio 0.5 and count 3, a shrinking shake swings by 8, 4, 2 and a growing one
  // by 1, 2, 4.
  float range = toSmall ? maxRange : CalcShakeToLargeRange(maxRange, rangeRatio, shakingCount);
  if (target.Get() == nullptr) co_return;
  const Vector3 origin = target->Position();
  for (int i = 0; i <= shakingCount; ++i) {
    float timer = 0.0f;
    Transform* moving = target.Get();
    if (moving == nullptr) co_return;
    // Starts from the actual position, since the last frame of a leg usually stops short of its
    // goal; starting from the old goal would show as a jump.
    const Vector3 begin = moving->Position();
    Vector3 goal = origin;
    // The extra pass with i equal to shakingCount keeps the origin as its goal and so leads the
    // target home.
    if (i < shakingCount) {
      const float angle = engine::Random::Range(0.0f, 360.0f);
      // Turning the right vector about the up axis keeps the swing level, at a distance of `range`
      // from the origin and not from the previous goal.
      goal = origin + engine::Rotate(engine::AngleAxis(angle, engine::VECTOR3_UP),
                                     engine::VECTOR3_RIGHT) *
                          range;
    }
    // With a duration of zero no leg is entered, so nothing is divided by zero and the target is
    // simply set to the origin.
    while (timer < interval) {
      moving = target.Get();
      if (moving == nullptr) co_return;
      moving->SetPosition(engine::Lerp(begin, goal, timer / interval));
      co_await engine::NextFrame{};
      timer += GetWorld().GetClock().DeltaTime();
    }
    range = toSmall ? range * rangeRatio : range / rangeRatio;
  }
  // The last leg also stops short of its goal, so this puts the target back exactly.
  if (Transform* moving = target.Get()) moving->SetPosition(origin);
}

}  // namespace Corvantis::Util::SimpleTF
