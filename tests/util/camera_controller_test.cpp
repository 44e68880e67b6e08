// CameraController with a main camera and keyed poses: the glide's field of view linear in
// time while position and rotation follow the curve, the jump when the curve is unknown, and
// the later of two entries with one key.
#include <gtest/gtest.h>

#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/animation/animation_curve.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "util/camera_controller.h"

namespace {

using Corvantis::Util::SimpleCC::CameraController;
using Corvantis::Util::SimpleCC::CameraInfo;
using engine::AnimationCurve;
using engine::LogType;
using engine::Vector3;

// A main camera at the origin with a field of view of 60; pose "Top" at (0, 10, 0) looking
// down with a CameraInfo of 40, pose "Side" given by its transform only, and a second "Side"
// entry that replaces the first.
class CameraControllerTest : public ::testing::Test {
 protected:
  CameraControllerTest() : world(0.1) {
    camera = world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
    camera->SetIsMain(true);
    camera->SetFieldOfView(60.0f);

    engine::GameObject* top = world->CreateGameObject("Top");
    top->GetTransform()->SetPositionAndRotation(Vector3(0.0f, 10.0f, 0.0f),
                                                engine::Euler(90.0f, 0.0f, 0.0f));
    auto* topInfo = top->AddComponent<CameraInfo>(40.0f);
    engine::GameObject* oldSide = world->CreateGameObject("OldSide");
    oldSide->GetTransform()->SetPosition(Vector3(-5.0f, 0.0f, 0.0f));
    side = world->CreateGameObject("Side")->GetTransform();
    side->SetPosition(Vector3(5.0f, 1.0f, 0.0f));

    controller = world->CreateGameObject("Controller")
                     ->AddComponent<CameraController>(
                         std::vector<CameraController::CameraData>{
                             {"Top", nullptr, topInfo},
                             {"Side", oldSide->GetTransform(), nullptr},
                             {"Side", side, nullptr}},
                         std::vector<CameraController::CurveData>{
                             {"Ease", AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f)},
                             {"Empty", std::nullopt}});
  }

  test::TestWorld world;
  engine::Camera* camera;
  engine::Transform* side;
  CameraController* controller;
};

TEST_F(CameraControllerTest, GlideTakesTheFieldOfViewLinearlyAndThePoseAlongTheCurve) {
  controller->CameraMoveTo("Top", "Ease", 1.0f);
  world.driver->RunFrames(3);
  // At t = 0.3 the ease-in-out curve lags behind time; the field of view does not.
  const float v = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f).Evaluate(0.3f);
  EXPECT_NEAR(camera->FieldOfView(), 54.0f, 1e-3f);
  test::ExpectNear(camera->GetTransform()->Position(), Vector3(0.0f, 10.0f * v, 0.0f), 1e-3f);
  world.driver->RunFrames(2);
  EXPECT_NEAR(camera->FieldOfView(), 50.0f, 1e-3f);
  EXPECT_TRUE(controller->IsMoving());
  world.driver->RunFrames(6);
  EXPECT_EQ(camera->GetTransform()->Position(), Vector3(0.0f, 10.0f, 0.0f));
  EXPECT_TRUE(engine::QuaternionsEqual(camera->GetTransform()->Rotation(),
                                       engine::Euler(90.0f, 0.0f, 0.0f)));
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.0f);
  EXPECT_FALSE(controller->IsMoving());
}

TEST_F(CameraControllerTest, UnknownCurveJumpsAtOnce) {
  for (const char* curve : {"Bounce", "Empty"}) {
    camera->GetTransform()->SetPosition(Vector3(0.0f));
    camera->SetFieldOfView(60.0f);
    test::LogCapture log;
    controller->CameraMoveTo("Top", curve, 1.0f);
    ASSERT_EQ(log.Count(LogType::Error), 1) << curve;
    EXPECT_EQ(log.Entries().front().condition,
              std::string("[SimpleCameraController.CameraMoveTo] 해당 키 의 커브 정보를 찾을 수 "
                          "없습니다. 카메라를 즉시 이동시킵니다. curve: ") +
                  curve);
    EXPECT_EQ(camera->GetTransform()->Position(), Vector3(0.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.0f);
  }
}

TEST_F(CameraControllerTest, LaterEntryWithTheSameKeyIsUsedAndKeepsTheFieldOfView) {
  camera->SetFieldOfView(70.0f);
  controller->CameraMoveToImmediate("Side");
  EXPECT_EQ(camera->GetTransform()->Position(), Vector3(5.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 70.0f);  // no CameraInfo: the view stays as it is
}

TEST_F(CameraControllerTest, JumpStopsAGlideAndUnknownKeysAreLogged) {
  controller->CameraMoveTo("Top", "Ease", 1.0f);
  world.driver->RunFrames(2);
  controller->CameraMoveToImmediate("Side");
  world.driver->RunFrames(10);
  EXPECT_EQ(camera->GetTransform()->Position(), Vector3(5.0f, 1.0f, 0.0f));

  test::LogCapture log;
  controller->CameraMoveToImmediate("Nowhere");
  controller->CameraMoveTo("Nowhere", "Ease", 1.0f);
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].condition,
            "[Velquist.SimpleCameraController.CameraMoveToImmediate] 해당 키 의 카메라 정보를 찾을 "
            "수 없습니다. Nowhere");
  EXPECT_EQ(log.Entries()[1].condition,
            "[SimpleCameraController.CameraMoveTo] 해당 키 의 카메라 정보를 찾을 수 없습니다. "
            "key: Nowhere");
  EXPECT_EQ(camera->GetTransform()->Position(), Vector3(5.0f, 1.0f, 0.0f));
}

}  // namespace
