// Audio clips: loading by resource path, samples loaded on demand and freed on unload, Ogg
// Vorbis decoding, and clips made in memory.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_file.h"
#include "vorbis_tone_data.h"

namespace {

using engine::AudioClip;
using engine::AudioDataLoadState;

// The length is passed explicitly because Vorbis data holds zero bytes, and a plain C string
// constructor would stop at the first one. sizeof gives the whole byte count only while
// VORBIS_TONE is an array and not a pointer.
std::string VorbisBytes() {
  return std::string(reinterpret_cast<const char*>(test::VORBIS_TONE), sizeof test::VORBIS_TONE);
}

TEST(AudioClip, LoadsByResourcePathOnceTheAudioSystemExists) {
  test::TempDir assets;
  std::filesystem::create_directories(assets / "sound");
  // 0.1 s at 22050 Hz gives the 2205 samples expected of the loaded clip below.
  const std::vector<float> tone = test::Sine(440.0f, 0.5f, 0.1f, 22050);
  ASSERT_TRUE(engine::WriteWav(assets / "sound" / "player_slash1.wav",
                               std::span<const float>(tone), 22050, 1));
  test::WriteFileText(assets / "sound" / "bubble_hit.ogg", VorbisBytes());
  // This file exists but cannot be read as a WAV, while Hit_Normal is never written at all. The
  // two failures are told apart at the end of the test: a missing file logs nothing, a broken one
  // logs an error.
  test::WriteFileText(assets / "sound" / "Hit_Final.wav", "RIFF but broken");

  test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
  // Called only for its effect, so the result is dropped. It has to come before the first Load of
  // an AudioClip.
  engine::AudioSystem::Of(*world);
  auto& resources = world->GetResources();

  // Resource paths carry no extension: the same form of path finds a .wav here and an .ogg below.
  // The clip's name is the last part of the path.
  const auto slash = resources.Load<AudioClip>("sound/player_slash1");
  ASSERT_NE(slash, nullptr);
  EXPECT_EQ(slash->Name(), "player_slash1");
  EXPECT_EQ(slash->SampleCount(), 2205);
  EXPECT_EQ(resources.Load<AudioClip>("sound/player_slash1"), slash) << "cached and shared";
  const auto bubble = resources.Load<AudioClip>("sound/bubble_hit");
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->Channels(), 2);

  test::LogCapture log;
  EXPECT_EQ(resources.Load<AudioClip>("sound/Hit_Normal"), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0) << "a missing asset is the caller's to report";
  EXPECT_EQ(resources.Load<AudioClip>("sound/Hit_Final"), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Hit_Final.wav"), 1);
}

TEST(AudioClip, LoadsSamplesOnDemandAndFreesThemOnUnload) {
  test::TempDir dir;
  const auto file = dir / "tone.wav";
  const std::vector<float> tone = test::Sine(440.0f, 0.5f, 0.05f, 44100);
  ASSERT_TRUE(engine::WriteWav(file, std::span<const float>(tone), 44100, 1));
  // Opening the file yields a clip with no samples yet; they arrive with LoadAudioData or the
  // first GetData.
  const auto clip = AudioClip::LoadFromFile(file);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->FilePath(), file);
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
  EXPECT_EQ(clip->Data(), nullptr);

  ASSERT_TRUE(clip->LoadAudioData());
  ASSERT_NE(clip->Data(), nullptr);
  // Copied by value, since Data() returns null after the unload below. An equal generation later
  // means the same decoded samples, a different one means they were decoded anew.
  const std::uint64_t firstGeneration = clip->Data()->generation;
  EXPECT_EQ(clip->Data()->pcm16.size(), tone.size());
  EXPECT_TRUE(clip->LoadAudioData()) << "already loaded";
  EXPECT_EQ(clip->Data()->generation, firstGeneration) << "not decoded twice";

  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
  EXPECT_EQ(clip->Data(), nullptr);
  ASSERT_TRUE(clip->LoadAudioData()) << "read again from the file it keeps";
  EXPECT_NE(clip->Data()->generation, firstGeneration);

  // Once the file is gone or replaced by something else, reloading fails cleanly and can retry.
  clip->UnloadAudioData();
  test::LogCapture log;
  // The clip has to be unloaded by now. While its samples are loaded, LoadAudioData returns true
  // at once, and the missing file would go unnoticed.
  std::filesystem::remove(file);
  EXPECT_FALSE(clip->LoadAudioData());
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Failed);
  EXPECT_EQ(log.Count(engine::LogType::Error, file.string()), 1);
  std::vector<float> out(8);
  EXPECT_EQ(clip->GetData(out), 0u);
  // Rate and duration match the first file and only the channel count differs, so that alone must
  // be enough for the clip to refuse the file.
  const std::vector<float> stereo = test::Sine(440.0f, 0.5f, 0.05f, 44100, 2);
  ASSERT_TRUE(engine::WriteWav(file, std::span<const float>(stereo), 44100, 2));
  log.Clear();
  EXPECT_FALSE(clip->LoadAudioData()) << "a different file now";
  EXPECT_EQ(log.Count(engine::LogType::Error, "changed"), 1);
  // With the mono tone back in place the load succeeds, so neither of the failed attempts leaves
  // the clip stuck in the Failed state.
  ASSERT_TRUE(engine::WriteWav(file, std::span<const float>(tone), 44100, 1));
  EXPECT_TRUE(clip->LoadAudioData());
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
}

