// The first keyed tweener: drives one fixed target through three channels (position, rotation,
// scale), each tween with an optional start delay. A new tween on a channel stops the one
// running there, so a world and a local position tween never run together.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "util/simple_transform_info.h"

namespace Corvantis::Util::SimpleTF {

class SimpleTransformer : public engine::Behaviour {
 public:
  struct CurveInfo {
    std::string Key;
    engine::AnimationCurve Curve;
  };

  SimpleTransformer() = default;
  SimpleTransformer(engine::Ref<engine::Transform> target,
                    std::vector<engine::Ref<SimpleTransformInfo>> infos,
                    std::vector<CurveInfo> curves)
      : _target(target), _infos(std::move(infos)), _curves(std::move(curves)) {}

  void SetTarget(engine::Ref<engine::Transform> target) { _target = target; }
  void SetInfos(std::vector<engine::Ref<SimpleTransformInfo>> infos) { _infos = std::move(infos); }
  void SetCurves(std::vector<CurveInfo> curves) { _curves = std::move(curves); }

  /// The first pose (present, in list order) whose key is `key`; nullptr when none.
  [[nodiscard]] SimpleTransformInfo* GetInfo(std::string_view key) const;
  /// The first curve whose key is `key`; nullptr when none.
  [[nodiscard]] const CurveInfo* GetCurve(std::string_view key) const;

  // Immediate changes stop the channel's tween and copy the pose's property onto the target.
  void ChangePositionImmediate(std::string_view key);
  void ChangeLocalPositionImmediate(std::string_view key);
  void ChangeRotationImmediate(std::string_view key);
  void ChangeLocalRotationImmediate(std::string_view key);
  void ChangeLocalScaleImmediate(std::string_view key);

  // Tweens from the target's property now to the pose's property now (both fixed), after
  // `delay` seconds, over `duration` seconds of scaled time along the curve.
  void ChangePosition(std::string_view infoKey, std::string_view curveKey, float delay,
                      float duration);
  void ChangeLocalPosition(std::string_view infoKey, std::string_view curveKey, float delay,
                           float duration);
  void ChangeRotation(std::string_view infoKey, std::string_view curveKey, float delay,
                      float duration);
  void ChangeLocalRotation(std::string_view infoKey, std::string_view curveKey, float delay,
                           float duration);
  void ChangeLocalScale(std::string_view infoKey, std::string_view curveKey, float delay,
                        float duration);

  /// The tween behind the channels (T is a vector or a rotation): waits `delay` seconds if it
  /// is above zero, then each frame hands onChanged the value onLerp gives for the curve at the
  /// elapsed fraction, hands it `end` exactly at the end and calls onFinish. Without onLerp or
  /// onChanged it ends at once.
  template <class T>
  engine::Routine Co_Change(T begin, T end, engine::AnimationCurve curve, float delay,
                            float duration, std::function<T(T, T, float)> onLerp,
                            std::function<void(T)> onChanged, std::function<void()> onFinish);

  /// Whether a channel's tween is running (for callers that wait on one).
  [[nodiscard]] bool IsPositionChanging() const { return IsRoutineRunning(_coChangePosition); }
  [[nodiscard]] bool IsRotationChanging() const { return IsRoutineRunning(_coChangeRotataion); }
  [[nodiscard]] bool IsScaleChanging() const { return IsRoutineRunning(_coChangeScale); }

  /// What each channel operation drives on the target.
  enum class Property { Position, LocalPosition, Rotation, LocalRotation, LocalScale };

 private:
  [[nodiscard]] engine::RoutineHandle& Channel(Property property);
  void StopChannel(Property property);
  void Immediate(Property property, std::string_view key, const char* method);
  void Tween(Property property, std::string_view infoKey, std::string_view curveKey,
             float delay, float duration, const char* method);

  engine::Ref<engine::Transform> _target;
  std::vector<engine::Ref<SimpleTransformInfo>> _infos;
  std::vector<CurveInfo> _curves;
  engine::RoutineHandle _coChangePosition;
  engine::RoutineHandle _coChangeRotataion;
  engine::RoutineHandle _coChangeScale;
};

}  // namespace Corvantis::Util::SimpleTF
