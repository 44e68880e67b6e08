// The one behaviour that moves the game's main camera: level poses, fitting the board into
// view, pulling back for points that must be seen, the money-mode zoom-out, the mining-mode
// glide and hit shakes. Framing is always done by moving along the view direction; the
// projection is never touched. All timing runs on unscaled time.
#pragma once

#include <optional>
#include <utility>

#include "engine/animation/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/action.h"
#include "game/board/cornor_info.h"
#include "game/presentation/reduced_motion.h"
#include "game/presentation/shaking_option.h"

namespace engine {
class Camera;
}

namespace Tessellon::Common {

class DirectingManager : public engine::Behaviour {
 public:
  static constexpr float SHAKING_COOLTIME = 0.0f;
  static constexpr float SHAKING_POWER_MAX = 0.3f;
  static constexpr float SHAKING_POWER_MIN = 0.1f;
  static constexpr float SHAKING_TIME = 0.15f;
  static constexpr float CAM_ZOOM_UNIT = 10.0f;
  static constexpr float ZOOM_OUT_TIME = 0.6f;
  static constexpr float CAM_RESOLUTION_UNIT = 2.0f;
  /// Length of the MoveCamera glide in seconds.
  static constexpr float MOVE_CAMERA_TIME = 1.0f;
  /// Safety bound on the fitting and search passes: only a camera that cannot bring a point
  /// into view by backing off (orthographic) ever reaches it.
  static constexpr int MAX_FIT_PASSES = 1000;

  /// The registered instance (the first whose Init ran), or nullptr.
  [[nodiscard]] static DirectingManager* Instance();

  /// True once a move routine has started since the last Init.
  [[nodiscard]] bool IsZoom() const { return _isZoom; }
  [[nodiscard]] engine::Camera* Camera() const;
  void SetCamera(engine::Camera* camera);
  /// Easing of the move routine, evaluated on [0, 1]; its value is clamped to [0, 1].
  void SetZoomOutCurve(engine::AnimationCurve curve) { _zoomOutCurve = std::move(curve); }
  [[nodiscard]] const engine::AnimationCurve& ZoomOutCurve() const { return _zoomOutCurve; }

  /// Registers this object if none is, puts the camera at the pose (Euler degrees) and clears
  /// IsZoom. Running routines are left alone.
  void Init(engine::Vector3 camPos, engine::Vector3 camRotEuler);
  /// Fits the board from the camera's current pose and moves the camera there.
  void Init_Resolution(const CornorInfo& cornorInfo);
  /// The fitted pose (position, Euler degrees) for the given start pose; the camera is left
  /// exactly as it was.
  std::pair<engine::Vector3, engine::Vector3> Init_Resolution(const CornorInfo& cornorInfo,
                                                              engine::Vector3 position,
                                                              engine::Vector3 rotationEuler);
  /// Stops the search, move and shake routines and clears their slots. The camera is not put
  /// back.
  void Release();

  /// A routine that glides the camera to the pose in one second (clamped slerp for the
  /// rotation); the caller runs and awaits it (`co_await director->MoveCamera(pos, rot);`). It
  /// occupies no slot and only touches the camera, so it may run on the caller's behaviour.
  [[nodiscard]] engine::Routine MoveCamera(engine::Vector3 pos, engine::Vector3 rotEuler);
  /// Moves the camera back by CAM_ZOOM_UNIT through the move routine; `callback` runs at the
  /// end. During a shake the distance is measured from the shake's pivot.
  void ZoomOutOneUnit(Action callback);
  /// Backs the camera off in steps of CAM_ZOOM_UNIT until `targetPos` is strictly inside the
  /// view (one trial per frame, undone before drawing), then moves there.
  void PutPosInCamera(engine::Vector3 targetPos);
  /// Restarts the shake around the camera's position; Triple only stops a running shake.
  void ShakeCamera(ShakingOption option);
  /// How a shake moves the camera while the player's reduced-motion choice is on; none (the
  /// default) ignores the choice. A reduced shake keeps its full time and random draws and
  /// only moves the camera less (a light one not at all), so whatever waits on it, and every
  /// later random number, is unchanged. Read when a shake starts.
  void SetReducedMotion(std::optional<ReducedMotionTuning> tuning) { _reducedMotion = tuning; }

  /// True while the respective routine slot holds a live routine.
  [[nodiscard]] bool IsShaking() const { return Holds(_co_CameraShakeing); }
  [[nodiscard]] bool IsMoving() const { return Holds(_co_Set_CamPos); }
  [[nodiscard]] bool IsSearching() const { return Holds(_co_Find_CamPos); }
  /// The pivot of the current (or last) shake.
  [[nodiscard]] engine::Vector3 OriginCamPos() const { return _originCamPos; }

 private:
  [[nodiscard]] bool Holds(engine::RoutineHandle handle) const;
  void StopSlot(engine::RoutineHandle& slot);
  [[nodiscard]] engine::Camera* CameraOrLog(const char* method) const;

  engine::Routine CoFindCamPos(engine::Vector3 screenInPos);
  engine::Routine CoSetCamPos(engine::Vector3 targetPos, Action callback);
  engine::Routine CoCameraShaking(ShakingOption option);
  static engine::Routine CoMoveCamera(engine::Ref<engine::Camera> camera, engine::Vector3 pos,
                                      engine::Vector3 rotEuler);

  static engine::Ref<DirectingManager> _instance;

  engine::Ref<engine::Camera> _mainCamera;
  engine::AnimationCurve _zoomOutCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  engine::RoutineHandle _co_CameraShakeing;
  engine::RoutineHandle _co_Set_CamPos;
  engine::RoutineHandle _co_Find_CamPos;
  Action _shakingCameraCallBack;
  engine::Vector3 _originCamPos{0.0f};
  bool _isZoom = false;
  std::optional<ReducedMotionTuning> _reducedMotion;
};

}  // namespace Tessellon::Common