TEST(AudioClip, DecodesOggVorbis) {
  test::TempDir dir;
  test::WriteFileText(dir / "tone.ogg", VorbisBytes());
  const auto clip = AudioClip::LoadFromFile(dir / "tone.ogg");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "tone");
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), test::VORBIS_TONE_FREQUENCY);
  EXPECT_EQ(clip->SampleCount(), test::VORBIS_TONE_FRAMES);
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);

  // Samples are interleaved, so a stereo clip needs two floats for each frame.
  std::vector<float> samples(static_cast<std::size_t>(test::VORBIS_TONE_FRAMES) * 2);
  // The clip is still unloaded here, so GetData has to decode the file itself. It returns the
  // number of floats written, not frames.
  ASSERT_EQ(clip->GetData(samples), samples.size());
  // Lossy coding keeps pitch and level; the channels keep their order.
  const auto left = test::MeasureTone(test::ChannelOf(samples, 2, 0), test::VORBIS_TONE_FREQUENCY);
  const auto right = test::MeasureTone(test::ChannelOf(samples, 2, 1), test::VORBIS_TONE_FREQUENCY);
  EXPECT_NEAR(left.frequency, test::VORBIS_TONE_LEFT_HZ, 3.0f);
  EXPECT_NEAR(right.frequency, test::VORBIS_TONE_RIGHT_HZ, 3.0f);
  EXPECT_NEAR(left.peak, 0.5f, 0.08f);
  EXPECT_NEAR(right.peak, 0.5f, 0.08f);

  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_TRUE(clip->LoadAudioData());
}

TEST(AudioClip, DamagedOggGivesNoneAndOneError) {
  test::TempDir dir;
  const std::string good = VorbisBytes();
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string garbled = good;
  // Flips every bit of bytes 30, 37, 44 and so on, so each byte touched is sure to differ. The
  // length and the leading "OggS" stay as they were, which lets the file still pass for Ogg at
  // first sight.
  for (std::size_t i = 30; i < garbled.size(); i += 7) garbled[i] = static_cast<char>(~garbled[i]);
  const Case cases[] = {
      {"magic_only", "OggS"},
      {"headers_cut", good.substr(0, 120)},
      {"garbled", garbled},
      {"noise", "OggS" + std::string(4000, '\x5a')},
  };
  test::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the counts below cover one file only.
    log.Clear();
    const auto file = dir / (std::string(c.name) + ".ogg");
    test::WriteFileText(file, c.bytes);
    const auto clip = AudioClip::LoadFromFile(file);
    if (clip == nullptr) {
      EXPECT_EQ(log.Count(engine::LogType::Error, file.string()), 1);
    } else {
      // Damage past the headers may only show when decoding: still one error, never a crash.
      EXPECT_FALSE(clip->LoadAudioData());
      // The count also includes anything LoadFromFile logged, so a clip that opens must not have
      // reported an error already.
      EXPECT_EQ(log.Count(engine::LogType::Error, file.string()), 1);
    }
    // Counts errors of any text. Together with the checks above, it rules out a second error that
    // does not name the file.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  }
}

TEST(AudioClip, CreatedClipsHoldTheirSamples) {
  const std::vector<float> stereo = {0.1f, -0.1f, 0.2f, -0.2f};
  // Four interleaved values in two channels make two frames, which last 2 / 8000 = 0.00025 s.
  const auto clip = AudioClip::Create("beep", stereo, 2, 8000);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->SampleCount(), 2);
  EXPECT_FLOAT_EQ(clip->Length(), 2.0f / 8000.0f);
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
  EXPECT_FALSE(clip->UnloadAudioData()) << "nothing to reload from";
  std::vector<float> out(4);
  // The offset counts frames, not floats: 1 skips the pair 0.1, -0.1 and leaves two values to
  // copy, although there is room for four. The exact comparisons below would fail if the samples
  // were rounded to 16 bits on the way.
  EXPECT_EQ(clip->GetData(out, 1), 2u);
  EXPECT_EQ(out[0], 0.2f);
  EXPECT_EQ(out[1], -0.2f);
  EXPECT_EQ(clip->GetData(out, 2), 0u) << "offset past the end";

  test::LogCapture log;
  // Three values break a different rule in each call: they are no whole number of stereo frames,
  // they fill one frame of three channels, which is not supported, and they are valid mono but
  // with a rate of 0. The last call passes no samples. Each refusal logs one error.
  const std::vector<float> three = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(AudioClip::Create("odd", three, 2, 8000), nullptr);
  EXPECT_EQ(AudioClip::Create("surround", three, 3, 8000), nullptr);
  EXPECT_EQ(AudioClip::Create("still", three, 1, 0), nullptr);
  EXPECT_EQ(AudioClip::Create("empty", {}, 1, 8000), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error), 4);
}

}  // namespace
