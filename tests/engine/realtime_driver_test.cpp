// The real-time loop runs the world's frames between the platform's pump and present.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/realtime_driver.h"

namespace {

TEST(RealtimeDriver, PumpsRunsAndPresentsEachFrameUntilTold) {
  test::TestWorld w;
  w->GetApplication().targetFrameRate = 1000;
  engine::RealtimeDriver driver(*w);
  int pumps = 0, presents = 0;
  const std::uint64_t frames = driver.Run([&pumps] { return ++pumps <= 3; },
                                          [&presents] { ++presents; });
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(pumps, 4);  // the fourth pump said stop before a frame began
  EXPECT_EQ(presents, 3);
  EXPECT_EQ(w->GetClock().FrameCount(), 3u);
  EXPECT_GT(w->GetClock().RealtimeSinceStartup(), 0.0);

  struct Stopper : engine::Behaviour {
    engine::RealtimeDriver* driver = nullptr;
    void Update() override { driver->RequestStop(); }
  };
  engine::GameObject* stopper = w->CreateGameObject("stopper");
  stopper->AddComponent<Stopper>()->driver = &driver;
  EXPECT_EQ(driver.Run({}, {}, 100), 1u) << "a stop request ends the loop after that frame";
  w->DestroyImmediate(stopper);
  EXPECT_EQ(driver.Run({}, {}, 2), 2u) << "the frame limit";
}

}  // namespace
