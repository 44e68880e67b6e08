// The windowed runner end to end on the offscreen video driver: a drawn scene captured to PNG
// with the right size, colours and orientation; the real-time loop; and the failures that must
// end the run with exit code 1 and a log line rather than a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "engine/clock.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/sdl2/windowed_app.h"

namespace {

constexpr engine::Color32 BACKGROUND{0, 0, 255, 255};
constexpr engine::Vector3 CUBE_POSITION{0.0f, 0.8f, 0.0f};  // above the middle of the view

// A camera at z = -3 looking along +z at a red unlit cube, in front of a blue background.
engine::Camera* BuildScene(engine::World& world) {
  engine::GameObject* cameraObject = world.CreateGameObject("Camera");
  cameraObject->GetTransform()->SetPosition({0.0f, 0.0f, -3.0f});
  engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetBackgroundColor(engine::ToColor(BACKGROUND));
  camera->SetIsMain(true);

  engine::GameObject* cube = engine::Primitives::CreateObject(world, engine::PrimitiveType::Cube);
  cube->GetTransform()->SetPosition(CUBE_POSITION);
  cube->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(
      std::make_shared<engine::Material>(engine::Color::RED, engine::ShadingMode::Unlit));
  return camera;
}

class WindowedAppTest : public testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  // Settings as an executable would read them from `arguments`.
  static engine::WindowedAppSettings FromArguments(const std::vector<std::string>& arguments) {
    engine::CommandLine commandLine("app", engine::WindowedAppOptions());
    std::vector<const char*> argv{"app"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    engine::WindowedAppSettings settings;
    EXPECT_TRUE(commandLine.Parse(static_cast<int>(argv.size()), argv.data()) &&
                engine::ReadWindowedAppOptions(commandLine, settings))
        << commandLine.Error();
    return settings;
  }

  test::TestWorld world;
  test::TempDir dir;
};

TEST_F(WindowedAppTest, ScreenshotShowsTheSceneRightWayUpAtTheDrawableSize) {
  const std::filesystem::path shot = dir / "shots" / "frame.png";
  engine::WindowedAppSettings settings = FromArguments(
      {"--width", "64", "--height", "96", "--fixed-dt", "0.02", "--frames", "2", "--screenshot",
       shot.string()});
  engine::Camera* camera = nullptr;
  engine::Vector2Int screenAtStart{};
  std::vector<float> steps;
  settings.onStart = [&](engine::WindowedApp& app) {
    screenAtStart = {app.GetWorld().GetScreen().width, app.GetWorld().GetScreen().height};
    camera = BuildScene(app.GetWorld());
    return true;
  };
  settings.onFrame = [&](engine::WindowedApp&) {
    steps.push_back(engine::Time::UnscaledDeltaTime());
  };

  ASSERT_EQ(engine::WindowedApp::Run(*world, settings), 0);
  EXPECT_EQ(screenAtStart, engine::Vector2Int(64, 96));
  EXPECT_EQ(steps, (std::vector<float>{0.02f, 0.02f}));
  EXPECT_EQ(engine::RenderSystem::Of(*world).Device(), nullptr);

  const std::string bytes = test::ReadFileText(shot);
  engine::Texture2D image(1, 1);
  ASSERT_TRUE(image.LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size())));
  ASSERT_EQ(image.Width(), 64);
  ASSERT_EQ(image.Height(), 96);

  // Where the camera projects the cube is red; the same spot mirrored top to bottom, and the
  // corners, show the background.
  const engine::Vector3 onCube = camera->WorldToScreenPoint(CUBE_POSITION);
  const int x = static_cast<int>(onCube.x);
  const int y = static_cast<int>(onCube.y);
  ASSERT_GT(y, 48);
  EXPECT_EQ(image.GetPixel32(x, y), (engine::Color32{255, 0, 0, 255}));
  EXPECT_EQ(image.GetPixel32(x, 95 - y), BACKGROUND);
  EXPECT_EQ(image.GetPixel32(1, 1), BACKGROUND);
  EXPECT_EQ(image.GetPixel32(62, 94), BACKGROUND);
}

