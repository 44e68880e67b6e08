// SimpleTransformer2 on a small scene of keyed poses: the tween's begin read every frame, the
// option bits, the checks before a tween with their messages, poses found by key text, and
// the shake's swings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/animation/animation_curve.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "util/simple_transformer2.h"

namespace {

using Corvantis::Util::SimpleTF::SimpleTransformer2;
using Corvantis::Util::SimpleTF::SimpleTransformInfo;
using engine::AnimationCurve;
using engine::LogType;
using engine::Transform;
using engine::Vector3;
using EOption = SimpleTransformer2::EOption;

// Plays SimpleTransformer2 in a TestWorld with a fixed frame step, so that where the target should
// stand follows from the number of frames run. Poses are components on objects of their own,
// gathered in a list that the tweener takes when it is added. A test then starts a change or a
// shake, runs frames, and compares the target with the pose object, the callback count or the
// captured log. Tweens that are run to their end get one frame more than duration divided by step,
// so 0.3 s at 0.1 s per frame gets four. The key test reads the tweener's lookups directly
// instead.
constexpr EOption ALL = EOption::Position | EOption::Rotation | EOption::Scale;

// Poses "Start" at the origin and "End" at (10, 0, 0) turned 90° about up with scale 2; a
// target at the origin; curves "Linear" (0 → 1) and "Overshoot" (0 → 1.5 → 1).
class SimpleTransformer2Test : public ::testing::Test {
 protected:
  SimpleTransformer2Test() : world(0.1) {
    start = AddPose("Start", Vector3(0.0f), engine::QuaternionIdentity(), Vector3(1.0f));
    end = AddPose("End", Vector3(10.0f, 0.0f, 0.0f), engine::Euler(0.0f, 90.0f, 0.0f),
                  Vector3(2.0f));
    target = world->CreateGameObject("Target")->GetTransform();
    // The tweener is given the list as it stands here, so both poses have to be added before it.
    tweener = world->CreateGameObject("Tweener")->AddComponent<SimpleTransformer2>(
        poses, std::vector<SimpleTransformer2::CurveInfo>{
                   {"Linear", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)},
                   {"Overshoot", AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f},
                                                 {0.5f, 1.5f, 0.0f, 0.0f},
                                                 {1.0f, 1.0f, 0.0f, 0.0f}})}});
  }

  // The key serves both as the object's name and as the text the pose is looked up by. The
  // returned Transform lets a test move the pose later or compare the target with it.
  Transform* AddPose(const char* key, Vector3 position, engine::Quaternion rotation,
                     Vector3 scale) {
    engine::GameObject* object = world->CreateGameObject(key);
    object->GetTransform()->SetPositionAndRotation(position, rotation);
    object->GetTransform()->SetLocalScale(scale);
    poses.emplace_back(object->AddComponent<SimpleTransformInfo>(key));
    return object->GetTransform();
  }

  test::TestWorld world;
  std::vector<engine::Ref<SimpleTransformInfo>> poses;
  Transform* start;
  Transform* end;
  Transform* target;
  SimpleTransformer2* tweener;
};

TEST_F(SimpleTransformer2Test, TweenFromTheTargetClosesItsRemainingDistanceEachFrame) {
  int done = 0;
  tweener->Change(target, EOption::Position, 1.0f, "End", "Linear", [&done] { ++done; });
  // The begin is the target itself, read anew every frame: at v the target covers the
  // fraction v of what is left, not of the whole way.
  float expected = 0.0f;
  EXPECT_FLOAT_EQ(target->Position().x, expected);
  for (int frame = 1; frame <= 9; ++frame) {
    world.driver->RunFrame();
    const float v = static_cast<float>(frame) * 0.1f;
    // The first three frames give 1, then 1 + 9 × 0.2 = 2.8, then 2.8 + 7.2 × 0.3 = 4.96, where a
    // fixed begin would give 1, 2 and 3.
    expected += (10.0f - expected) * v;
    EXPECT_NEAR(target->Position().x, expected, 1e-3f) << "frame " << frame;
  }
  EXPECT_EQ(done, 0);
  // The tenth frame completes the second and the eleventh is to spare; the callback must still
  // have run just once.
  world.driver->RunFrames(2);
  EXPECT_EQ(target->Position(), end->Position());
  EXPECT_EQ(done, 1);
}

