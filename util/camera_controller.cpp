// CameraController: the keyed camera poses and curves, the jump and the glide.
#include "util/camera_controller.h"

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::Util::SimpleCC {
namespace {

// Moves the main camera to keyed poses, either at once or gliding along a keyed curve. Awake turns
// the configured lists into lookup sets, and until a set exists its lookups give nullptr. Both
// kinds of move resolve the key to an entry and then to a transform, where an entry's CameraInfo
// goes before its plain Transform. CameraMoveTo runs the glide as a coroutine and jumps instead
// when the curve is missing. The handle _coMoveTo is shared by both, so that a new move can stop
// the glide in progress.
engine::Transform* PoseOf(const CameraController::CameraData& data) {
  if (const CameraInfo* info = data.InfoCollector.Get()) return info->GetTransform();
  return data.Transform.Get();
}

}  // namespace

void CameraController::Awake() {
  if (!_cameraInfoSet) {
    _cameraInfoSet.emplace();
    // Assigning by key means that of two entries with the same key the later one wins.
    for (const CameraData& data : _cameraInfos) (*_cameraInfoSet)[data.Key] = data;
  }
  if (!_curveInfoSet) {
    _curveInfoSet.emplace();
    for (const CurveData& data : _curveInfos) (*_curveInfoSet)[data.Key] = data;
  }
}

const CameraController::CameraData* CameraController::GetCameraInfo(std::string_view key) const {
  if (!_cameraInfoSet) return nullptr;
  const auto found = _cameraInfoSet->find(key);
  // The pointer refers to the entry inside the set, so it must not be kept beyond that entry's
  // life.
  return found != _cameraInfoSet->end() ? &found->second : nullptr;
}

const CameraController::CurveData* CameraController::GetCurve(std::string_view type) const {
  if (!_curveInfoSet) return nullptr;
  const auto found = _curveInfoSet->find(type);
  return found != _curveInfoSet->end() ? &found->second : nullptr;
}

void CameraController::CameraMoveToImmediate(std::string_view cameraKey) {
  const CameraData* data = GetCameraInfo(cameraKey);
  // An unknown key and an entry without a transform both end up as a null pose and share the error
  // below.
  const engine::Transform* pose = data != nullptr ? PoseOf(*data) : nullptr;
  if (pose == nullptr) {
    engine::Debug::LogError(fmt::format(
        "[Velquist.SimpleCameraController.CameraMoveToImmediate] 해당 키 의 카메라 정보를 찾을 수 "
        "없습니다. {}",
        cameraKey));
    return;
  }
  engine::Camera* camera = engine::Camera::Main(GetWorld());
  if (camera == nullptr) {
    engine::Debug::LogError(
        "[SimpleCameraController.CameraMoveToImmediate] 메인 카메라를 찾을 수 없습니다.");
    return;
  }
  // A glide left running would overwrite the new pose on its next frame.
  if (!_coMoveTo.IsNone()) StopCoroutine(_coMoveTo);
  _coMoveTo = {};
  engine::Transform* cameraTf = camera->GetTransform();
  cameraTf->SetPosition(pose->Position());
  cameraTf->SetRotation(pose->Rotation());
  // Only a CameraInfo carries a field of view; with a plain Transform the camera keeps its present
  // one.
  if (const CameraInfo* info = data->InfoCollector.Get()) {
    camera->SetFieldOfView(info->FieldOfView());
  }
}

void CameraController::CameraMoveTo(std::string_view cameraKey, std::string_view curveType,
                                    float duration) {
  const CameraData* data = GetCameraInfo(cameraKey);
  if (data == nullptr) {
    engine::Debug::LogError(fmt::format(
        "[SimpleCameraController.CameraMoveTo] 해당 키 의 카메라 정보를 찾을 수 없습니다. key: {}",
        cameraKey));
    return;
  }
  engine::Camera* camera = engine::Camera::Main(GetWorld());
  if (camera == nullptr) {
    engine::Debug::LogError("[SimpleCameraController.CameraMoveTo] 메인 카메라를 찾을 수 없습니다.");
    return;
  }
  engine::Transform* target = PoseOf(*data);
  const CameraInfo* info = data->InfoCollector.Get();
  // Without a CameraInfo the destination is the current field of view.
  const float destFieldOfView = info != nullptr ? info->FieldOfView() : camera->FieldOfView();
  if (target == nullptr) {
    engine::Debug::LogError(fmt::format(
        "[SimpleCameraController.CameraMoveTo] 해당 키 의 Transform 정보를 찾을 수 없습니다. "
        "camera: {}",
        cameraKey));
    return;
  }
  const CurveData* curve = GetCurve(curveType);
  if (curve != nullptr && curve->Curve) {
    // The old glide stops only after the camera, target and curve are found, so a call that
    // returns early with an error leaves it running.
    if (!_coMoveTo.IsNone()) StopCoroutine(_coMoveTo);
    _coMoveTo = {};
    const engine::RoutineHandle started =
        StartCoroutine(Co_CameraMoveTo(target, destFieldOfView, *curve->Curve, duration));
    // A glide of no duration is over before StartCoroutine returns.
    if (IsRoutineRunning(started)) _coMoveTo = started;
    return;
  }
  engine::Debug::LogError(fmt::format(
      "[SimpleCameraController.CameraMoveTo] 해당 키 의 커브 정보를 찾을 수 없습니다. 카메라를 "
      "즉시 이동시킵니다. curve: {}",
      curveType));
  CameraMoveToImmediate(cameraKey);
}

engine::Routine CameraController::Co_CameraMoveTo(engine::Ref<engine::Transform> targetTf,
                                                  float destFieldOfView,
                                                  engine::AnimationCurve curve, float duration) {
  engine::Ref<engine::Camera> camera = engine::Camera::Main(GetWorld());
  if (!camera || !targetTf) co_return;
  const engine::Vector3 beginPosition = camera->GetTransform()->Position();
  const engine::Quaternion beginRotation = camera->GetTransform()->Rotation();
  // The target's pose is read once, so the glide heads for where the target stood at the start and
  // does not follow it afterwards.
  const engine::Vector3 targetPosition = targetTf->Position();
  const engine::Quaternion targetRotation = targetTf->Rotation();
  const float beginFieldOfView = camera->FieldOfView();
  const float fieldOfViewDistance = destFieldOfView - beginFieldOfView;
  float timer = 0.0f;
  // A duration of 0 or less skips the loop, which also keeps the division below from seeing a
  // zero, and the camera goes straight to the end pose.
  while (timer < duration) {
    // The camera is fetched again after each wait, since it may have been destroyed between
    // frames.
    engine::Camera* moving = camera.Get();
    if (moving == nullptr) {
      _coMoveTo = {};
      co_return;
    }
    const float t = timer / duration;
    const float v = curve.Evaluate(t);
    moving->GetTransform()->SetPositionAndRotation(
        engine::Lerp(beginPosition, targetPosition, v),
        engine::QuaternionLerp(beginRotation, targetRotation, v));
    // The field of view follows plain time `t`, not the curve value `v`: going from 60 to 40 over
    // 2 seconds, it is 55 after 0.5 seconds (t = 0.25).
    moving->SetFieldOfView(beginFieldOfView + t * fieldOfViewDistance);
    co_await engine::NextFrame{};
    timer += GetWorld().GetClock().DeltaTime();
  }
  if (engine::Camera* moving = camera.Get()) {
    // Inside the loop `t` stays below 1, so the exact end pose is set here, whatever value the
    // curve ends on.
    moving->GetTransform()->SetPositionAndRotation(targetPosition, targetRotation);
    moving->SetFieldOfView(destFieldOfView);
  }
  // Clearing the handle keeps a later move from stopping a routine that has already finished.
  _coMoveTo = {};
}

}  // namespace Corvantis::Util::SimpleCC
