// The animator in a running world: triggers and exit times move it between states, waiting
// triggers, freezing when disabled, poses on bound children with their rest pose, crossfades,
// speeds and clocks, pooled objects shown again, and what it does with unknown names and
// missing parts.
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"

namespace {

using engine::AnimationPose;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorUpdateMode;
using engine::Vector3;

// An exact binary fraction, so state times add up without rounding.
constexpr double STEP = 0.125;
constexpr float EPS = 1e-5f;

// Lifts the arm from its rest position by `height` × the state's normalized time.
AnimatorController::PoseFunction LiftArm(float height) {
  return [height](const AnimationPose& pose) {
    pose.OffsetFromRest("Body/Arm", Vector3(0.0f, height * pose.NormalizedTime(), 0.0f));
  };
}

// Turns the arm about its own up axis by 90° over the state.
AnimatorController::PoseFunction SwingArm() {
  return [](const AnimationPose& pose) {
    pose.RotateFromRest("Body/Arm", engine::Euler(0.0f, 90.0f * pose.NormalizedTime(), 0.0f));
  };
}

// Idle (looping) ⇄ Attack (7/16 s, ends into Idle), Die from anywhere, Win from Idle only.
std::shared_ptr<AnimatorController> HeroController() {
  auto c = std::make_shared<AnimatorController>("Hero");
  c->BindTransform("Body/Arm");
  c->AddState("Idle", 1.0f, true, LiftArm(1.0f));
  c->AddState("Attack", 0.4375f, false, SwingArm());
  c->AddState("Die", 1.0f, false);
  c->AddState("Win", 1.0f, true);
  c->AddTransition("Attack", "Attack");
  c->AddTransition("Die", "Die");
  c->AddTransition({.trigger = "Win", .to = "Win", .from = {"Idle"}});
  c->AddTransition({.trigger = "Idle", .to = "Idle", .from = {"Attack", "Die", "Win"}});
  c->AddExitTransition("Attack", "Idle");
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() { arm->GetTransform()->SetLocalPosition(REST); }

  [[nodiscard]] std::string State() const {
    return std::string(animator->GetCurrentAnimatorStateInfo().Name());
  }
  [[nodiscard]] float Normalized() const {
    return animator->GetCurrentAnimatorStateInfo().NormalizedTime();
  }
  [[nodiscard]] Vector3 ArmPosition() const { return arm->GetTransform()->LocalPosition(); }

  static constexpr Vector3 REST{1.0f, 0.0f, 0.0f};

  test::TestWorld w{STEP};
  engine::GameObject* hero = w->CreateGameObject("hero");
  engine::GameObject* body = w->CreateGameObject("Body", hero->GetTransform());
  engine::GameObject* arm = w->CreateGameObject("Arm", body->GetTransform());
  Animator* animator = hero->AddComponent<Animator>();
};

TEST_F(AnimatorTest, TriggersMoveBetweenStates) {
  animator->SetController(HeroController());
  EXPECT_EQ(State(), "Idle") << "the entry state is current at once";
  w.driver->RunFrame();
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo().IsName("Attack"));

  animator->SetTrigger("Attack");
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Attack");
  EXPECT_FLOAT_EQ(Normalized(), 0.0f) << "a state entered by a trigger shows its start";
  EXPECT_FALSE(animator->IsTriggerSet("Attack")) << "the transition consumed it";

  animator->SetTrigger(Animator::StringToHash("Die"));
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Die");
  const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo();
  EXPECT_FLOAT_EQ(info.Length(), 1.0f);
  EXPECT_FALSE(info.Loop());
  EXPECT_EQ(info.NameHash(), Animator::StringToHash("Die"));

  animator->SetTrigger("Idle");
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Idle");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().Loop());
}