TEST_F(SimpleTransformer2Test, TweenBetweenPosesFollowsABeginPoseThatMoves) {
  tweener->Change(target, EOption::Position, 1.0f, "Start", "End", "Linear");
  world.driver->RunFrames(4);
  test::ExpectNear(target->Position(), Vector3(4.0f, 0.0f, 0.0f), 1e-3f);
  start->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  world.driver->RunFrame();
  // Five frames put the tween at 0.5. With the begin now at (0, 5, 0), x is 10 × 0.5 = 5 and y is
  // 5 × (1 - 0.5) = 2.5.
  test::ExpectNear(target->Position(), Vector3(5.0f, 2.5f, 0.0f), 1e-3f);
  world.driver->RunFrames(6);
  EXPECT_EQ(target->Position(), end->Position());
}

TEST_F(SimpleTransformer2Test, OptionsTouchOnlyTheirParts) {
  struct Case {
    // Kept as a plain number so that a row can hold bits that belong to none of the three parts.
    std::int32_t option;
    bool position, rotation, scale;
  };
  // 8 is no part at all; 9 and 15 carry a bit beyond the three, which is ignored.
  const Case cases[] = {{1, true, false, false},  {2, false, true, false},
                        {3, true, true, false},   {4, false, false, true},
                        {5, true, false, true},   {6, false, true, true},
                        {7, true, true, true},    {8, false, false, false},
                        {9, true, false, false},  {15, true, true, true}};
  for (const Case& c : cases) {
    for (const bool tweened : {false, true}) {
      SCOPED_TRACE(testing::Message() << "option " << c.option << (tweened ? " tweened" : ""));
      // Back to a pose that differs from "End" in position, rotation and scale, so that a match
      // below can come from this run alone and not from the row before.
      target->SetPositionAndRotation(Vector3(0.0f), engine::QuaternionIdentity());
      target->SetLocalScale(Vector3(1.0f));
      test::LogCapture log;
      int done = 0;
      const auto option = static_cast<EOption>(c.option);
      if (tweened) {
        tweener->Change(target, option, 0.3f, "End", "Overshoot", [&done] { ++done; });
        // Option 8 is refused without a tween, yet its callback is expected too, so done is 1 for
        // each row.
        world.driver->RunFrames(4);
        EXPECT_EQ(done, 1);
      } else {
        tweener->ChangeImmediate(target, option, "End");
      }
      EXPECT_EQ(target->Position() == end->Position(), c.position);
      EXPECT_EQ(engine::QuaternionsEqual(target->Rotation(), end->Rotation()), c.rotation);
      EXPECT_EQ(target->LocalScale() == end->LocalScale(), c.scale);
      // Differing from the end is not enough for an unselected part: a partial move would differ
      // as well, so it must still be at its reset value.
      if (!c.position) {
        EXPECT_EQ(target->Position(), Vector3(0.0f));
      }
      if (!c.scale) {
        EXPECT_EQ(target->LocalScale(), Vector3(1.0f));
      }
      // Only the tweened change says it cannot run option 8; the immediate one is silent.
      const bool refused = tweened && c.option == 8;
      EXPECT_EQ(log.Count(LogType::Error), refused ? 1 : 0);
      if (refused) {
        EXPECT_TRUE(log.Contains("[SimpleTransformer2.Change] 해당 옵션을 실행할 수 없습니다. option: 8"));
      }
    }
  }
}

TEST_F(SimpleTransformer2Test, OvershootingCurveStaysBetweenBeginAndEnd) {
  tweener->Change(target, ALL, 1.0f, "Start", "End", "Overshoot");
  const float fullTurn = engine::QuaternionAngle(start->Rotation(), end->Rotation());
  for (int frame = 0; frame < 11; ++frame) {
    // The pass with frame 0 looks at the target before a frame has run. At the curve's peak of 1.5
    // an unclamped blend would give x = 15, scale 2.5 and a turn of 135°.
    const Vector3 p = target->Position();
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LE(p.x, 10.0f);
    EXPECT_LE(target->LocalScale().x, 2.0f);
    EXPECT_LE(engine::QuaternionAngle(start->Rotation(), target->Rotation()), fullTurn + 0.01f);
    world.driver->RunFrame();
  }
  EXPECT_EQ(target->Position(), end->Position());
}

