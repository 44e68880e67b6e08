// The small widgets: FastButton's fire on press behind its half-second guard, the rectangle
// match scaler's modes and errors, the z spinner's wrap and the scale pulse.
#include <gtest/gtest.h>

#include <vector>

#include "common/log_capture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "ui/fast_button.h"
#include "ui/ui_mono.h"
#include "ui/ui_simple_rect_match_scaler.h"
#include "ui/ui_simple_rotation.h"
#include "ui/ui_simple_scaler.h"
#include "../engine/ui/ui_scene.h"

namespace {

using Corvantis::UI::FastButton;
using Corvantis::UI::UISimpleRectMatchScaler;
using engine::Vector2;
using engine::Vector3;

class FastButtonTest : public ::testing::Test {
 protected:
  FastButtonTest() {
    scene.world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    button = scene.Make<engine::Image>("Button", scene.MakeCanvas(), {100, 100, 200, 100})
                 ->GetGameObject()
                 ->AddComponent<FastButton>();
    button->onClick.Add(
        engine::Delegate<void(engine::Button&)>::FromCallable([this](engine::Button&) {
          fired.push_back(scene.world->GetClock().RealtimeSinceStartup());
        }));
  }
  std::vector<double> fired;  // outlives the scene and its handlers
  test::UiScene scene;        // 60 frames per second of real time
  FastButton* button = nullptr;
};

TEST_F(FastButtonTest, FiresOnPressFirstTimeAndOnceEveryHalfSecond) {
  // Pressed in the very first frame, well before half a second of real time has passed.
  scene.Driver().Input().Press(Vector2(150, 150));
  scene.Driver().RunFrame();
  ASSERT_EQ(fired.size(), 1u);  // on the press, before any release
  scene.Driver().Input().Release();
  scene.Driver().RunFrame();
  EXPECT_EQ(fired.size(), 1u);  // the release clicks nothing more

  scene.Driver().RunFrames(10);
  scene.Driver().Input().Tap(Vector2(150, 150));  // 0.2 s after the fire
  scene.Driver().RunFrame();
  EXPECT_EQ(fired.size(), 1u);
  scene.Driver().RunFrames(20);  // the guard measures from the fire, not from the refused tap
  scene.Driver().Input().Tap(Vector2(150, 150));
  scene.Driver().RunFrame();
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_GE(fired[1] - fired[0], FastButton::GUARD_SECONDS);

  button->SetInteractable(false);
  scene.Driver().RunFrames(40);
  scene.Driver().Input().Tap(Vector2(150, 150));
  scene.Driver().RunFrame();
  EXPECT_EQ(fired.size(), 2u);
}

struct MatchCase {
  UISimpleRectMatchScaler::EMatchMode mode;
  Vector2 own;
  float expected;
};

class RectMatchScalerModes : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RectMatchScalerModes, ScalesUniformlyToThePartnersSide) {
  const MatchCase c = GetParam();
  test::UiScene scene;
  auto* parent = scene.MakeRect("Parent", scene.MakeCanvas(), {0, 0, 400, 300});
  auto* scaler = scene.MakeRect("Child", parent, {0, 0, c.own.x, c.own.y})
                     ->GetGameObject()
                     ->AddComponent<UISimpleRectMatchScaler>();
  scaler->SetMatchMode(c.mode);
  scene.Driver().RunFrame();
  const Vector3 scale = scaler->GetTransform()->LocalScale();
  EXPECT_FLOAT_EQ(scale.x, c.expected);
  EXPECT_FLOAT_EQ(scale.z, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RectMatchScalerModes,
    ::testing::Values(
        MatchCase{UISimpleRectMatchScaler::EMatchMode::Width, {200, 100}, 2.0f},
        MatchCase{UISimpleRectMatchScaler::EMatchMode::Height, {200, 100}, 3.0f},
        // Expand: the side that overshoots less decides (here the width: 200−400 < 100−300 fails).
        MatchCase{UISimpleRectMatchScaler::EMatchMode::Expand, {200, 100}, 2.0f},
        MatchCase{UISimpleRectMatchScaler::EMatchMode::Expand, {100, 200}, 1.5f},
        MatchCase{static_cast<UISimpleRectMatchScaler::EMatchMode>(7), {100, 200}, 1.0f}));

TEST(UISimpleRectMatchScaler, LogsAndLeavesTheScaleWithoutRectangles) {
  test::UiScene scene;
  test::LogCapture log;
  auto* orphan = scene.world->CreateGameObject("Orphan")->AddComponent<UISimpleRectMatchScaler>();
  engine::GameObject* plain = scene.world->CreateGameObject("Plain");
  auto* underPlain = scene.world->CreateGameObject("UnderPlain", plain->GetTransform())
                         ->AddComponent<UISimpleRectMatchScaler>();
  auto* parent = scene.MakeRect("Parent", scene.MakeCanvas(), {0, 0, 400, 300});
  auto* noRect = scene.world->CreateGameObject("NoRect", parent->GetTransform())
                     ->AddComponent<UISimpleRectMatchScaler>();
  auto* empty = scene.MakeRect("Empty", parent, {0, 0, 0, 0})
                    ->GetGameObject()
                    ->AddComponent<UISimpleRectMatchScaler>();
  scene.Driver().RunFrame();
  EXPECT_TRUE(log.Contains("[UISimpleRectMatchScaler.Start] 부모를 찾을 수 없습니다. name: Orphan"));
  EXPECT_TRUE(log.Contains(
      "[UISimpleRectMatchScaler.Start] 부모가 RectTransform 을 가지고 있지 않습니다. name: UnderPlain"));
  EXPECT_TRUE(log.Contains(
      "[UISimpleRectMatchScaler.Start] 이 오브젝트가 RectTransform 을 가지고 있지 않습니다. name: NoRect"));
  EXPECT_TRUE(log.Contains("name: Empty"));
  for (auto* scaler : {orphan, underPlain, noRect, empty}) {
    EXPECT_EQ(scaler->GetTransform()->LocalScale(), Vector3(1.0f));
  }
}

TEST(UISimpleRotation, TurningBackwardsWrapsPastZero) {
  test::TestWorld world(0.05);
  auto* spinner = world->CreateGameObject("Spinner")->AddComponent<Corvantis::UI::UISimpleRotation>();
  spinner->SetAngle(10.0f);
  spinner->SetRotationSpeed(-90.0f);
  world.driver->RunFrames(10);  // half a second
  EXPECT_NEAR(spinner->Angle(), 325.0f, 1e-3f);
  EXPECT_NEAR(spinner->GetTransform()->LocalEulerAngles().z, 325.0f, 1e-2f);
}

TEST(UISimpleScaler, PulsesFromMinToMaxEachCycleAndKeepsTheRangeFromStart) {
  test::TestWorld world(0.125);  // exact in binary: the cycle ends on a frame
  auto* pulse = world->CreateGameObject("Pulse")->AddComponent<Corvantis::UI::UISimpleScaler>();
  pulse->GetTransform()->SetLocalScale(Vector3(2.0f));
  pulse->Wire({.minScale = 1.0f, .maxScale = 1.2f, .scalingDuration = 1.0f});
  std::vector<float> scales;
  for (int frame = 0; frame < 12; ++frame) {
    world.driver->RunFrame();
    scales.push_back(pulse->GetTransform()->LocalScale().x);
  }
  EXPECT_FLOAT_EQ(scales[0], 2.0f);             // timer 0: the minimum
  EXPECT_NEAR(scales[4], 2.0f * 1.1f, 1e-4f);   // half way through the cycle
  EXPECT_NEAR(scales[8], 2.0f * 1.2f, 1e-4f);   // the cycle's end
  EXPECT_NEAR(scales[9], 2.0f * 1.025f, 1e-4f);  // back near the start of the next
  // A later maximum changes nothing; a later minimum shifts the pulse.
  pulse->SetMaxScale(5.0f);
  pulse->SetMinScale(2.0f);
  world.driver->RunFrame();
  EXPECT_LE(pulse->CurrentScale(), 2.2f + 1e-4f);
  EXPECT_GE(pulse->CurrentScale(), 2.0f);
}

TEST(UISimpleScaler, ADurationOfZeroIsHeldWithAnError) {
  test::TestWorld world;
  test::LogCapture log;
  auto* pulse = world->CreateGameObject("Held")->AddComponent<Corvantis::UI::UISimpleScaler>();
  pulse->Wire({.minScale = 1.0f, .maxScale = 2.0f, .scalingDuration = 0.0f});
  world.driver->RunFrames(3);
  EXPECT_TRUE(log.Contains("[UISimpleScaler.Start] _scalingDuration 은 0 보다 커야 합니다. name: Held"));
  EXPECT_EQ(pulse->GetTransform()->LocalScale(), Vector3(1.0f));
}

TEST(UIMono, NoOpHandlersStandInForEachCallbackType) {
  Corvantis::UI::UIMono::Event_UISetWithInt2 setter(&Corvantis::UI::UIMono::NULL_Event_UISetWithInt2);
  Corvantis::UI::UIMono::Event_ButtonClickWithIB click(
      &Corvantis::UI::UIMono::NULL_Event_ButtonClickWithIB);
  EXPECT_TRUE(setter.IsBound());
  setter(1, 2);
  click(3, true);
}

}  // namespace