TEST_F(AnimatorTest, ExitTimeAndPlayedTime) {
  animator->SetController(HeroController());
  animator->Play("Attack");
  // 7/16 s at 1/8 s a frame: the first frame shows time 0, the fifth passes the end.
  const float expected[] = {0.0f, 0.125f / 0.4375f, 0.25f / 0.4375f, 0.375f / 0.4375f};
  for (float n : expected) {
    w.driver->RunFrame();
    EXPECT_EQ(State(), "Attack");
    EXPECT_NEAR(Normalized(), n, EPS);
  }
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Idle");
  EXPECT_NEAR(Normalized(), 0.0625f, EPS) << "the time played past the end carries over";

  // A looping state counts its loops; its pose wraps.
  animator->Play("Idle", 0.5f);
  w.driver->RunFrame();
  EXPECT_NEAR(Normalized(), 0.5f, EPS) << "Play shows the asked moment first";
  w.driver->RunFrames(14);
  EXPECT_NEAR(Normalized(), 2.25f, EPS);
  EXPECT_NEAR(ArmPosition().y, 0.25f, EPS);

  // A non-looping state without an exit runs on past its end and holds its last pose.
  auto once = std::make_shared<AnimatorController>("Once");
  float phase = -1.0f;
  once->AddState("Fall", 0.5f, false,
                 [&phase](const AnimationPose& p) { phase = p.NormalizedTime(); });
  animator->SetController(once);
  w.driver->RunFrames(9);
  EXPECT_NEAR(Normalized(), 2.0f, EPS);
  EXPECT_FLOAT_EQ(phase, 1.0f);
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionFromTheCurrentStateUsesIt) {
  struct Case {
    const char* trigger;
    bool reset;
    const char* afterAttack;
  };
  // Win leaves only Idle; the any-state Attack does not restart Attack itself.
  const Case cases[] = {
      {"Win", false, "Win"},
      {"Win", true, "Idle"},
      {"Attack", false, "Attack"},
      {"Attack", true, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trigger) + (c.reset ? ", reset" : ""));
    animator->SetController(HeroController());
    animator->SetTrigger("Attack");
    w.driver->RunFrame();
    ASSERT_EQ(State(), "Attack");

    animator->SetTrigger(c.trigger);
    w.driver->RunFrames(3);
    EXPECT_EQ(State(), "Attack");
    EXPECT_NEAR(Normalized(), 0.375f / 0.4375f, EPS) << "Attack was not restarted";
    EXPECT_TRUE(animator->IsTriggerSet(c.trigger));
    if (c.reset) animator->ResetTrigger(c.trigger);

    w.driver->RunFrame();  // Attack ends into Idle; one transition per frame
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(animator->IsTriggerSet(c.trigger), !c.reset);
    w.driver->RunFrames(2);
    EXPECT_EQ(State(), c.afterAttack);
    EXPECT_FALSE(animator->IsTriggerSet(c.trigger));
  }
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozen) {
  animator->SetController(HeroController());
  w.driver->RunFrames(2);
  ASSERT_NEAR(ArmPosition().y, 0.125f, EPS);

  animator->SetEnabled(false);
  arm->GetTransform()->SetLocalPosition({9.0f, 9.0f, 9.0f});
  animator->SetTrigger("Attack");
  w.driver->RunFrames(5);
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), {9.0f, 9.0f, 9.0f})) << "no pose while disabled";
  EXPECT_EQ(State(), "Idle");
  EXPECT_NEAR(Normalized(), 0.125f, EPS) << "no time while disabled";
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));

  animator->SetEnabled(true);
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Attack") << "the trigger set while disabled applies once enabled";
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST)) << "posed again, from the rest pose";
}

TEST_F(AnimatorTest, PoseMovesBoundChildrenFromTheirRestPose) {
  auto c = std::make_shared<AnimatorController>("Poser");
  const engine::TransformBinding armBinding = c->BindTransform("Body/Arm");
  const engine::TransformBinding root = c->BindTransform("");
  std::vector<std::string> seen;
  c->AddState("Idle", 1.0f, true, [&](const AnimationPose& p) {
    EXPECT_EQ(&p.Root(), hero->GetTransform());
    EXPECT_EQ(p.Get(armBinding), arm->GetTransform());
    EXPECT_EQ(p.Find("Body/Arm"), arm->GetTransform());
    EXPECT_TRUE(engine::VectorsEqual(p.RestLocalPosition(armBinding), REST));
    seen.push_back(p.State().name);
    p.OffsetFromRest(armBinding, Vector3(0.0f, p.NormalizedTime(), 0.0f));
    p.ScaleFromRest(root, Vector3(2.0f));
  });
  c->AddState("Attack", 1.0f, false, SwingArm());
  c->AddTransition("Attack", "Attack");
  hero->GetTransform()->SetLocalScale(Vector3(0.5f));
  animator->SetController(c);

  animator->Play("Idle", 0.5f);
  w.driver->RunFrame();
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), {1.0f, 0.5f, 0.0f}));
  EXPECT_TRUE(engine::VectorsEqual(hero->GetTransform()->LocalScale(), Vector3(1.0f)));
  EXPECT_EQ(seen, std::vector<std::string>{"Idle"});

  animator->Play("Attack", 0.5f);
  w.driver->RunFrame();
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST)) << "Idle's lift is undone";
  EXPECT_TRUE(engine::VectorsEqual(hero->GetTransform()->LocalScale(), Vector3(0.5f)));
  EXPECT_NEAR(
      engine::QuaternionAngle(arm->GetTransform()->LocalRotation(), engine::QuaternionIdentity()),
      45.0f, 1e-3f);

  // Letting go of the controller puts every part back.
  animator->SetController(nullptr);
  EXPECT_TRUE(
      engine::QuaternionsEqual(arm->GetTransform()->LocalRotation(), engine::QuaternionIdentity()));
  w.driver->RunFrame();
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo().IsValid());
}

