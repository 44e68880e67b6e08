// Frame time and the scripted pointer as the world sees them.
#include <gtest/gtest.h>

#include "common/test_world.h"

namespace {

// Checks how a clock turns raw frame seconds into scaled time and fixed steps, and how queued
// pointer and key actions surface frame by frame. The step table drives a bare engine::Clock,
// while the other tests run a TestWorld and read the results through the static engine::Time,
// Input and Screen calls. Order matters in the input test: actions are queued first, and each
// RunFrame then exposes the next state to assert on.
struct StepCase {
  double unscaled;
  float scale;
  float expected;
};

TEST(Clock, ScaledStepIsClampedThenScaled) {
  // The cap of 1/3 s comes before the scale: 0.5 at scale 2 becomes 1/3, then 2/3. Scaling first
  // would give 1.0 and then 1/3. A negative step or scale gives 0.
  const StepCase cases[] = {
      {0.016, 1.0f, 0.016f}, {1.0, 1.0f, 1.0f / 3.0f}, {0.5, 2.0f, 2.0f / 3.0f},
      {0.02, 0.0f, 0.0f},    {0.02, -1.0f, 0.0f},      {-0.5, 1.0f, 0.0f},
  };
  for (const StepCase& c : cases) {
    engine::Clock clock;
    clock.SetTimeScale(c.scale);
    clock.BeginFrame(c.unscaled, c.unscaled);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), c.expected) << c.unscaled << " × " << c.scale;
    // Unscaled time is floored at zero but not capped, so a step of 1.0 stays 1.0.
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), static_cast<float>(std::max(c.unscaled, 0.0)));
  }
}

TEST(Clock, FixedStepsFollowScaledTimeAndReadTheFixedDelta) {
  test::TestWorld w(1.0 / 60.0);
  int steps = 0;
  float seen = 0;
  struct Fixed : engine::Behaviour {
    int* steps;
    float* seen;
    void FixedUpdate() override {
      ++*steps;
      *seen = engine::Time::DeltaTime();
    }
  };
  auto* fixed = w->CreateGameObject("f")->AddComponent<Fixed>();
  fixed->steps = &steps;
  fixed->seen = &seen;
  w.driver->RunFrames(61);  // the first frame only starts it: 60 frames = 1 s = 50 steps
  EXPECT_EQ(steps, 50);
  // Inside FixedUpdate, DeltaTime gives the fixed 0.02 s, not the 1/60 s of the frame.
  EXPECT_FLOAT_EQ(seen, 0.02f);
  EXPECT_EQ(engine::Time::FrameCount(), 61u);
  EXPECT_NEAR(engine::Time::GameTime(), 61.0f / 60.0f, 1e-5f);
  w->GetClock().SetTimeScale(0.0f);
  w.driver->RunFrames(30);
  EXPECT_EQ(steps, 50) << "no fixed steps while time stands still";
  // 61 frames plus the 30 run at scale 0 make 91, since unscaled time keeps counting while scaled
  // time stands still.
  EXPECT_NEAR(engine::Time::UnscaledTime(), 91.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 91.0f / 60.0f, 1e-5f);
}

TEST(Input, ScriptedPointerGivesOneEdgePerFrame) {
  test::TestWorld w;
  engine::ScriptedInput& input = w.driver->Input();
  // Three moves cover 60 units, 20 per frame, between a press at 100 and a release in a frame of
  // its own at 160.
  input.Drag({100, 100}, {160, 100}, 3);
  input.Tap({5, 5});
  struct Frame {
    bool down, up, held;
    float x;
  };
  const Frame expected[] = {
      {true, false, true, 100},  {false, false, true, 120}, {false, false, true, 140},
      {false, false, true, 160}, {false, true, false, 160}, {true, true, false, 5},
      {false, false, false, 5},  // nothing queued: stays put, no edges
  };
  for (const Frame& e : expected) {
    w.driver->RunFrame();
    EXPECT_EQ(engine::Input::PointerDown(), e.down);
    EXPECT_EQ(engine::Input::PointerUp(), e.up);
    EXPECT_EQ(engine::Input::PointerHeld(), e.held);
    EXPECT_FLOAT_EQ(engine::Input::PointerPosition().x, e.x);
  }
  EXPECT_TRUE(input.Idle());
  input.PressKey(engine::KeyCode::LeftArrow);
  w.driver->RunFrame();
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::LeftArrow));
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::LeftArrow));
  // The release edge arrives one frame after the press without another call.
  w.driver->RunFrame();
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::LeftArrow));
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::LeftArrow));

  // A chord: Control stays held while S goes down and up.
  input.HoldKey(engine::KeyCode::Control);
  // Each key edge takes its own frame: Control down, S down, S up, Control up.
  input.PressKey(engine::KeyCode::S);
  input.ReleaseKey(engine::KeyCode::Control);
  w.driver->RunFrame();
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Control));
  w.driver->RunFrame();
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::S));
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Control));
  w.driver->RunFrame();
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::S));
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Control));
  w.driver->RunFrame();
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Control));
  EXPECT_TRUE(input.Idle());
}

TEST(Screen, HeadlessDefaultIsAPortraitPhone) {
  test::TestWorld w;
  EXPECT_EQ(engine::Screen::Width(), 1080);
  EXPECT_EQ(engine::Screen::Height(), 1920);
  EXPECT_FLOAT_EQ(engine::Screen::Dpi(), 320.0f);
  EXPECT_FLOAT_EQ(engine::Screen::SafeArea().height, 1920.0f);
}

}  // namespace
