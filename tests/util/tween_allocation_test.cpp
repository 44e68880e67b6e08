// Running tweens, shakes and camera glides cost no heap allocation per frame once started.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/test_world.h"
#include "engine/allocation_counter.h"
#include "engine/animation/animation_curve.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "util/camera_controller.h"
#include "util/simple_transformer.h"
#include "util/simple_transformer2.h"

namespace {

using Corvantis::Util::SimpleCC::CameraController;
using Corvantis::Util::SimpleTF::SimpleTransformer;
using Corvantis::Util::SimpleTF::SimpleTransformer2;
using Corvantis::Util::SimpleTF::SimpleTransformInfo;
using engine::AnimationCurve;
using engine::Vector3;

TEST(TweenAllocations, RunningTweensAllocateNothingPerFrame) {
  // Without the counter in place the difference below could be zero whatever the tweens allocate,
  // so the test stops here.
  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  test::TestWorld world;
  const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  engine::GameObject* pose = world->CreateGameObject("Pose");
  pose->GetTransform()->SetPosition(Vector3(5.0f, 1.0f, 2.0f));
  pose->GetTransform()->SetLocalScale(Vector3(2.0f));
  std::vector<engine::Ref<SimpleTransformInfo>> poses{pose->AddComponent<SimpleTransformInfo>("P")};
  auto* camera = world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
  camera->SetIsMain(true);

  engine::GameObject* director = world->CreateGameObject("Director");
  auto* second = director->AddComponent<SimpleTransformer2>(
      poses, std::vector<SimpleTransformer2::CurveInfo>{{"E", ease}});
  engine::Transform* a = world->CreateGameObject("A")->GetTransform();
  engine::Transform* b = world->CreateGameObject("B")->GetTransform();
  engine::Transform* c = world->CreateGameObject("C")->GetTransform();
  auto* first = director->AddComponent<SimpleTransformer>(
      c, poses, std::vector<SimpleTransformer::CurveInfo>{{"E", ease}});
  auto* controller = director->AddComponent<CameraController>(
      std::vector<CameraController::CameraData>{{"P", pose->GetTransform(), nullptr}},
      std::vector<CameraController::CurveData>{{"E", ease}});

  // At 60 frames per second two seconds are 120 frames, while the test runs 70 in all, so the
  // motions started here are still going when the count is read.
  second->Change(a, SimpleTransformer2::EOption::Position | SimpleTransformer2::EOption::Scale,
                 2.0f, "P", "E");
  second->Shake(b, 2.0f, 8, 1.0f, 0.8f, true);
  first->ChangePosition("P", "E", 0.0f, 2.0f);
  // The 0.1 s delay is six frames, which the ten warm-up frames cover.
  first->ChangeLocalScale("P", "E", 0.1f, 2.0f);
  controller->CameraMoveTo("P", "E", 2.0f);
  world.driver->RunFrames(10);  // past the delay, every routine in its loop

  // The baseline is taken after the warm-up, so what the calls above and the first frames allocate
  // is not counted.
  const std::uint64_t before = engine::AllocationCounter::Count();
  world.driver->RunFrames(60);
  EXPECT_EQ(engine::AllocationCounter::Count() - before, 0u);
  // A zero count would prove little if the motions had already ended, so a camera glide and a
  // scale tween are checked to be still running after the measured frames.
  EXPECT_TRUE(controller->IsMoving());
  EXPECT_TRUE(first->IsScaleChanging());
}

}  // namespace