TEST_F(AnimatorTest, CrossfadeBlendsAndAnInterruptFadesFromTheBlend) {
  auto c = std::make_shared<AnimatorController>("Fader");
  const engine::TransformBinding armBinding = c->BindTransform("Body/Arm");
  c->AddState("A", 1.0f, true, [armBinding](const AnimationPose& p) {
    p.SetLocalPosition(armBinding, Vector3(0.0f));
  });
  c->AddState("B", 1.0f, true, [armBinding](const AnimationPose& p) {
    p.SetLocalPosition(armBinding, Vector3(4.0f, 0.0f, 0.0f));
    p.SetLocalEulerAngles(armBinding, Vector3(0.0f, 90.0f, 0.0f));
  });
  c->AddTransition("Go", "B", 0.5f);
  c->AddTransition("Back", "A", 0.5f);
  animator->SetController(c);
  w.driver->RunFrame();

  animator->SetTrigger("Go");
  const float towardsB[] = {0.0f, 1.0f, 2.0f};
  for (float x : towardsB) {
    w.driver->RunFrame();
    EXPECT_EQ(State(), "B") << "the new state is current from the start of the fade";
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(ArmPosition().x, x, EPS);
    EXPECT_NEAR(
        engine::QuaternionAngle(arm->GetTransform()->LocalRotation(), engine::QuaternionIdentity()),
        22.5f * x, 1e-2f);
  }

  // Halfway there, back to A: the fade starts from where the arm stands.
  animator->SetTrigger("Back");
  const float towardsA[] = {2.0f, 1.5f, 1.0f, 0.5f};
  for (float x : towardsA) {
    w.driver->RunFrame();
    EXPECT_EQ(State(), "A");
    EXPECT_NEAR(ArmPosition().x, x, EPS);
  }
  w.driver->RunFrame();
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), Vector3(0.0f)));
  EXPECT_TRUE(
      engine::QuaternionsEqual(arm->GetTransform()->LocalRotation(), engine::QuaternionIdentity()));
}

