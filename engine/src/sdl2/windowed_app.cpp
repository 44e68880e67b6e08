// The windowed runner: setup and teardown order, the two frame loops, screenshots and the
// shared command-line options.
#include "engine/sdl2/windowed_app.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/atomic_file.h"
#include "engine/gles3/gles_device.h"
#include "engine/log.h"
#include "engine/realtime_driver.h"
#include "engine/render/render_system.h"
#include "sdl_library.h"

namespace engine {
namespace {

// Runs a World in a window until it is closed, stopped or out of frames, and turns the outcome
// into an exit code. Execute opens the window, device and input, then repeats three steps:
// PumpEvents, a world frame and FinishFrame. RealtimeDriver runs them in real time; a plain loop
// does so for fixed or supplied steps. PumpEvents decides whether another frame starts, and
// FinishFrame counts it, takes the screenshot and presents the picture. The option functions fill
// the settings that steer this.
constexpr int MAX_FRAMES = 1'000'000'000;
constexpr float MIN_FIXED_STEP = 0.0001f;
constexpr float MAX_FIXED_STEP = 1.0f;
// While minimised, each pump waits this long for an event, so a hidden game does not spin.
constexpr int MINIMISED_WAIT_MS = 100;
// Without a target frame rate, a frame that is not shown waits this long for an event (a
// display's refresh), so an unchanged picture does not spin the loop.
constexpr int UNSHOWN_FRAME_WAIT_MS = 16;

}  // namespace

std::vector<CommandLine::Option> WindowedAppOptions() {
  return {
      {"screenshot", true, "FILE", "write a PNG of the last frame run to FILE, then exit"},
      {"frames", true, "N", "run N frames, then exit (with --screenshot: the frame captured, "
                            "default 1)"},
      {"width", true, "W", "window width in window coordinates (default 540)"},
      {"height", true, "H", "window height in window coordinates (default 960)"},
      {"fixed-dt", true, "SECONDS",
       "advance each frame by SECONDS and run frames as fast as possible (deterministic)"},
  };
}

bool ReadWindowedAppOptions(CommandLine& commandLine, WindowedAppSettings& settings) {
  int frames = 0;
  // Both start from the current settings because they are written back below without asking
  // whether the option was given.
  int width = settings.window.width;
  int height = settings.window.height;
  float fixedStep = 0.0f;
  std::filesystem::path screenshot;
  if (!commandLine.GetInt("frames", frames, 1, MAX_FRAMES) ||
      !commandLine.GetInt("width", width, 1, Window::MAX_SIDE) ||
      !commandLine.GetInt("height", height, 1, Window::MAX_SIDE) ||
      !commandLine.GetFloat("fixed-dt", fixedStep, MIN_FIXED_STEP, MAX_FIXED_STEP) ||
      !commandLine.GetPath("screenshot", screenshot)) {
    return false;
  }
  // Everything was valid: only now change the settings.
  settings.window.width = width;
  settings.window.height = height;
  if (commandLine.Has("fixed-dt")) settings.fixedStep = static_cast<double>(fixedStep);
  if (commandLine.Has("frames")) settings.frames = static_cast<std::uint64_t>(frames);
  if (commandLine.Has("screenshot")) {
    settings.screenshotPath = screenshot;
    // With --frames 30 the capture is frame 30; without --frames it is frame 1.
    settings.screenshotFrame = commandLine.Has("frames") ? static_cast<std::uint64_t>(frames) : 1;
  }
  return true;
}

int WindowedApp::Run(World& world, const WindowedAppSettings& settings) {
  // A local object, so its destructor detaches and releases everything before Run returns, also
  // when opening or starting failed.
  WindowedApp app(world, settings);
  return app.Execute();
}

WindowedApp::WindowedApp(World& world, const WindowedAppSettings& settings)
    : _world(&world), _settings(&settings) {}

WindowedApp::~WindowedApp() {
  // Nothing may draw through the device or read the input once they are gone, and the device
  // releases its GL objects while the window's context still exists.
  if (_input != nullptr) _world->SetInputSource(nullptr);
  // The render system is left alone if it holds a device other than this app's.
  if (RenderSystem* renderSystem = _world->FindSubsystem<RenderSystem>();
      renderSystem != nullptr && renderSystem->Device() == _device.get()) {
    renderSystem->SetDevice(nullptr);
    renderSystem->SetSkipUnchangedFrames(false);
  }
  _capture.reset();
  _device.reset();
  _input.reset();
  _window.reset();
}

GraphicsDevice& WindowedApp::Device() { return *_device; }

// When a step fails, what was already created stays in the members, and the destructor releases
// it.
bool WindowedApp::Open() {
  WindowSettings windowSettings = _settings->window;
  if (windowSettings.title.empty()) windowSettings.title = _world->GetApplication().productName;
  std::string error;
  _window = Window::Create(windowSettings, &error);
  if (_window == nullptr) {
    Debug::LogError("[WindowedApp] cannot open the window: " + error);
    return false;
  }
  // Comes after the window because the GL device needs the context that the window brings.
  _device = GlesDevice::Create(&error);
  if (_device == nullptr) {
    Debug::LogError("[WindowedApp] cannot create the GLES3 device: " + error);
    return false;
  }
  RenderSystem& renderSystem = RenderSystem::Of(*_world);
  renderSystem.SetDevice(_device.get());
  renderSystem.SetSkipUnchangedFrames(_settings->skipUnchangedFrames);
  _input = std::make_unique<SdlInput>(*_world, *_window);
  _world->SetInputSource(_input.get());
  return true;
}

int WindowedApp::Execute() {
  if (!Open()) return 1;
  const WindowedAppSettings& settings = *_settings;
  // Real time applies when neither kind of step is given; a fixed step of zero or less counts as
  // not given.
  const bool realTime = !(settings.fixedStep > 0.0) && !settings.frameSteps;
  _realTime = realTime;
  ApplicationInfo& application = _world->GetApplication();
  // Fills in a rate only where the application has set none, and before onStart, which can
  // therefore still change it.
  if (realTime && application.targetFrameRate <= 0 && settings.defaultFrameRate > 0) {
    application.targetFrameRate = settings.defaultFrameRate;
  }

  if (settings.onStart && !settings.onStart(*this)) {
    Debug::LogError("[WindowedApp] the application failed to start; closing");
    // onStop runs even after onStart has failed, so it must cope with a start that ended part-way.
    if (settings.onStop) settings.onStop(*this);
    return 1;
  }

  const std::uint64_t captureFrame = std::max<std::uint64_t>(settings.screenshotFrame, 1);
  // A screenshot overrides the frame limit: with a capture at frame 30 and a limit of 100, the run
  // ends after 30. Without a screenshot, a limit of 0 means no limit in the loop below.
  const std::uint64_t lastFrame = settings.screenshotPath ? captureFrame : settings.frames;
  bool failed = false;
  if (realTime) {
    RealtimeDriver driver(*_world);
    driver.Run([this] { return PumpEvents(); },
               [this, &failed, &driver] {
                 if (!FinishFrame()) {
                   failed = true;
                   driver.RequestStop();
                 }
               },
               lastFrame);
  } else {
    while (lastFrame == 0 || _frames < lastFrame) {
      if (!PumpEvents()) break;
      // Frame numbers passed to frameSteps start at 1, and frameSteps wins over a fixed step. A
      // fixed step supplies the same value for both arguments of RunFrame.
      const std::pair<double, double> step = settings.frameSteps
                                                 ? settings.frameSteps(_frames + 1)
                                                 : std::pair(settings.fixedStep, settings.fixedStep);
      _world->RunFrame(step.first, step.second);
      if (!FinishFrame()) {
        failed = true;
        break;
      }
    }
  }

  if (settings.onStop) settings.onStop(*this);
  if (failed) return 1;
  // Catches a run that ended early, say at frame 10 of 30, which would otherwise return 0 without
  // having written a file.
  if (settings.screenshotPath && !_captured) {
    Debug::LogErrorFormat("[WindowedApp] the window closed after {} frames, before frame {} "
                          "could be captured to {}",
                          _frames, captureFrame, settings.screenshotPath->string());
    return 1;
  }
  return 0;
}

bool WindowedApp::PumpEvents() {
  // A stop request takes effect here, before the next frame starts; the frame in progress still
  // finishes.
  if (_stopRequested) return false;
  // The frame to capture is drawn whatever changed: a passed-over frame leaves nothing to read.
  if (_settings->screenshotPath && !_captured &&
      _frames + 1 == std::max<std::uint64_t>(_settings->screenshotFrame, 1)) {
    RenderSystem::Of(*_world).RequestRedraw();
  }
  // Runs with given steps skip this wait and keep full speed while minimised. Passing no event
  // structure leaves the event that ends the wait in the queue for Pump.
  if (_input->Minimised() && !(_settings->fixedStep > 0.0) && !_settings->frameSteps) {
    Sdl().WaitEventTimeout(nullptr, MINIMISED_WAIT_MS);
  }
  return _input->Pump();
}

bool WindowedApp::FinishFrame() {
  // Counted first, so onFrame and the capture test see the number of the frame just run, matching
  // the _frames + 1 in PumpEvents.
  ++_frames;
  if (_settings->onFrame) _settings->onFrame(*this);
  bool ok = true;
  if (_settings->screenshotPath && !_captured &&
      _frames == std::max<std::uint64_t>(_settings->screenshotFrame, 1)) {
    // Set even if writing then fails: the capture is tried once, and Execute reports that failure
    // instead of a window closed too early.
    _captured = true;
    ok = WriteScreenshot();
  }
  // Pixels are read before the swap: afterwards the back buffer's contents are undefined.
  // A frame passed over as unchanged drew nothing: the window keeps showing the last one.
  const RenderSystem* renderSystem = _world->FindSubsystem<RenderSystem>();
  if (renderSystem == nullptr || renderSystem->LastFrameDrawn() ||
      !renderSystem->SkipsUnchangedFrames()) {
    _window->SwapBuffers();
    ++_presented;
  } else if (_realTime && _world->GetApplication().targetFrameRate <= 0) {
    // Only for real-time runs with no target rate, where a skipped swap leaves nothing else here
    // to slow the loop. An event ends the wait early and stays queued for the next PumpEvents.
    Sdl().WaitEventTimeout(nullptr, UNSHOWN_FRAME_WAIT_MS);
  }
  return ok;
}

bool WindowedApp::WriteScreenshot() {
  const std::filesystem::path& path = *_settings->screenshotPath;
  // Pixels, not window coordinates: a 540 x 960 window may have a 1080 x 1920 drawable, and the
  // smaller size would cut the picture.
  const Vector2Int size = _window->DrawableSize();
  if (_capture == nullptr) _capture = std::make_unique<Texture2D>(1, 1);
  if (!_device->ReadPixels(0, 0, size.x, size.y, *_capture)) {
    Debug::LogErrorFormat("[WindowedApp] cannot read frame {} ({} x {}) for the screenshot {}",
                          _frames, size.x, size.y, path.string());
    return false;
  }
  // The back buffer's alpha is whatever the frame left there; a screenshot is opaque.
  for (Color32& pixel : _capture->MutablePixels32()) pixel.a = 255;
  const std::vector<std::uint8_t> png = _capture->EncodeToPNG();
  if (png.empty()) {
    Debug::LogErrorFormat("[WindowedApp] cannot encode the screenshot {} as PNG", path.string());
    return false;
  }
  std::string error;
  // Only a view of png's bytes, so png must live until the write is done.
  const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  if (!WriteFileAtomically(path, bytes, &error)) {
    Debug::LogErrorFormat("[WindowedApp] cannot write the screenshot {}: {}", path.string(), error);
    return false;
  }
  Debug::LogFormat("[WindowedApp] wrote frame {} ({} x {}) to {}", _frames, size.x, size.y,
                   path.string());
  return true;
}

}  // namespace engine
