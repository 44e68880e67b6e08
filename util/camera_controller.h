// Moves the scene's main camera, field of view included, to camera poses that the scene names
// by key, at once or gliding along a named easing curve.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "util/camera_info.h"
#include "util/text_key_map.h"

namespace Corvantis::Util::SimpleCC {

class CameraController : public engine::Behaviour {
 public:
  /// A camera pose: the transform of `InfoCollector` when it is set, else `Transform`; its
  /// field of view is the InfoCollector's, when there is one.
  struct CameraData {
    std::string Key;
    engine::Ref<engine::Transform> Transform;
    engine::Ref<CameraInfo> InfoCollector;
  };
  struct CurveData {
    std::string Key;
    std::optional<engine::AnimationCurve> Curve;
  };

  CameraController() = default;
  CameraController(std::vector<CameraData> cameraInfos, std::vector<CurveData> curveInfos)
      : _cameraInfos(std::move(cameraInfos)), _curveInfos(std::move(curveInfos)) {}

  /// The lists the tables are built from when the behaviour wakes; later changes are not seen.
  void SetCameraInfos(std::vector<CameraData> infos) { _cameraInfos = std::move(infos); }
  void SetCurveInfos(std::vector<CurveData> infos) { _curveInfos = std::move(infos); }

  /// The table's entry for the key; nullptr when none.
  [[nodiscard]] const CameraData* GetCameraInfo(std::string_view key) const;
  [[nodiscard]] const CurveData* GetCurve(std::string_view type) const;

  /// Stops a glide under way and puts the main camera at the pose now.
  void CameraMoveToImmediate(std::string_view cameraKey);
  /// Glides the main camera to the pose over `duration` seconds of scaled time: position and
  /// rotation along the curve `curveType`, the field of view linearly in time. Without such a
  /// curve it logs that and moves at once.
  void CameraMoveTo(std::string_view cameraKey, std::string_view curveType, float duration);

  /// Whether a glide is under way.
  [[nodiscard]] bool IsMoving() const { return IsRoutineRunning(_coMoveTo); }

 protected:
  void Awake() override;

 private:
  engine::Routine Co_CameraMoveTo(engine::Ref<engine::Transform> targetTf, float destFieldOfView,
                                  engine::AnimationCurve curve, float duration);

  std::vector<CameraData> _cameraInfos;
  std::vector<CurveData> _curveInfos;
  engine::RoutineHandle _coMoveTo;
  std::optional<TextKeyMap<CameraData>> _cameraInfoSet;
  std::optional<TextKeyMap<CurveData>> _curveInfoSet;
};

}  // namespace Corvantis::Util::SimpleCC