TEST_F(AnimatorTest, SpeedsAndClocks) {
  struct Case {
    const char* what;
    AnimatorUpdateMode mode;
    float timeScale;
    float animatorSpeed;
    float stateSpeed;
    float expected;  // normalized time after four frames of 1/8 s on a 1 s state
  };
  const Case cases[] = {
      {"plain", AnimatorUpdateMode::Normal, 1.0f, 1.0f, 1.0f, 0.5f},
      {"half time scale", AnimatorUpdateMode::Normal, 0.5f, 1.0f, 1.0f, 0.25f},
      {"paused game", AnimatorUpdateMode::Normal, 0.0f, 1.0f, 1.0f, 0.0f},
      {"paused game, unscaled", AnimatorUpdateMode::UnscaledTime, 0.0f, 1.0f, 1.0f, 0.5f},
      {"double animator speed", AnimatorUpdateMode::Normal, 1.0f, 2.0f, 1.0f, 1.0f},
      {"half state speed", AnimatorUpdateMode::Normal, 1.0f, 1.0f, 0.5f, 0.25f},
      {"negative speed stops", AnimatorUpdateMode::Normal, 1.0f, -3.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto controller = std::make_shared<AnimatorController>("Runner");
    controller->AddState("Run", 1.0f, true, {}, c.stateSpeed);
    Animator* runner = w->CreateGameObject("runner")->AddComponent<Animator>();
    runner->SetController(controller);
    runner->SetUpdateMode(c.mode);
    runner->SetSpeed(c.animatorSpeed);
    w->GetClock().SetTimeScale(c.timeScale);
    w.driver->RunFrames(5);  // the first frame shows time 0
    EXPECT_NEAR(runner->GetCurrentAnimatorStateInfo().NormalizedTime(), c.expected, EPS);
    w->Destroy(runner->GetGameObject());
  }
}

TEST_F(AnimatorTest, UnknownNamesWarnOncePerController) {
  test::LogCapture log;
  const auto controller = HeroController();
  animator->SetController(controller);
  Animator* other = w->CreateGameObject("enemy")->AddComponent<Animator>();
  other->SetController(controller);

  animator->SetTrigger("Jump");
  animator->SetTrigger("Jump");
  animator->ResetTrigger(Animator::StringToHash("Jump"));
  other->SetTrigger("Jump");
  animator->Play("Fly");
  animator->Play(Animator::StringToHash("Fly"));
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Idle");
  EXPECT_FALSE(animator->IsTriggerSet("Jump"));
  EXPECT_EQ(
      log.Count(engine::LogType::Warning, "hero: controller \"Hero\" has no trigger \"Jump\""), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "has no state \"Fly\""), 1);

  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(1).IsValid());
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(1).IsName("Idle"));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "there is no layer 1"), 1);

  Animator* bare = w->CreateGameObject("bare")->AddComponent<Animator>();
  bare->SetTrigger("Attack");
  bare->Play("Idle");
  w.driver->RunFrame();
  EXPECT_EQ(
      log.Count(engine::LogType::Warning, "bare: SetTrigger(\"Attack\") without a controller"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "enemy: controller \"Hero\" drives \"Body/Arm\""),
            1);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 5) << "nothing else is warned about";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(AnimatorTest, MissingAndDestroyedPartsAreSkipped) {
  test::LogCapture log;
  auto c = std::make_shared<AnimatorController>("Hands");
  c->BindTransform("Body/Arm");
  c->BindTransform("Body/Hand");
  c->AddState("Wave", 1.0f, true, [](const AnimationPose& p) {
    const Vector3 lift(0.0f, 1.0f, 0.0f);
    p.OffsetFromRest("Body/Arm", lift);
    p.OffsetFromRest("Body/Hand", lift);
    p.OffsetFromRest("Body/Leg", lift);  // never bound
  });
  animator->SetController(c);
  w.driver->RunFrames(3);
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST + Vector3(0.0f, 1.0f, 0.0f)));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "drives \"Body/Hand\", which is not below it"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "uses \"Body/Leg\", which was never bound"), 1);

  // A part made later is found by Rebind; parts already bound keep their rest pose.
  engine::GameObject* hand = w->CreateGameObject("Hand", body->GetTransform());
  hand->GetTransform()->SetLocalPosition({0.0f, 0.0f, 3.0f});
  animator->Rebind();
  w.driver->RunFrame();
  EXPECT_TRUE(engine::VectorsEqual(hand->GetTransform()->LocalPosition(), {0.0f, 1.0f, 3.0f}));
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST + Vector3(0.0f, 1.0f, 0.0f)));

  w->Destroy(arm);
  w.driver->RunFrames(2);
  EXPECT_FALSE(animator->BoundTransforms()[0].transform);
  EXPECT_TRUE(engine::VectorsEqual(hand->GetTransform()->LocalPosition(), {0.0f, 1.0f, 3.0f}));
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(AnimatorTest, PooledObjectShownAgainKeepsItsPartsAndRestPose) {
  // Built and hidden at once, as a pool fills up: nothing is bound until it is first shown.
  animator->SetController(HeroController());
  hero->SetActive(false);
  w.driver->RunFrames(2);
  EXPECT_TRUE(animator->BoundTransforms().empty());

  hero->SetActive(true);
  w.driver->RunFrames(2);  // Idle at 0, then 1/8
  ASSERT_EQ(animator->BoundTransforms().size(), 1u);
  EXPECT_EQ(animator->BoundTransforms()[0].transform.Get(), arm->GetTransform());
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST + Vector3(0.0f, 0.125f, 0.0f)));

  // Hidden mid-pose, the lifted arm must not become the rest pose when it is shown again.
  hero->SetActive(false);
  w.driver->RunFrames(3);
  hero->SetActive(true);
  w.driver->RunFrame();
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST + Vector3(0.0f, 0.25f, 0.0f)));
  EXPECT_TRUE(engine::VectorsEqual(animator->BoundTransforms()[0].restPosition, REST));

  // Rebinding to the same parts and re-triggering keep that rest pose too.
  animator->Rebind();
  animator->SetTrigger("Attack");
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Attack");
  EXPECT_EQ(animator->BoundTransforms()[0].transform.Get(), arm->GetTransform());
  EXPECT_TRUE(engine::VectorsEqual(animator->BoundTransforms()[0].restPosition, REST));
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST));
}