TEST_F(SimpleTransformer2Test, ZeroDurationArrivesInTheFrameOfTheCall) {
  for (const float duration : {0.0f, -1.0f}) {
    target->SetPosition(Vector3(0.0f));
    int done = 0;
    tweener->Change(target, EOption::Position, duration, "End", "Linear", [&done] { ++done; });
    // No frame is run here, so both the move and the callback must have happened before Change
    // returned. A negative duration counts like zero.
    EXPECT_EQ(target->Position(), end->Position());
    EXPECT_EQ(done, 1);
  }
}

TEST_F(SimpleTransformer2Test, RefusedChangesLogWhyAndStillCallBack) {
  struct Case {
    const char* name;
    bool withTarget;
    const char* beginKey;  // nullptr: the one-pose overload
    const char* endKey;
    const char* curveKey;
    std::int32_t option;
    const char* message;
  };
  // The rows before the last break one check apiece. The last breaks four, and its unknown begin
  // is not what gets reported, so the test for empty keys comes before the lookup of any pose.
  const Case cases[] = {
      {"no target", false, nullptr, "End", "Linear", 1,
       "[SimpleTransformer2.Change] 타겟을 찾을 수 없습니다."},
      {"empty begin key", true, "", "End", "Linear", 1,
       "[SimpleTransformer2.Change] 시작 정보의 키가 없습니다."},
      {"empty end key", true, nullptr, "", "Linear", 1,
       "[SimpleTransformer2.Change] 끝 정보의 키가 없습니다."},
      {"empty curve key", true, "Start", "End", "", 1,
       "[SimpleTransformer2.Change] 커브 정보의 키가 없습니다."},
      {"unknown begin", true, "Nowhere", "End", "Linear", 1,
       "[SimpleTransformer2.Change] 시작 정보를 찾을 수 없습니다. key: Nowhere"},
      {"unknown end", true, "Start", "Nowhere", "Linear", 1,
       "[SimpleTransformer2.Change] 끝 정보를 찾을 수 없습니다. key: Nowhere"},
      {"unknown curve", true, nullptr, "End", "Bounce", 1,
       "[SimpleTransformer2.Change] 커브 정보를 찾을 수 없습니다. key: Bounce"},
      {"no part", true, nullptr, "End", "Linear", 0,
       "[SimpleTransformer2.Change] 해당 옵션을 실행할 수 없습니다. option: 0"},
      // The checks run in order: an empty end key is reported before the unknown curve.
      {"first failure wins", true, "Nowhere", "", "Bounce", 0,
       "[SimpleTransformer2.Change] 끝 정보의 키가 없습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    int done = 0;
    Transform* which = c.withTarget ? target : nullptr;
    const auto option = static_cast<EOption>(c.option);
    // The keys are all const char*, so their number picks the overload: three for begin, end and
    // curve, two for end and curve.
    const engine::RoutineHandle handle =
        c.beginKey != nullptr
            ? tweener->Change(which, option, 1.0f, c.beginKey, c.endKey, c.curveKey,
                              [&done] { ++done; })
            : tweener->Change(which, option, 1.0f, c.endKey, c.curveKey, [&done] { ++done; });
    EXPECT_TRUE(handle.IsNone());
    // The callback has run inside the refused call, since no frame has passed.
    EXPECT_EQ(done, 1);
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(log.Entries().front().condition, c.message);
    EXPECT_EQ(target->Position(), Vector3(0.0f));
  }
}

TEST_F(SimpleTransformer2Test, ImmediateChangeChecksTargetAndKey) {
  test::LogCapture log;
  tweener->ChangeImmediate(nullptr, ALL, "End");
  tweener->ChangeImmediate(target, ALL, "");
  tweener->ChangeImmediate(target, ALL, "Nowhere");
  // One message for each refused call. The assertion stops the test here if any is absent, which
  // keeps the indexes below in range.
  ASSERT_EQ(log.Entries().size(), 3u);
  EXPECT_EQ(log.Entries()[0].condition, "[SimpleTransformer2.ChangeImmediate] 타겟을 찾을 수 없습니다.");
  EXPECT_EQ(log.Entries()[1].condition,
            "[SimpleTransformer2.ChangeImmediate] 변경할 정보의 키가 없습니다.");
  EXPECT_EQ(log.Entries()[2].condition,
            "[SimpleTransformer2.ChangeImmediate] 해당 키의 정보를 찾을 수 없습니다. key: Nowhere");
  tweener->ChangeImmediate(target, ALL, "End");
  EXPECT_EQ(target->Position(), end->Position());
  EXPECT_EQ(target->LocalScale(), Vector3(2.0f));
}

TEST(SimpleTransformer2Keys, PosesAreFoundByTheirWholeKeyText) {
  test::TestWorld world;
  std::vector<engine::Ref<SimpleTransformInfo>> poses;
  // The x coordinate marks the pose, so reading a position back tells which of several similar
  // keys was found.
  const auto add = [&](const char* key, float x) {
    engine::GameObject* object = world->CreateGameObject(key);
    object->GetTransform()->SetPosition(Vector3(x, 0.0f, 0.0f));
    poses.emplace_back(object->AddComponent<SimpleTransformInfo>(key));
    return object;
  };
  // Keys that differ only in case, a trailing space or an embedded character get their own
  // slots; the same text again replaces the earlier pose.
  add("Pose", 1.0f);
  add("pose", 2.0f);
  add("Pose ", 3.0f);
  add("Po-se", 4.0f);
  add("Pose", 5.0f);
  engine::GameObject* gone = add("Gone", 6.0f);
  poses.emplace_back();  // a missing entry is skipped
  auto* tweener = world->CreateGameObject("Tweener")->AddComponent<SimpleTransformer2>(
      poses, std::vector<SimpleTransformer2::CurveInfo>{
                 {"Ease", AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f)},
                 {"ease", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)}});
  EXPECT_EQ(tweener->GetPosition("Pose").x, 5.0f);
  EXPECT_EQ(tweener->GetPosition("pose").x, 2.0f);
  EXPECT_EQ(tweener->GetPosition("Pose ").x, 3.0f);
  EXPECT_EQ(tweener->GetPosition("Po-se").x, 4.0f);
  // An unknown key reads as a zero vector, which looks the same as a pose at the origin;
  // GetTransform tells them apart by returning null.
  EXPECT_EQ(tweener->GetPosition("Nowhere"), Vector3(0.0f));
  EXPECT_EQ(tweener->GetScale(""), Vector3(0.0f));
  EXPECT_EQ(tweener->GetTransform("Nowhere"), nullptr);
  // A pose destroyed since the table was built is not found.
  world->DestroyImmediate(gone);
  EXPECT_EQ(tweener->GetTransform("Gone"), nullptr);
  ASSERT_NE(tweener->GetCurve("Ease"), nullptr);
  // The straight line gives back its input, 0.25 at 0.25, which shows that the lower-case key
  // reached the second curve.
  EXPECT_NEAR(tweener->GetCurve("ease")->Evaluate(0.25f), 0.25f, 1e-5f);
  EXPECT_EQ(tweener->GetCurve("EASE"), nullptr);
  // The tables were built at the first enable: later list changes are not seen.
  tweener->SetCurves({{"Late", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)}});
  EXPECT_EQ(tweener->GetCurve("Late"), nullptr);
}

