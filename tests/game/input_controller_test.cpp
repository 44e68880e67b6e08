// Swipe detection through the engine's scripted pointer: strict thresholds from the screen
// density, one swipe per direction change, re-anchoring outside InGame, the one-second anchor
// renewal, and the arrow keys.
#include <gtest/gtest.h>

#include <any>
#include <ostream>
#include <vector>

#include "game/input_controller.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;
using engine::Vector2;

struct InputFixture : testing::Test {
  test::GameTestWorld world{std::filesystem::path{}};
  GameManager* manager = test::MakeGameManager(*world, GameMode::Money);
  InputController* input = nullptr;
  std::vector<InputEvent> raised;
  // Like the board: a swipe the board accepts switches the state to Wait.
  bool acceptLocksInput = false;

  void SetUp() override {
    for (InputEvent e : {InputEvent::Swipe_Left, InputEvent::Swipe_Right, InputEvent::Swipe_Up,
                         InputEvent::Swipe_Down}) {
      manager->InputEventBus()->Regist(
          e, EventBus<InputEvent>::Handler::FromCallable([this, e](const std::any&) {
            raised.push_back(e);
            if (acceptLocksInput) manager->SetState(GameState::Wait);
          }));
    }
    manager->StartGame();
    input = world->CreateGameObject("Input")->AddComponent<InputController>();
    input->Init();
  }

  engine::ScriptedInput& Pointer() { return world.driver->Input(); }
  void Run(int frames = 1) { world.driver->RunFrames(frames); }
  // Press at `from`, then move to `to` in one frame, keeping the finger down.
  void PressAndMove(Vector2 from, Vector2 to) {
    Pointer().Press(from);
    Run();
    Pointer().Move(to);
    Run();
  }
};

struct ThresholdCase {
  const char* name;
  float dpi;
  Vector2 move;
  InputEvent expected;
};

