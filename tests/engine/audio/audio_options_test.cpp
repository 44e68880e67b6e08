// The --audio-capture option: a capture file on the command line means an offline render.
#include <gtest/gtest.h>

#include "engine/audio/audio_options.h"

namespace {

// Registers a second option that takes a value, so the tests can show the capture option being
// parsed among others.
engine::CommandLine MakeCommandLine() {
  return engine::CommandLine("tessellon", {engine::AudioCaptureOption(),
                                           {"frames", true, "N", "frames to run"}});
}

TEST(AudioOptions, CaptureFileMeansLoopbackOutput) {
  engine::CommandLine commandLine = MakeCommandLine();
  const char* argv[] = {"tessellon", "--frames", "10", "--audio-capture", "run/mix.wav"};
  // The count includes the program name, so it must match the length of argv.
  ASSERT_TRUE(commandLine.Parse(5, argv));
  engine::AudioSettings defaults;
  defaults.sampleRate = 48000;
  // The result starts from the defaults passed in; the capture option fills in the file and
  // switches the output to Loopback.
  const auto settings = engine::AudioSettingsFromCommandLine(commandLine, defaults);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->captureFile, std::filesystem::path("run/mix.wav"));
  EXPECT_EQ(settings->output, engine::AudioSettings::Output::Loopback);
  EXPECT_EQ(settings->sampleRate, 48000) << "the other defaults are kept";
  EXPECT_NE(commandLine.Usage().find("--audio-capture <FILE>"), std::string::npos);
}

TEST(AudioOptions, WithoutTheOptionTheDefaultsStand) {
  engine::CommandLine commandLine = MakeCommandLine();
  const char* argv[] = {"tessellon", "--frames", "10"};
  ASSERT_TRUE(commandLine.Parse(3, argv));
  // With no defaults given and no capture option, the output is the real device.
  const auto settings = engine::AudioSettingsFromCommandLine(commandLine);
  ASSERT_TRUE(settings.has_value());
  EXPECT_TRUE(settings->captureFile.empty());
  EXPECT_EQ(settings->output, engine::AudioSettings::Output::Device);
}

TEST(AudioOptions, EmptyCaptureFileIsAnError) {
  engine::CommandLine commandLine = MakeCommandLine();
  const char* argv[] = {"tessellon", "--audio-capture="};
  // Parsing accepts an empty value after the equals sign. The refusal comes from
  // AudioSettingsFromCommandLine, which returns no settings and leaves its message in the command
  // line's Error().
  ASSERT_TRUE(commandLine.Parse(2, argv));
  EXPECT_FALSE(engine::AudioSettingsFromCommandLine(commandLine).has_value());
  EXPECT_NE(commandLine.Error().find("audio-capture"), std::string::npos);
}

}  // namespace