TEST_F(SimpleTransformer2Test, TweenOfADestroyedTargetEndsAndCallsBack) {
  int done = 0;
  engine::GameObject* moving = world->CreateGameObject("Moving");
  tweener->Change(moving->GetTransform(), EOption::Position, 1.0f, "End", "Linear",
                  [&done] { ++done; });
  world.driver->RunFrames(2);
  world->Destroy(moving);
  // Two frames plus these three make 0.5 s of a 1 s tween, so a callback by now comes from the
  // early end and not from arrival.
  world.driver->RunFrames(3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(world->GetRoutines().ActiveCount(), 0u);
}

// Shakes of two swings over 0.2 s with frames of 0.05 s: each swing lasts two frames, and in
// its second frame the target stands halfway from where the swing began to its goal, so the
// goal is 2 × now − begin.
struct ShakeCase {
  bool toSmall;
  float firstSwing;
  float secondSwing;
};

class ShakeSwings : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakeSwings, SwingToRandomHorizontalGoalsThenReturn) {
  const ShakeCase c = GetParam();
  test::TestWorld world(0.05);
  // A fixed seed makes the run repeatable. The checks below use distances from the origin, so they
  // don't depend on the directions drawn.
  engine::Random::InitState(11);
  Transform* target = world->CreateGameObject("Target")->GetTransform();
  const Vector3 origin(1.0f, 2.0f, 3.0f);
  target->SetPosition(origin);
  auto* tweener = world->CreateGameObject("Tweener")->AddComponent<SimpleTransformer2>();
  tweener->Shake(target, 0.2f, 2, 1.0f, 0.5f, c.toSmall);

