// Loader: the logo, its fade and the gauge frame by frame, the scene load once App is
// initialised, the five-times finish over the new scene, and the one call of OnLoadComplete.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app_test_access.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

using Corvantis::Core::App;
using Corvantis::Core::Loader;
using Corvantis::Core::Sdks;

// A loading scene with a canvas (logo, bar, gauge) and an event system; scene 1 holds one
// object. 1/8 s frames keep every sum exact.
class LoaderTest : public test::BootstrapTest {
 public:
  void SetUp() override {
    test::BootstrapTest::SetUp();
    test::WriteBuildSetting(assets.Path(), {{"_dev", true}, {"_record_calls", false}});
    world.emplace(0.125, assets.Path());
    Sdks::SetSocial(std::make_shared<test::FakeSocial>());
    Sdks::SetBackend(std::make_shared<test::FakeBackend>());
    Sdks::SetCrash(std::make_shared<test::FakeCrash>());
    engine::World& w = **world;
    w.GetScenes().RegisterScene(1, "Next", [](engine::World& built) {
      built.CreateGameObject("NextSceneRoot");
    });
    engine::GameObject* root = w.CreateGameObject("Loading");
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::RectTransform>();
    engine::GameObject* logoObject = w.CreateGameObject("Logo", root->GetTransform());
    logo = logoObject->AddComponent<engine::Image>();
    logo->SetEnabled(false);
    bar = w.CreateGameObject("Bar", root->GetTransform());
    bar->AddComponent<engine::RectTransform>();
    bar->SetActive(false);
    gauge = w.CreateGameObject("Gauge", bar->GetTransform())->AddComponent<engine::RectTransform>();
    gauge->SetSizeDelta(Loader::GAUGE_START_SIZE);
    eventSystem = w.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    loader = root->AddComponent<Loader>();
    loader->SetLogo(logo.Get());
    loader->SetBar(bar.Get());
    loader->SetLoadingGauge(gauge.Get());
    Loader::OnLoadComplete()->Add(engine::Delegate<void()>::FromCallable([this] { ++completions; }));
  }

  struct Frame {
    int frame;
    bool logoEnabled;
    float logoAlpha;
    bool barActive;
    float gaugeWidth;
    int scene;
    bool done;
  };
  Frame Sample(int frame) {
    const engine::Image* image = logo.Get();
    const engine::RectTransform* rect = gauge.Get();
    return {frame,
            image != nullptr && image->Enabled(),
            image != nullptr ? image->Color().a : -1.0f,
            bar.Get() != nullptr && bar->ActiveSelf(),
            rect != nullptr ? rect->SizeDelta().x : -1.0f,
            (*world)->GetScenes().ActiveSceneIndex(),
            Loader::IsDone()};
  }

  test::TempDir assets;
  std::optional<test::TestWorld> world;
  engine::Ref<engine::Image> logo;
  engine::Ref<engine::GameObject> bar;
  engine::Ref<engine::RectTransform> gauge;
  engine::Ref<engine::EventSystem> eventSystem;
  engine::Ref<Loader> loader;
  int completions = 0;
};

void ExpectFrames(const std::vector<LoaderTest::Frame>& seen,
                  const std::vector<LoaderTest::Frame>& expected) {
  for (const LoaderTest::Frame& e : expected) {
    SCOPED_TRACE(testing::Message() << "frame " << e.frame);
    ASSERT_LT(static_cast<std::size_t>(e.frame - 1), seen.size());
    const LoaderTest::Frame& s = seen[static_cast<std::size_t>(e.frame - 1)];
    EXPECT_EQ(s.logoEnabled, e.logoEnabled);
    if (e.logoAlpha >= 0.0f) {
      EXPECT_FLOAT_EQ(s.logoAlpha, e.logoAlpha);
    }
    EXPECT_EQ(s.barActive, e.barActive);
    if (e.gaugeWidth >= 0.0f) {
      EXPECT_FLOAT_EQ(s.gaugeWidth, e.gaugeWidth);
    }
    EXPECT_EQ(s.scene, e.scene);
    EXPECT_EQ(s.done, e.done);
  }
}

