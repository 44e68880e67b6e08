// Camera directing: fitting, searching, timed moves and shakes of the main camera.
#include "game/presentation/directing_manager.h"

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/transform.h"

namespace Tessellon::Common {

using engine::Vector3;

engine::Ref<DirectingManager> DirectingManager::_instance;

namespace {

void MoveBack(engine::Transform& camera, float distance) {
  camera.SetPosition(camera.Position() - camera.Forward() * distance);
}

// Backs the camera off until `corner` passes its test. The viewport point is taken before the
// pass's step, so a corner already in view leaves the camera where it is and one that is not
// ends one step behind the first pose at which it was in view.
template <class InView>
void FitCorner(const engine::Camera& camera, engine::Transform& transform, Vector3 corner,
               InView inView) {
  for (int k = 0; k < DirectingManager::MAX_FIT_PASSES; ++k) {
    const Vector3 v = camera.WorldToViewportPoint(corner);
    if (k >= 1) MoveBack(transform, DirectingManager::CAM_RESOLUTION_UNIT);
    if (inView(v)) return;
  }
  engine::Debug::LogWarning(
      "[DirectingManager - Init_Resolution] A board corner cannot be brought into view");
}

}  // namespace

DirectingManager* DirectingManager::Instance() { return _instance.Get(); }

engine::Camera* DirectingManager::Camera() const { return _mainCamera.Get(); }

void DirectingManager::SetCamera(engine::Camera* camera) { _mainCamera = camera; }

engine::Camera* DirectingManager::CameraOrLog(const char* method) const {
  engine::Camera* camera = _mainCamera.Get();
  if (camera == nullptr) {
    engine::Debug::LogError(fmt::format("[DirectingManager - {}] Main camera is null", method));
  }
  return camera;
}

bool DirectingManager::Holds(engine::RoutineHandle handle) const {
  return !handle.IsNone() && IsRoutineRunning(handle);
}

void DirectingManager::StopSlot(engine::RoutineHandle& slot) {
  if (!slot.IsNone()) StopCoroutine(slot);
  slot = {};
}

void DirectingManager::Init(Vector3 camPos, Vector3 camRotEuler) {
  if (_instance.Get() == nullptr) _instance = this;
  if (engine::Camera* camera = CameraOrLog("Init")) {
    camera->GetTransform()->SetPositionAndRotation(camPos, engine::Euler(camRotEuler));
  }
  _isZoom = false;
}

void DirectingManager::Init_Resolution(const CornorInfo& cornorInfo) {
  engine::Camera* camera = CameraOrLog("Init_Resolution");
  if (camera == nullptr) return;
  engine::Transform* transform = camera->GetTransform();
  const auto [position, euler] =
      Init_Resolution(cornorInfo, transform->Position(), transform->EulerAngles());
  transform->SetPositionAndRotation(position, engine::Euler(euler));
}

std::pair<Vector3, Vector3> DirectingManager::Init_Resolution(const CornorInfo& cornorInfo,
                                                              Vector3 position,
                                                              Vector3 rotationEuler) {
  engine::Camera* camera = CameraOrLog("Init_Resolution");
  if (camera == nullptr) return {position, rotationEuler};
  engine::Transform& transform = *camera->GetTransform();
  const Vector3 savedPosition = transform.Position();
  const engine::Quaternion savedRotation = transform.Rotation();

  transform.SetPositionAndRotation(position, engine::Euler(rotationEuler));
  // Each corner checks only the two view edges it can cross; the edges count as in view.
  FitCorner(*camera, transform, cornorInfo.LeftTop,
            [](Vector3 v) { return v.x >= 0.0f && v.y <= 1.0f; });
  FitCorner(*camera, transform, cornorInfo.LeftBottom,
            [](Vector3 v) { return v.x >= 0.0f && v.y >= 0.0f; });
  FitCorner(*camera, transform, cornorInfo.RightTop,
            [](Vector3 v) { return v.x <= 1.0f && v.y <= 1.0f; });
  FitCorner(*camera, transform, cornorInfo.RightBottom,
            [](Vector3 v) { return v.x <= 1.0f && v.y >= 0.0f; });
  std::pair<Vector3, Vector3> result{transform.Position(), transform.EulerAngles()};

  transform.SetPositionAndRotation(savedPosition, savedRotation);
  return result;
}

void DirectingManager::Release() {
  StopSlot(_co_Find_CamPos);
  StopSlot(_co_Set_CamPos);
  StopSlot(_co_CameraShakeing);
  _shakingCameraCallBack = nullptr;
}

engine::Routine DirectingManager::MoveCamera(Vector3 pos, Vector3 rotEuler) {
  return CoMoveCamera(_mainCamera, pos, rotEuler);
}

// Static, holding only the camera's handle: it runs on the awaiting caller's behaviour and
// must not depend on this object staying alive.
engine::Routine DirectingManager::CoMoveCamera(engine::Ref<engine::Camera> camera, Vector3 pos,
                                               Vector3 rotEuler) {
  engine::Camera* cam = camera.Get();
  if (cam == nullptr) {
    engine::Debug::LogError("[DirectingManager - MoveCamera] Main camera is null");
    co_return;
  }
  float timer = 0.0f;
  const Vector3 startPos = cam->GetTransform()->Position();
  const engine::Quaternion startRot = cam->GetTransform()->Rotation();
  const engine::Quaternion destRot = engine::Euler(rotEuler);
  while (timer < MOVE_CAMERA_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    cam = camera.Get();
    if (cam == nullptr) co_return;
    const float t = engine::Clamp01(timer / MOVE_CAMERA_TIME);
    cam->GetTransform()->SetPositionAndRotation(startPos + (pos - startPos) * t,
                                                engine::Slerp(startRot, destRot, t));
    co_await engine::NextFrame{};
  }
  if (cam = camera.Get(); cam != nullptr) {
    cam->GetTransform()->SetPositionAndRotation(pos, destRot);
  }
}

void DirectingManager::ZoomOutOneUnit(Action callback) {
  engine::Camera* camera = CameraOrLog("ZoomOutOneUnit");
  if (camera == nullptr) {
    // The level end waits for this callback: never leave it hanging.
    if (callback) callback();
    return;
  }
  if (!_co_Find_CamPos.IsNone()) StopCoroutine(_co_Find_CamPos);
  if (!_co_Set_CamPos.IsNone()) StopCoroutine(_co_Set_CamPos);
  const engine::Transform* transform = camera->GetTransform();
  // A shake that has taken its pivot holds the camera off it until it ends, and the move waits
  // for it: measure from the pivot, where the shake leaves the camera, not from a shaken pose.
  const bool shakeHoldsPivot = Holds(_co_CameraShakeing) && _shakingCameraCallBack;
  const Vector3 from = shakeHoldsPivot ? _originCamPos : transform->Position();
  const Vector3 target = from - transform->Forward() * CAM_ZOOM_UNIT;
  _co_Set_CamPos = StartCoroutine(CoSetCamPos(target, std::move(callback)));
}

engine::Routine DirectingManager::CoSetCamPos(Vector3 targetPos, Action callback) {
  _isZoom = true;
  // Wait for a shake that has taken its pivot; a shake still waiting for a move does not
  // block this one (it would wait for this move in turn).
  while (Holds(_co_CameraShakeing) && _shakingCameraCallBack) co_await engine::NextFrame{};

  engine::Camera* camera = _mainCamera.Get();
  if (camera == nullptr) {
    _co_Set_CamPos = {};
    if (callback) callback();
    co_return;
  }
  float timer = 0.0f;
  const Vector3 start = camera->GetTransform()->Position();
  while (timer < ZOOM_OUT_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    // The curve is read on [0, 1] only: the last step's timer passes ZOOM_OUT_TIME, and a
    // curve that repeats or mirrors past its end would throw the camera back for a frame.
    const float t =
        engine::Clamp01(_zoomOutCurve.Evaluate(engine::Clamp01(timer / ZOOM_OUT_TIME)));
    if (camera = _mainCamera.Get(); camera != nullptr) {
      camera->GetTransform()->SetPosition(start + (targetPos - start) * t);
    }
    co_await engine::NextFrame{};
  }
  if (camera = _mainCamera.Get(); camera != nullptr) camera->GetTransform()->SetPosition(targetPos);
  _co_Set_CamPos = {};
  if (callback) callback();
}

void DirectingManager::PutPosInCamera(Vector3 targetPos) {
  if (CameraOrLog("PutPosInCamera") == nullptr) return;
  if (!_co_Find_CamPos.IsNone()) StopCoroutine(_co_Find_CamPos);
  _co_Find_CamPos = StartCoroutine(CoFindCamPos(targetPos));
}

engine::Routine DirectingManager::CoFindCamPos(Vector3 screenInPos) {
  while (Holds(_co_Set_CamPos)) co_await engine::NextFrame{};

  engine::Camera* camera = _mainCamera.Get();
  if (camera == nullptr) {
    _co_Find_CamPos = {};
    co_return;
  }
  const Vector3 start = camera->GetTransform()->Position();
  for (int k = 0; k < MAX_FIT_PASSES; ++k) {
    camera = _mainCamera.Get();
    if (camera == nullptr) break;
    engine::Transform& transform = *camera->GetTransform();
    // Trial placement, undone before the frame is drawn.
    const Vector3 candidate =
        start - transform.Forward() * (CAM_ZOOM_UNIT * static_cast<float>(k));
    transform.SetPosition(candidate);
    const Vector3 v = camera->WorldToViewportPoint(screenInPos);
    const bool inside = v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
    transform.SetPosition(start);
    co_await engine::NextFrame{};

    if (inside) {
      if (!engine::VectorsEqual(candidate, start)) {
        StopSlot(_co_Set_CamPos);
        _co_Set_CamPos = StartCoroutine(CoSetCamPos(candidate, nullptr));
      }
      _co_Find_CamPos = {};
      co_return;
    }
  }
  if (camera != nullptr) {
    engine::Debug::LogWarning(
        "[DirectingManager - PutPosInCamera] The point cannot be brought into view");
  }
  _co_Find_CamPos = {};
}

void DirectingManager::ShakeCamera(ShakingOption option) {
  if (Holds(_co_CameraShakeing)) {
    // Back to the old pivot first, so that repeated shakes do not drift.
    if (_shakingCameraCallBack) _shakingCameraCallBack();
    StopCoroutine(_co_CameraShakeing);
  }
  _co_CameraShakeing = {};
  _shakingCameraCallBack = nullptr;
  if (option == ShakingOption::Triple) return;
  if (CameraOrLog("ShakeCamera") == nullptr) return;
  _co_CameraShakeing = StartCoroutine(CoCameraShaking(option));
}

engine::Routine DirectingManager::CoCameraShaking(ShakingOption option) {
  while (Holds(_co_Set_CamPos)) co_await engine::NextFrame{};

  engine::Camera* camera = _mainCamera.Get();
  if (camera == nullptr) {
    _co_CameraShakeing = {};
    co_return;
  }
  _originCamPos = camera->GetTransform()->Position();
  _shakingCameraCallBack = [this] {
    if (engine::Camera* cam = _mainCamera.Get()) cam->GetTransform()->SetPosition(_originCamPos);
  };
  float shakeTimer = 0.0f;
  float coolTimer = 0.0f;
  const Vector3 pivot = _originCamPos;
  const float power = option == ShakingOption::Min ? SHAKING_POWER_MIN : SHAKING_POWER_MAX;
  const float half = power / 2.0f;
  // Reduced: the camera moves for a shorter time and less, a hit's light shake not at all.
  const bool reduced = _reducedMotion.has_value() && ReducedMotion::IsOn();
  const float movingTime = !reduced                        ? SHAKING_TIME
                           : option == ShakingOption::Min ? 0.0f
                                                           : _reducedMotion->shakeTime;
  const float scale = reduced ? _reducedMotion->shakeScale : 1.0f;
  while (shakeTimer < SHAKING_TIME) {
    const float dt = engine::Time::UnscaledDeltaTime();
    shakeTimer += dt;
    coolTimer += dt;
    if (coolTimer > SHAKING_COOLTIME) {
      coolTimer = 0.0f;
      // Drawn in every case: the shared generator's later numbers must not depend on the choice.
      const float dx = engine::Random::Range(-half, half);
      const float dy = engine::Random::Range(-half, half);
      const Vector3 offset =
          shakeTimer <= movingTime ? Vector3(dx, dy, 0.0f) * scale : Vector3(0.0f);
      if (camera = _mainCamera.Get(); camera != nullptr) {
        camera->GetTransform()->SetPosition(pivot + offset);
      }
    }
    co_await engine::NextFrame{};
  }
  if (_shakingCameraCallBack) _shakingCameraCallBack();
  _co_CameraShakeing = {};
  _shakingCameraCallBack = nullptr;
}

}  // namespace Tessellon::Common