  std::vector<Vector3> seen{target->Position()};
  // Two swings in 0.2 s are 0.1 s or two frames each, and the return to the origin takes two more,
  // hence six. The legs begin at seen[0], seen[2] and seen[4].
  for (int frame = 0; frame < 6; ++frame) {
    world.driver->RunFrame();
    seen.push_back(target->Position());
  }
  for (const Vector3& p : seen) EXPECT_FLOAT_EQ(p.y, origin.y);
  // If a leg begins at x = 1 and stands at 1.3 halfway, its goal is 2 × 1.3 - 1 = 1.6.
  const Vector3 goal1 = 2.0f * seen[1] - seen[0];
  const Vector3 goal2 = 2.0f * seen[3] - seen[2];
  const Vector3 goal3 = 2.0f * seen[5] - seen[4];
  EXPECT_NEAR(engine::Distance(goal1, origin), c.firstSwing, 1e-4f);
  EXPECT_NEAR(engine::Distance(goal2, origin), c.secondSwing, 1e-4f);
  test::ExpectNear(goal3, origin, 1e-4f);
  EXPECT_EQ(seen.back(), origin);
  EXPECT_EQ(world->GetRoutines().ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SimpleTransformer2, ShakeSwings,
                         ::testing::Values(ShakeCase{true, 1.0f, 0.5f},
                                           ShakeCase{false, 0.25f, 0.5f}));

TEST_F(SimpleTransformer2Test, ShakeWithoutSwingsOrWithABadRatioDoesNothing) {
  test::LogCapture log;
  target->SetPosition(Vector3(1.0f));
  EXPECT_TRUE(tweener->Shake(target, 0.2f, 0, 1.0f, 0.5f, true).IsNone());
  // Zero swings and a null target are both turned down silently, unlike a bad ratio.
  EXPECT_TRUE(tweener->Shake(nullptr, 0.2f, 2, 1.0f, 0.5f, true).IsNone());
  EXPECT_EQ(log.Count(LogType::Error), 0);
  // A ratio of zero would make growing swings 0 / 0; a negative one is no ratio of ranges.
  EXPECT_TRUE(tweener->Shake(target, 0.2f, 2, 1.0f, 0.0f, false).IsNone());
  EXPECT_TRUE(tweener->Shake(target, 0.2f, 2, 1.0f, -0.5f, true).IsNone());
  EXPECT_EQ(log.Count(LogType::Error, "[SimpleTransformer2.Shake] 범위 비율은 0보다 커야 합니다."), 2);
  // Half a second, well past the 0.2 s a shake would take, so a shake started by mistake would
  // show.
  world.driver->RunFrames(5);
  EXPECT_EQ(target->Position(), Vector3(1.0f));
}

TEST(SimpleTransformer2Range, LargeRangeIsTheRangeTimesTheRatioPerStep) {
  EXPECT_FLOAT_EQ(SimpleTransformer2::CalcShakeToLargeRange(1.0f, 0.5f, 2), 0.25f);
  // Three steps of doubling: 3 × 2 × 2 × 2 = 24. A ratio above 1 is accepted.
  EXPECT_FLOAT_EQ(SimpleTransformer2::CalcShakeToLargeRange(3.0f, 2.0f, 3), 24.0f);
  EXPECT_FLOAT_EQ(SimpleTransformer2::CalcShakeToLargeRange(3.0f, 0.5f, 0), 3.0f);
  // A negative count runs no step and returns the range as it is; 0.5 to the power -2 would have
  // given 12.
  EXPECT_FLOAT_EQ(SimpleTransformer2::CalcShakeToLargeRange(3.0f, 0.5f, -2), 3.0f);
}

}  // namespace
