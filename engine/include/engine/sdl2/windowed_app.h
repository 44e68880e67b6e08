// The runner of every windowed executable: opens the window and the GLES3 device, hands the
// device to the world's RenderSystem, pumps events, runs frames in real time or at a fixed
// step, takes a screenshot of a chosen frame and shuts everything down in the right order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/command_line.h"
#include "engine/render/graphics_device.h"
#include "engine/render/texture.h"
#include "engine/sdl2/sdl_input.h"
#include "engine/sdl2/window.h"
#include "engine/world.h"

namespace engine {

class GlesDevice;
class WindowedApp;

struct WindowedAppSettings {
  /// The window to open; an empty title becomes the world's product name.
  WindowSettings window;
  /// Where to write a PNG of frame `screenshotFrame` (drawable size, opaque); the run ends
  /// right after that frame, with exit code 0 once the file is written.
  std::optional<std::filesystem::path> screenshotPath;
  /// With a screenshot path: the frame to capture, counted from 1 (0 counts as 1).
  std::uint64_t screenshotFrame = 1;
  /// Without a screenshot path: frames to run before exiting with 0; 0 runs until the window
  /// closes or a hook calls RequestStop.
  std::uint64_t frames = 0;
  /// Above 0: every frame advances the clock by this many seconds and frames run as fast as
  /// possible (deterministic output). 0: real time, paced to the target frame rate.
  double fixedStep = 0.0;
  /// When set, frame n (counted from 1) advances the clocks by the steps it returns (unscaled,
  /// then real) and frames run as fast as possible: a recorded run played again. Overrides
  /// fixedStep.
  std::function<std::pair<double, double>(std::uint64_t frame)> frameSteps;
  /// Frames in which nothing that can show changed are neither drawn nor shown (the window
  /// keeps the last picture); they still run, at the same steps. A screenshot's frame and a
  /// frame after any window event are always drawn. Off: every frame is drawn and shown.
  bool skipUnchangedFrames = true;
  /// Used in real time when the application's target frame rate is the platform default
  /// (-1): it is set to this before the first frame.
  int defaultFrameRate = 60;

  /// After the window, device and input exist and before the first frame: build the scene.
  /// Returning false ends the run with exit code 1 (log why).
  std::function<bool(WindowedApp&)> onStart;
  /// After each frame's drawing, before it is captured and shown.
  std::function<void(WindowedApp&)> onFrame;
  /// After the last frame (also after a failed onStart), while the device and its GL context
  /// still exist: release anything of the application's own that uses them. The device frees
  /// the GPU copies of assets itself.
  std::function<void(WindowedApp&)> onStop;
};

/// The options every windowed executable accepts, to append to its own before building its
/// CommandLine: --screenshot FILE, --frames N, --width W, --height H, --fixed-dt SECONDS.
[[nodiscard]] std::vector<CommandLine::Option> WindowedAppOptions();

/// Reads those options from a parsed command line into `settings`, leaving fields of absent
/// options as they are. --screenshot without --frames captures frame 1; with it, frame N. False,
/// with the message in commandLine.Error(), for a malformed or out-of-range value (the
/// executable then exits with 2).
bool ReadWindowedAppOptions(CommandLine& commandLine, WindowedAppSettings& settings);

class WindowedApp {
 public:
  /// Runs `world` in a window until it closes, `settings.frames` have run, or a hook calls
  /// RequestStop. Exit code: 0 on success; 1 (with a logged error) when the window, context or
  /// device cannot be created, onStart fails, or the screenshot cannot be taken or written
  /// (also when the window closes before the frame to capture). While running, the world's
  /// screen follows the drawable and its input source is the window's (replacing any other);
  /// on return the world keeps its objects, and its input source and render device are cleared.
  [[nodiscard]] static int Run(World& world, const WindowedAppSettings& settings);

  ~WindowedApp();
  WindowedApp(const WindowedApp&) = delete;
  WindowedApp& operator=(const WindowedApp&) = delete;

  [[nodiscard]] World& GetWorld() { return *_world; }
  [[nodiscard]] Window& GetWindow() { return *_window; }
  [[nodiscard]] GraphicsDevice& Device();
  [[nodiscard]] SdlInput& Input() { return *_input; }
  /// Frames finished so far.
  [[nodiscard]] std::uint64_t FrameCount() const { return _frames; }
  /// Frames drawn and shown so far (the others were unchanged, see skipUnchangedFrames).
  [[nodiscard]] std::uint64_t PresentedFrameCount() const { return _presented; }
  /// Ends the run after the current frame, with exit code 0.
  void RequestStop() { _stopRequested = true; }

 private:
  WindowedApp(World& world, const WindowedAppSettings& settings);

  int Execute();
  bool Open();
  bool PumpEvents();
  // Finishes a frame: hook, screenshot, swap. False when the run must end with a failure.
  bool FinishFrame();
  bool WriteScreenshot();

  World* _world;
  const WindowedAppSettings* _settings;
  std::unique_ptr<Window> _window;
  std::unique_ptr<GlesDevice> _device;
  std::unique_ptr<SdlInput> _input;
  std::unique_ptr<Texture2D> _capture;
  std::uint64_t _frames = 0;
  std::uint64_t _presented = 0;
  bool _realTime = false;
  bool _stopRequested = false;
  bool _captured = false;
};

}  // namespace engine