TEST_F(AnimatorTest, TriggersAndPartsAddedAfterTheControllerWasSetAreUsed) {
  // Starts with no trigger and no bound part; both come once an animator already plays it.
  auto c = std::make_shared<AnimatorController>("Growing");
  c->AddState("Rest", 1.0f, true);
  c->AddState("Lift", 1.0f, true, [](const AnimationPose& p) {
    p.OffsetFromRest("Body/Arm", Vector3(0.0f, 2.0f, 0.0f));
  });
  animator->SetController(c);
  w.driver->RunFrame();

  c->AddTransition("Go", "Lift");
  c->BindTransform("Body/Arm");
  animator->SetTrigger("Go");
  EXPECT_TRUE(animator->IsTriggerSet("Go"));
  w.driver->RunFrame();
  EXPECT_EQ(State(), "Lift");
  EXPECT_FALSE(animator->IsTriggerSet("Go"));
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST + Vector3(0.0f, 2.0f, 0.0f)));
}

TEST_F(AnimatorTest, PoseFunctionMayDropTheController) {
  auto c = std::make_shared<AnimatorController>("Once");
  c->BindTransform("Body/Arm");
  // The function lives in the controller it drops, and still reads its captures afterwards.
  c->AddState("Drop", 1.0f, true, [this, lift = Vector3(0.0f, 5.0f, 0.0f)](const AnimationPose&) {
    animator->SetController(nullptr);
    arm->GetTransform()->SetLocalPosition(REST + lift);
  });
  animator->SetController(c);
  c.reset();  // the animator held the only reference
  w.driver->RunFrames(2);
  EXPECT_EQ(animator->Controller(), nullptr);
  EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), REST + Vector3(0.0f, 5.0f, 0.0f)));
}

// Caches built over a tree (a canvas's layout) go by its change serial. The animator puts the
// rest pose back before posing every frame, yet only a pose unlike the last frame's, or one
// edited from outside, may count as a change: a held or still pose must not lay a canvas out
// again on every frame.
TEST_F(AnimatorTest, OnlyAPoseUnlikeTheLastFramesChangesTheTree) {
  auto c = std::make_shared<AnimatorController>("Serials");
  const engine::TransformBinding part = c->BindTransform("Body/Arm");
  c->AddState("Lift", 1.0f, true, LiftArm(1.0f));
  // Two frames long, then held at scale 0.
  c->AddState("Shrink", 0.25f, false, [part](const AnimationPose& pose) {
    pose.ScaleFromRest(part, Vector3(1.0f - pose.NormalizedTime()));
  });
  c->AddState("Still", 1.0f, true);
  c->AddState("Throws", 1.0f, true, [part](const AnimationPose& pose) {
    pose.ScaleFromRest(part, Vector3(2.0f));
    throw std::runtime_error("pose failed");
  });
  animator->SetController(c);
  const auto serial = [this] { return hero->GetTransform()->SubtreeChangeSerial(); };

  struct Case {
    const char* state;
    bool changesEveryFrame;
  };
  for (const Case& k : {Case{"Lift", true}, Case{"Shrink", false}, Case{"Still", false}}) {
    SCOPED_TRACE(k.state);
    animator->Play(k.state);
    w.driver->RunFrames(4);
    for (int frame = 0; frame < 3; ++frame) {
      const std::uint64_t before = serial();
      w.driver->RunFrame();
      EXPECT_EQ(serial() != before, k.changesEveryFrame) << "frame " << frame;
    }
    // Moved from outside, the part is put back, and that is a change.
    const Vector3 posed = ArmPosition();
    arm->GetTransform()->SetLocalPosition(posed + Vector3(0.0f, 0.0f, 3.0f));
    const std::uint64_t edited = serial();
    w.driver->RunFrame();
    EXPECT_NE(serial(), edited);
    if (!k.changesEveryFrame) {
      EXPECT_TRUE(engine::VectorsEqual(ArmPosition(), posed));
    }
  }

  // A pose function that throws leaves no hold behind: later edits still count.
  test::LogCapture log;
  animator->Play("Throws");
  w.driver->RunFrame();
  EXPECT_EQ(log.Count(engine::LogType::Exception, "pose failed"), 1);
  const std::uint64_t before = serial();
  arm->GetTransform()->SetLocalScale(Vector3(0.5f));
  EXPECT_NE(serial(), before);
}

}  // namespace
