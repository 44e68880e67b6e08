// Moves, turns and scales any transform to poses and along easing curves that the scene names
// by key, and shakes a transform about where it stands.
//
//   auto* tf = object->AddComponent<SimpleTransformer2>(poses, curves);
//   tf->Change(box, SimpleTransformer2::EOption::Position | SimpleTransformer2::EOption::Rotation,
//              0.5f, "Open", "EaseOut", [] { ... });
//
// The pose and curve tables are built once, when the behaviour is first enabled (or by the
// first call that needs them); entries added to the lists later are not seen. Poses are found
// by their key text, so two different keys never share a slot.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "util/simple_transform_info.h"
#include "util/text_key_map.h"

namespace Corvantis::Util::SimpleTF {

class SimpleTransformer2 : public engine::Behaviour {
 public:
  struct CurveInfo {
    std::string Key;
    engine::AnimationCurve Curve;
  };

  /// Which parts a change touches: the world position, the world rotation, the local scale.
  /// Bits beyond these three are ignored.
  enum class EOption : std::int32_t { Position = 1, Rotation = 2, Scale = 4 };

  using DoneCallback = std::function<void()>;

  SimpleTransformer2() = default;
  SimpleTransformer2(std::vector<engine::Ref<SimpleTransformInfo>> infos,
                     std::vector<CurveInfo> curves);

  /// The lists the tables are built from; changes after the tables exist are not seen.
  void SetInfos(std::vector<engine::Ref<SimpleTransformInfo>> infos) { _infos = std::move(infos); }
  void SetCurves(std::vector<CurveInfo> curves) { _curves = std::move(curves); }

  /// Builds the pose and curve tables once: every present pose under its key (a later one with
  /// the same key replaces an earlier one), then every curve likewise.
  void InitSet();

  using engine::Component::GetTransform;
  /// The pose's transform; nullptr for an empty key or one not in the table.
  [[nodiscard]] engine::Transform* GetTransform(std::string_view key);
  /// World position, world rotation as Euler angles, local scale of the pose; (0, 0, 0) for an
  /// empty key or one not in the table.
  [[nodiscard]] engine::Vector3 GetPosition(std::string_view key);
  [[nodiscard]] engine::Vector3 GetRotation(std::string_view key);
  [[nodiscard]] engine::Vector3 GetScale(std::string_view key);
  /// The curve; nullptr when none has this key.
  [[nodiscard]] const engine::AnimationCurve* GetCurve(std::string_view key);

  /// Copies the selected parts of pose `endKey` onto `target` now.
  void ChangeImmediate(engine::Transform* target, EOption option, std::string_view endKey);

  /// Tweens `target` toward pose `endKey` over `duration` seconds of scaled time along curve
  /// `curveKey`, reading its start from the target itself every frame. The handle of the
  /// routine, or none when a check fails (logged; `doneCallback` is still called, at once).
  engine::RoutineHandle Change(engine::Transform* target, EOption option, float duration,
                               std::string_view endKey, std::string_view curveKey,
                               DoneCallback doneCallback = {});
  /// The same from pose `beginKey` (read every frame, so a moving begin pose moves the path).
  engine::RoutineHandle Change(engine::Transform* target, EOption option, float duration,
                               std::string_view beginKey, std::string_view endKey,
                               std::string_view curveKey, DoneCallback doneCallback = {});

  /// Swings `target` horizontally `shakingCount` times at random angles about where it stands,
  /// each swing `duration` / `shakingCount` long, then puts it back. With `toSmall` the swings
  /// start at `maxRange` and shrink by `rangeRatio`; otherwise they grow to `maxRange` ×
  /// `rangeRatio`. Nothing without a target or with a count of 0; a ratio that is not above
  /// zero is refused with a logged error.
  engine::RoutineHandle Shake(engine::Transform* target, float duration, int shakingCount,
                              float maxRange, float rangeRatio, bool toSmall);

  /// range × ratio^count; `range` itself for count ≤ 0.
  [[nodiscard]] static float CalcShakeToLargeRange(float range, float ratio, int count);

 protected:
  void OnEnable() override { InitSet(); }

 private:
  engine::RoutineHandle StartChange(engine::Transform* target, EOption option, float duration,
                                    std::optional<std::string_view> beginKey,
                                    std::string_view endKey, std::string_view curveKey,
                                    DoneCallback& doneCallback);
  [[nodiscard]] SimpleTransformInfo* FindInfo(std::string_view key);

  engine::Routine Co_Change(engine::Ref<engine::Transform> target, std::int32_t parts,
                            float duration, engine::Ref<engine::Transform> begin,
                            engine::Ref<engine::Transform> end,
                            const engine::AnimationCurve* curve, DoneCallback doneCallback);
  engine::Routine Co_Shake(engine::Ref<engine::Transform> target, float duration,
                           int shakingCount, float maxRange, float rangeRatio, bool toSmall);

  std::vector<engine::Ref<SimpleTransformInfo>> _infos;
  std::vector<CurveInfo> _curves;
  bool _initedSet = false;
  TextKeyMap<engine::Ref<SimpleTransformInfo>> _infoSet;
  // Never rebuilt once made, so a running tween may keep a pointer to one of its curves.
  TextKeyMap<CurveInfo> _curveSet;
};

[[nodiscard]] constexpr SimpleTransformer2::EOption operator|(SimpleTransformer2::EOption a,
                                                              SimpleTransformer2::EOption b) {
  return static_cast<SimpleTransformer2::EOption>(static_cast<std::int32_t>(a) |
                                                  static_cast<std::int32_t>(b));
}
[[nodiscard]] constexpr bool HasFlag(SimpleTransformer2::EOption option,
                                     SimpleTransformer2::EOption flag) {
  return (static_cast<std::int32_t>(option) & static_cast<std::int32_t>(flag)) != 0;
}

}  // namespace Corvantis::Util::SimpleTF