TEST_F(WindowedAppTest, RealTimeRunEndsWhenAskedAndPacesToTheDefaultRate) {
  engine::WindowedAppSettings settings = FromArguments({"--width", "32", "--height", "32"});
  ASSERT_EQ(world->GetApplication().targetFrameRate, -1);
  std::uint64_t frames = 0;
  settings.onFrame = [&](engine::WindowedApp& app) {
    frames = app.FrameCount();
    if (frames == 3) app.RequestStop();
  };
  bool stopped = false;
  settings.onStop = [&](engine::WindowedApp& app) {
    // Still able to draw: the device is set until after this hook.
    stopped = engine::RenderSystem::Of(app.GetWorld()).Device() == &app.Device();
  };

  EXPECT_EQ(engine::WindowedApp::Run(*world, settings), 0);
  EXPECT_EQ(frames, 3u);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(world->GetApplication().targetFrameRate, settings.defaultFrameRate);
}

// Steps given frame by frame (a recorded run played again) reach the clocks exactly, in place
// of the fixed step and without pacing.
TEST_F(WindowedAppTest, FrameStepsDriveTheClocksFrameByFrame) {
  engine::WindowedAppSettings settings =
      FromArguments({"--width", "32", "--height", "32", "--frames", "4", "--fixed-dt", "0.5"});
  const std::vector<std::pair<double, double>> steps = {
      {0.0125, 0.0130}, {0.3, 0.31}, {1.0 / 60.0, 1.0 / 59.0}, {0.02, 0.02}};
  std::vector<std::uint64_t> asked;
  settings.frameSteps = [&](std::uint64_t frame) {
    asked.push_back(frame);
    return steps[frame - 1];
  };
  std::vector<std::pair<double, double>> seen;
  settings.onFrame = [&](engine::WindowedApp& app) {
    const engine::Clock& clock = app.GetWorld().GetClock();
    seen.emplace_back(clock.UnscaledDeltaSeconds(), clock.RealDeltaSeconds());
  };
  ASSERT_EQ(engine::WindowedApp::Run(*world, settings), 0);
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_EQ(seen, steps);
  EXPECT_EQ(world->GetClock().UnscaledTime(), 0.0125 + 0.3 + 1.0 / 60.0 + 0.02);
}

TEST_F(WindowedAppTest, FailuresEndWithExitCode1AndALogLine) {
  struct Case {
    const char* name;
    const char* videoDriver;  // nullptr: the test environment's
    bool startFails;
    bool unwritableShot;
    const char* logged;
  };
  const Case cases[] = {
      {"no video driver", "no-such-driver", false, false, "[WindowedApp] cannot open the window"},
      {"start hook fails", nullptr, true, false, "failed to start"},
      {"unwritable screenshot", nullptr, false, true, "[WindowedApp] cannot write the screenshot"},
  };
  const std::string previousDriver = std::getenv("SDL_VIDEODRIVER");
  // A regular file where the screenshot's folder should be.
  test::WriteFileText(dir / "blocker", "x");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.videoDriver != nullptr) setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
    engine::WindowedAppSettings settings =
        FromArguments({"--width", "16", "--height", "16", "--fixed-dt", "0.02"});
    if (c.unwritableShot) {
      settings.screenshotPath = dir / "blocker" / "shot.png";
    } else {
      settings.frames = 1;
    }
    settings.onStart = [&](engine::WindowedApp&) { return !c.startFails; };
    test::LogCapture log;

    EXPECT_EQ(engine::WindowedApp::Run(*world, settings), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, c.logged), 1);
    EXPECT_EQ(engine::RenderSystem::Of(*world).Device(), nullptr);
    setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
  }
}

}  // namespace