const ThresholdCase THRESHOLD_CASES[] = {
    {"Exactly32PixelsAt320DpiIsNothing", 320.0f, {32.0f, 0.0f}, InputEvent::None},
    {"ThirtyThreeRight", 320.0f, {33.0f, 0.0f}, InputEvent::Swipe_Right},
    {"ThirtyThreeLeft", 320.0f, {-33.0f, 0.0f}, InputEvent::Swipe_Left},
    {"ThirtyThreeUp", 320.0f, {0.0f, 33.0f}, InputEvent::Swipe_Up},
    {"ThirtyThreeDown", 320.0f, {0.0f, -33.0f}, InputEvent::Swipe_Down},
    {"DiagonalGivesHorizontal", 320.0f, {40.0f, 40.0f}, InputEvent::Swipe_Right},
    {"ZeroDpiAnyMovement", 0.0f, {0.0f, -1.0f}, InputEvent::Swipe_Down},
    {"ZeroDpiNoMovementIsNothing", 0.0f, {0.0f, 0.0f}, InputEvent::None},
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class InputThreshold : public InputFixture, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(InputThreshold, IsStrictAndComesFromTheScreenDensity) {
  world->GetScreen().dpi = GetParam().dpi;
  input->Init();
  EXPECT_FLOAT_EQ(input->MinSwipePixel(), GetParam().dpi * InputController::MIN_SWIPE_INCH);
  const Vector2 start{300.0f, 600.0f};
  PressAndMove(start, start + GetParam().move);
  Run(3);
  if (GetParam().expected == InputEvent::None) {
    EXPECT_TRUE(raised.empty());
  } else {
    EXPECT_EQ(raised, std::vector<InputEvent>{GetParam().expected});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InputThreshold, testing::ValuesIn(THRESHOLD_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputFixture, OneTouchNeverRaisesTheSameDirectionTwiceInARow) {
  PressAndMove({100.0f, 100.0f}, {140.0f, 100.0f});
  Pointer().Move({180.0f, 100.0f});  // further right: nothing
  Run();
  Pointer().Move({180.0f, 140.0f});  // up
  Run();
  Pointer().Move({220.0f, 180.0f});  // diagonal: right again, a new direction after up
  Run();
  Pointer().Move({260.0f, 220.0f});  // diagonal again: right was last, so up
  Run();
  EXPECT_EQ(raised, (std::vector<InputEvent>{InputEvent::Swipe_Right, InputEvent::Swipe_Up,
                                             InputEvent::Swipe_Right, InputEvent::Swipe_Up}));

  // Lifting the finger forgets the last direction.
  Pointer().Release();
  Run();
  EXPECT_FALSE(input->IsTouched());
  PressAndMove({100.0f, 100.0f}, {100.0f, 140.0f});
  EXPECT_EQ(raised.back(), InputEvent::Swipe_Up);
  EXPECT_EQ(raised.size(), 5u);
}

TEST_F(InputFixture, MovementWhileAMovePlaysNeverBecomesASwipe) {
  acceptLocksInput = true;
  PressAndMove({100.0f, 100.0f}, {140.0f, 100.0f});
  ASSERT_EQ(raised, std::vector<InputEvent>{InputEvent::Swipe_Right});
  ASSERT_EQ(manager->State(), GameState::Wait);

  Pointer().Move({140.0f, 300.0f});  // a long upward drag during the move
  Run(2);
  EXPECT_EQ(input->TouchPos(), engine::Vector3(140.0f, 300.0f, 0.0f)) << "re-anchored";
  manager->StartGame();
  Run();
  Pointer().Move({140.0f, 320.0f});  // only 20 px since the move ended
  Run();
  EXPECT_EQ(raised.size(), 1u);
  Pointer().Move({140.0f, 340.0f});  // 40 px since then
  Run();
  EXPECT_EQ(raised.back(), InputEvent::Swipe_Up);
}

TEST_F(InputFixture, ASlowDriftNeverRaisesASwipe) {
  // 20 pixels per second at 320 dpi (threshold 32): the anchor renews every second.
  Pointer().Press({100.0f, 100.0f});
  for (int frame = 1; frame <= 300; ++frame) {
    Pointer().Move({100.0f + 20.0f * static_cast<float>(frame) / 60.0f, 100.0f});
  }
  Run(301);
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(input->IsTouched());
  EXPECT_LE(input->TouchTime(), InputController::MAX_SWIPE_TIME);
}

TEST_F(InputFixture, TouchEndsOnReleaseAndOnInit) {
  Pointer().Tap({100.0f, 100.0f});  // down and up in one frame
  Run();
  EXPECT_FALSE(input->IsTouched());

  Pointer().Press({100.0f, 100.0f});
  Run();
  EXPECT_TRUE(input->IsTouched());
  input->Init();  // a new level: the touch does not carry over
  EXPECT_FALSE(input->IsTouched());
  EXPECT_EQ(input->TouchPos(), engine::Vector3(0.0f));
  Pointer().Move({160.0f, 100.0f});
  Run(2);
  EXPECT_TRUE(raised.empty()) << "only a new press starts a touch";
}

TEST_F(InputFixture, ArrowKeysRaiseTheirSwipeOnlyInGame) {
  acceptLocksInput = true;
  Pointer().PressKey(engine::KeyCode::LeftArrow);
  Run(2);
  EXPECT_EQ(raised, std::vector<InputEvent>{InputEvent::Swipe_Left});
  Pointer().PressKey(engine::KeyCode::UpArrow);  // state is Wait now
  Run(2);
  EXPECT_EQ(raised.size(), 1u);
  manager->StartGame();
  Pointer().PressKey(engine::KeyCode::DownArrow);
  Run(2);
  EXPECT_EQ(raised.back(), InputEvent::Swipe_Down);
}

TEST_F(InputFixture, DoesNothingWithoutAGameManager) {
  world->DestroyImmediate(manager->GetGameObject());
  PressAndMove({100.0f, 100.0f}, {200.0f, 100.0f});
  EXPECT_FALSE(input->IsTouched());
}

}  // namespace
