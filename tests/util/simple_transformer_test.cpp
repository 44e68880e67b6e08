// The first keyed tweener: a delayed tween with its fixed begin, the channels stopping each
// other, lookups by key text in list order, and the messages naming each operation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/animation/animation_curve.h"
#include "engine/transform.h"
#include "util/simple_transformer.h"

namespace {

using Corvantis::Util::SimpleTF::SimpleTransformer;
using Corvantis::Util::SimpleTF::SimpleTransformInfo;
using engine::AnimationCurve;
using engine::LogType;
using engine::Transform;
using engine::Vector3;

// A target under a parent at (0, 0, 100), so world and local positions differ; poses "Far"
// at (10, 0, 0) with scale 3, a second "Far" at (-10, 0, 0) that the first hides, and "Near"
// at (0, 0, 1).
class SimpleTransformerTest : public ::testing::Test {
 protected:
  // The poses are added before the transformer because it is given the list when it is created.
  SimpleTransformerTest() : world(0.1) {
    Transform* parent = world->CreateGameObject("Parent")->GetTransform();
    parent->SetPosition(Vector3(0.0f, 0.0f, 100.0f));
    target = world->CreateGameObject("Target", parent)->GetTransform();
    // The two poses named "Far" differ in position and scale, so a lookup that took the later one
    // would end at x = -10 or at scale 5.
    AddPose("Far", Vector3(10.0f, 0.0f, 0.0f), Vector3(3.0f));
    AddPose("Far", Vector3(-10.0f, 0.0f, 0.0f), Vector3(5.0f));
    AddPose("Near", Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f));
    // Both curves carry the same key. A constant one could not produce the gradual movement the
    // tests measure, so they also show that the first curve in the list is used.
    transformer = world->CreateGameObject("Transformer")
                      ->AddComponent<SimpleTransformer>(
                          target, poses,
                          std::vector<SimpleTransformer::CurveInfo>{
                              {"Linear", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)},
                              {"Linear", AnimationCurve::Constant(0.0f, 1.0f, 0.0f)}});
  }

  void AddPose(const char* key, Vector3 position, Vector3 scale) {
    engine::GameObject* object = world->CreateGameObject(key);
    object->GetTransform()->SetPosition(position);
    object->GetTransform()->SetLocalScale(scale);
    poses.emplace_back(object->AddComponent<SimpleTransformInfo>(key));
  }

  test::TestWorld world;
  std::vector<engine::Ref<SimpleTransformInfo>> poses;
  Transform* target;
  SimpleTransformer* transformer;
};

