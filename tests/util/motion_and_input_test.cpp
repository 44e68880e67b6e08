// SimpleRotation and SimpleMouseInput: angles accumulated per chosen axis, and the pointer's
// press, hold and release reported through the callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_world.h"
#include "util/simple_mouse_input.h"
#include "util/simple_rotation.h"

namespace {

using Corvantis::Util::SimpleMouseInput;
using Corvantis::Util::SimpleRotation;
using Corvantis::Util::SimpleRotationDef;

TEST(SimpleRotation, TurnsOnlyTheChosenAxisAndNotAtAllWithoutSpeed) {
  test::TestWorld world(0.02);
  auto* spinning = world->CreateGameObject("Spin")->AddComponent<SimpleRotation>();
  spinning->GetTransform()->SetLocalEulerAngles({0, 10, 0});
  spinning->Wire(SimpleRotationDef{.y = true, .speedX = 500, .speedY = 90});
  auto* still = world->CreateGameObject("Still")->AddComponent<SimpleRotation>();
  still->Wire(SimpleRotationDef{.x = true, .y = true, .z = true});
  world.driver->RunFrames(50);  // 1 s of frames; Start runs in the first
  world.driver->RunFrames(50);
  EXPECT_TRUE(spinning->IsRotating());
  EXPECT_FALSE(still->IsRotating());
  // 100 frames of 0.02 s: 2 s at 90 degrees per second.
  EXPECT_NEAR(spinning->GetTransform()->LocalEulerAngles().y, 190.0f, 1e-2f);
  EXPECT_NEAR(spinning->GetTransform()->LocalEulerAngles().x, 0.0f, 1e-3f);
  EXPECT_EQ(still->GetTransform()->LocalRotation(), engine::QuaternionIdentity());
}

TEST(SimpleMouseInput, ReportsPressMovesAndReleaseAndIgnoresAReleasedHold) {
  test::TestWorld world;
  SimpleMouseInput input;
  std::vector<std::string> calls;
  const auto record = [&calls](const char* what) {
    return [&calls, what](engine::Vector3 p) {
      calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)));
    };
  };
  input.Init(record("down"), record("move"), record("up"));
  auto frame = [&] {
    world.driver->RunFrame();
    input.Update();
  };
  world.driver->Input().Press({10, 5});
  world.driver->Input().Move({20, 5});
  world.driver->Input().Wait(1);
  world.driver->Input().Release();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 10", "move 20", "move 20", "up 20"}));
  EXPECT_FALSE(input.IsPressed());
  EXPECT_EQ(input.LastMousePosition().x, 20.0f);

  // Released by code while held: nothing more until the next press.
  calls.clear();
  world.driver->Input().Press({30, 5});
  frame();
  input.ReleaseMouse();
  world.driver->Input().Move({40, 5});
  world.driver->Input().Release();
  frame();
  frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"down 30"}));
  // Missing callbacks are skipped.
  input.Init(nullptr, nullptr, nullptr);
  world.driver->Input().Tap({1, 1});
  frame();
  frame();
}

}  // namespace
