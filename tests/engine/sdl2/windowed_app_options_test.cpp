// The windowed runner's shared command-line options: what valid ones set, and that bad values
// are refused with a message naming the option while the settings stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/sdl2/windowed_app.h"

namespace {

// Parses `arguments` (after the program name) with the runner's options only.
bool ReadOptions(std::vector<std::string> arguments, engine::WindowedAppSettings& settings,
                 std::string* error) {
  // The command line is built anew on each call, so an option given in one case cannot carry over
  // into the next.
  engine::CommandLine commandLine("app", engine::WindowedAppOptions());
  // argv borrows the characters of `arguments`, which is taken by value and lives until the
  // return. With no arguments the parser still gets the program name, an argc of 1.
  std::vector<const char*> argv{"app"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // A failed parse short-circuits, so the settings are read only from a line that parsed. The
  // error is copied after both steps.
  const bool ok = commandLine.Parse(static_cast<int>(argv.size()), argv.data()) &&
                  engine::ReadWindowedAppOptions(commandLine, settings);
  *error = commandLine.Error();
  return ok;
}

TEST(WindowedAppOptions, ValidValuesFillTheSettings) {
  struct Case {
    std::vector<std::string> arguments;
    std::uint64_t frames;
    bool screenshot;
    std::uint64_t screenshotFrame;
    int width;
    int height;
    double fixedStep;
  };
  // The first row pins the defaults that the later rows depart from. The last one mixes
  // `--width=320` with `--height 480`, so both ways of giving a value are covered.
  const Case cases[] = {
      {{}, 0, false, 1, 540, 960, 0.0},
      {{"--frames", "30"}, 30, false, 1, 540, 960, 0.0},
      // A screenshot alone captures the first frame; with --frames, that frame.
      {{"--screenshot", "shot.png"}, 0, true, 1, 540, 960, 0.0},
      {{"--screenshot", "shot.png", "--frames", "2"}, 2, true, 2, 540, 960, 0.0},
      {{"--width=320", "--height", "480", "--fixed-dt", "0.02"}, 0, false, 1, 320, 480, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    engine::WindowedAppSettings settings;
    std::string error;
    ASSERT_TRUE(ReadOptions(c.arguments, settings, &error)) << error;
    EXPECT_EQ(settings.frames, c.frames);
    EXPECT_EQ(settings.screenshotPath.has_value(), c.screenshot);
    if (c.screenshot) {
      EXPECT_EQ(*settings.screenshotPath, "shot.png");
    }
    EXPECT_EQ(settings.screenshotFrame, c.screenshotFrame);
    EXPECT_EQ(settings.window.width, c.width);
    EXPECT_EQ(settings.window.height, c.height);
    // The tolerance leaves room for a value that went through float: 0.02f is off by about 4e-10,
    // far below 1e-6.
    EXPECT_NEAR(settings.fixedStep, c.fixedStep, 1e-6);
  }
}

TEST(WindowedAppOptions, BadValuesAreRefusedAndChangeNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mentioned;
  };
  // In the `--width 0 --frames 5` row the frame count is valid by itself, yet it must not be
  // applied, since another option on the line is bad.
  const Case cases[] = {
      {{"--frames", "x"}, "--frames"},
      {{"--frames", "0"}, "--frames"},
      {{"--width", "0", "--frames", "5"}, "--width"},
      {{"--height", "99999"}, "--height"},
      {{"--fixed-dt", "-1"}, "--fixed-dt"},
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--screenshot="}, "--screenshot"},
  };
  test::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    engine::WindowedAppSettings settings;
    // 7 is neither the default 0 nor the 5 of the width row, so the check below catches both a
    // reset to defaults and a half-applied line.
    settings.frames = 7;
    std::string error;
    EXPECT_FALSE(ReadOptions(c.arguments, settings, &error));
    EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    EXPECT_EQ(settings.frames, 7u);
    EXPECT_EQ(settings.window.width, 540);
    EXPECT_EQ(settings.window.height, 960);
    EXPECT_FALSE(settings.screenshotPath.has_value());
  }
}

}  // namespace