// App is ready long before the fade ends: the next scene loads in the frame the fade ends and
// the gauge runs from its start to full in one second, five times its waiting speed.
TEST_F(LoaderTest, AReadyAppLoadsTheSceneAsTheFadeEndsAndTheGaugeFinishesInASecond) {
  (*world)->CreateGameObject("App")->AddComponent<App>();
  std::vector<Frame> seen;
  for (int frame = 1; frame <= 30; ++frame) {
    world->driver->RunFrame();
    seen.push_back(Sample(frame));
  }
  ExpectFrames(seen, {
      {1, true, 1.0f, false, 15.0f, -1, false},
      {8, true, 1.0f, false, 15.0f, -1, false},
      {9, true, 0.875f, false, 15.0f, -1, false},
      {12, true, 0.5f, false, 15.0f, -1, false},
      {16, true, 0.0f, false, 15.0f, -1, false},
      {17, true, 0.0f, false, 15.0f, -1, false},
      // The fade is over; App is initialised, so the load happens at the end of this frame.
      {18, false, -1.0f, true, 52.5f, 1, false},
      {19, false, -1.0f, true, 90.0f, 1, false},
      {24, false, -1.0f, true, 277.5f, 1, false},
      {25, false, -1.0f, true, 315.0f, 1, false},
      {26, false, -1.0f, true, 315.0f, 1, false},
  });
  // Frame 27 ends the loading routine: the listeners run, the loader object goes.
  EXPECT_FALSE(seen[25].done);
  EXPECT_TRUE(seen[26].done);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(Loader::IsDone());
  EXPECT_EQ(Loader::OnLoadComplete(), nullptr);
  EXPECT_EQ(loader.Get(), nullptr);
  EXPECT_EQ(eventSystem.Get(), nullptr);
  EXPECT_NE((*world)->Find("NextSceneRoot"), nullptr);
  EXPECT_TRUE(App::IsInitialized()) << "App persists through the load";
}

// Without App the gauge grows at a fifth of its span per second and stops at full; the next
// scene never loads. An App arriving later lets the load go on.
TEST_F(LoaderTest, TheGaugeWaitsForAppAndFinishesFiveTimesFaster) {
  std::vector<Frame> seen;
  for (int frame = 1; frame <= 60; ++frame) {
    world->driver->RunFrame();
    seen.push_back(Sample(frame));
  }
  ExpectFrames(seen, {
      {17, true, 0.0f, false, 15.0f, -1, false},
      {18, false, -1.0f, true, 22.5f, -1, false},
      {19, false, -1.0f, true, 30.0f, -1, false},
      {26, false, -1.0f, true, 82.5f, -1, false},
      {57, false, -1.0f, true, 315.0f, -1, false},
      {60, false, -1.0f, true, 315.0f, -1, false},
  });
  EXPECT_EQ(completions, 0);

  // The timer ran out while waiting: after the load the gauge is full at once.
  (*world)->CreateGameObject("App")->AddComponent<App>();
  int loadFrame = 0;
  for (int frame = 61; frame <= 80 && !Loader::IsDone(); ++frame) {
    world->driver->RunFrame();
    if (loadFrame == 0 && (*world)->GetScenes().ActiveSceneIndex() == 1) loadFrame = frame;
  }
  // App starts in frame 61 and is initialised in frame 69, after the loader's routine has
  // looked in that frame: the loader sees it in the next one.
  EXPECT_EQ(loadFrame, 70);
  EXPECT_TRUE(Loader::IsDone());
  EXPECT_EQ(completions, 1);
}

// The gauge's finish while the next scene is there: each frame adds five frames' worth.
TEST_F(LoaderTest, AfterALateAppTheGaugeRunsFiveTimesFasterFromWhereItWas) {
  std::vector<Frame> seen;
  for (int frame = 1; frame <= 20; ++frame) {
    world->driver->RunFrame();
    seen.push_back(Sample(frame));
  }
  (*world)->CreateGameObject("App")->AddComponent<App>();
  for (int frame = 21; frame <= 40; ++frame) {
    world->driver->RunFrame();
    seen.push_back(Sample(frame));
  }
  // Waiting from frame 18: 7.5 per frame. App (created before frame 21) is initialised in
  // frame 29, after the loader looked; the loader loads in frame 30 and from there adds 37.5
  // per frame.
  ExpectFrames(seen, {
      {20, false, -1.0f, true, 37.5f, -1, false},
      {29, false, -1.0f, true, 105.0f, -1, false},
      {30, false, -1.0f, true, 142.5f, 1, false},
      {31, false, -1.0f, true, 180.0f, 1, false},
      {34, false, -1.0f, true, 292.5f, 1, false},
      {35, false, -1.0f, true, 315.0f, 1, false},
  });
  EXPECT_EQ(completions, 1);
}

}  // namespace