TEST_F(SimpleTransformerTest, DelayedTweenHoldsThenFollowsTheCurveFromAFixedBegin) {
  const Vector3 begin = target->Position();
  transformer->ChangePosition("Far", "Linear", 0.5f, 1.0f);
  // Still through the delay (the first list entry named "Far" is the pose).
  world.driver->RunFrames(4);
  EXPECT_EQ(target->Position(), begin);
  EXPECT_TRUE(transformer->IsPositionChanging());
  world.driver->RunFrame();  // the delay is over: the tween starts at 0
  EXPECT_EQ(target->Position(), begin);
  // Unlike SimpleTransformer2, the begin is the target's place when the tween was asked for.
  world.driver->RunFrames(3);
  // Eight frames less five of delay leave 0.3 s of the tween, so x is 10 × 0.3 = 3. A begin read
  // anew each frame would have reached 4.96 by now.
  test::ExpectNear(target->Position(), engine::Lerp(begin, Vector3(10.0f, 0.0f, 0.0f), 0.3f),
                   1e-3f);
  // Brings the tween to 1.1 s, one frame past its duration.
  world.driver->RunFrames(8);
  EXPECT_EQ(target->Position(), Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_FALSE(transformer->IsPositionChanging());
}

TEST_F(SimpleTransformerTest, LocalPositionTweenStopsTheWorldPositionTween) {
  transformer->ChangePosition("Far", "Linear", 0.5f, 1.0f);
  world.driver->RunFrames(2);
  // The world tween has used 0.2 s of its 0.5 s delay, so it has to be stopped while it is still
  // waiting, before its first move.
  transformer->ChangeLocalPosition("Near", "Linear", 0.0f, 0.5f);
  // Two seconds, longer than the 0.3 s of delay and 1 s of movement the world tween had left. Had
  // it gone on, the target would have ended at world (10, 0, 0).
  world.driver->RunFrames(20);
  // Only the local tween ran: the world position tween never moved the target.
  EXPECT_EQ(target->LocalPosition(), Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_FALSE(transformer->IsPositionChanging());
}

TEST_F(SimpleTransformerTest, ImmediateScaleStopsOnlyTheScaleTween) {
  transformer->ChangeLocalScale("Far", "Linear", 0.0f, 1.0f);
  transformer->ChangeLocalPosition("Near", "Linear", 0.0f, 1.0f);
  world.driver->RunFrames(3);
  transformer->ChangeLocalScaleImmediate("Near");
  EXPECT_EQ(target->LocalScale(), Vector3(1.0f));
  EXPECT_FALSE(transformer->IsScaleChanging());
  // The local position tween is reported here as well: world and local position share this one
  // flag.
  EXPECT_TRUE(transformer->IsPositionChanging());
  // Thirteen frames in all, past the end of both tweens. A scale tween that was still alive would
  // have ended at 3.
  world.driver->RunFrames(10);
  EXPECT_EQ(target->LocalScale(), Vector3(1.0f));
  EXPECT_EQ(target->LocalPosition(), Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(SimpleTransformerTest, RotationChannelsShareOneTween) {
  engine::GameObject* turned = world->CreateGameObject("Turned");
  turned->GetTransform()->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  poses.emplace_back(turned->AddComponent<SimpleTransformInfo>("Turned"));
  // The list still holds the earlier poses, so "Near" can be found for the immediate change below.
  transformer->SetInfos(poses);
  transformer->ChangeRotation("Turned", "Linear", 0.0f, 1.0f);
  world.driver->RunFrames(5);
  // Five frames are half of the second, and half of the 90° turn is 45°.
  EXPECT_NEAR(engine::QuaternionAngle(engine::QuaternionIdentity(), target->Rotation()), 45.0f,
              0.5f);
  // A change of the local rotation ends the world rotation tween, which would otherwise reach 90°
  // during the frames that follow.
  transformer->ChangeLocalRotationImmediate("Near");
  EXPECT_FALSE(transformer->IsRotationChanging());
  world.driver->RunFrames(10);
  EXPECT_TRUE(engine::QuaternionsEqual(target->LocalRotation(), engine::QuaternionIdentity()));
}

TEST_F(SimpleTransformerTest, FailuresNameTheOperation) {
  using Op = std::function<void(SimpleTransformer&)>;
  struct Case {
    Op op;
    const char* message;
  };
  const Case withTarget[] = {
      {[](SimpleTransformer& t) { t.ChangePositionImmediate("Nowhere"); },
       "[SimpleTF.SimpleTransformer.ChangePositionImmediate] 해당 키의 정보를 찾을 수 없습니다. key: Nowhere"},
      {[](SimpleTransformer& t) { t.ChangeLocalRotation("Nowhere", "Linear", 0.0f, 1.0f); },
       "[SimpleTF.SimpleTransformer.ChangeLocalRotation] 해당 키의 정보를 찾을 수 없습니다. key: Nowhere"},
      {[](SimpleTransformer& t) { t.ChangeLocalScale("Far", "Bounce", 0.0f, 1.0f); },
       "[SimpleTF.SimpleTransformer.ChangeLocalScale] 해당 키의 커브를 찾을 수 없습니다. key: Bounce"},
  };
  for (const Case& c : withTarget) {
    // A new capture for each row, so that the single entry expected belongs to that row's call.
    test::LogCapture log;
    c.op(*transformer);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries().front().condition, c.message);
  }
  // Cleared only after the first table has run. The keys in the second table exist, which leaves
  // the absent target as the one thing to report.
  transformer->SetTarget(nullptr);
  const Case withoutTarget[] = {
      {[](SimpleTransformer& t) { t.ChangeRotationImmediate("Far"); },
       "[SimpleTF.SimpleTransformer.ChangeRotationImmediate] 타겟이 지정되지 않았습니다."},
      {[](SimpleTransformer& t) { t.ChangePosition("Far", "Linear", 0.0f, 1.0f); },
       "[SimpleTF.SimpleTransformer.ChangePosition] 타겟이 지정되지 않았습니다."},
  };
  for (const Case& c : withoutTarget) {
    test::LogCapture log;
    c.op(*transformer);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries().front().condition, c.message);
  }
}

TEST_F(SimpleTransformerTest, TweenOfADestroyedTargetStops) {
  transformer->ChangeLocalScale("Far", "Linear", 0.0f, 1.0f);
  world.driver->RunFrame();
  world->Destroy(target->GetGameObject());
  // With the frame before, 0.3 s of a 1 s tween have passed, so it must have stopped because its
  // target is gone.
  world.driver->RunFrames(2);
  EXPECT_FALSE(transformer->IsScaleChanging());
  EXPECT_EQ(world->GetRoutines().ActiveCount(), 0u);
}

}  // namespace
