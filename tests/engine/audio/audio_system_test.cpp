// The audio system: opening and its fallbacks, the per-frame loopback render and its capture
// file, master volume and pause, clips unloaded under a playing source, and several worlds.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio_test_support.h"
#include "common/headless_devices.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/allocation_counter.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/game_object.h"

namespace {

using engine::AudioSettings;
using engine::AudioSystem;
using test::AUDIO_RATE;

// Drives the audio system through whole worlds and checks what comes out of it. A test opens the
// output by Open, by building a LoopbackWorld or just by playing a source, then steps the world
// through its driver and reads the outcome from frame counts, the capture file, the log or a
// measured block of samples. Running a frame advances the world and renders that step's share of
// sound, while Render pulls further samples without stepping the world. The settings built here
// keep the default sample rate, which the frame arithmetic below takes to be AUDIO_RATE.
AudioSettings MonoLoopback() {
  AudioSettings settings;
  settings.output = AudioSettings::Output::Loopback;
  settings.channels = 1;
  return settings;
}

// Each pass compares a running total with the exact elapsed time, once early and once after many
// steps, so a small loss per step has room to add up.
TEST(AudioSystem, RendersExactlyTheFramesOfEachStepCarryingTheFraction) {
  // 1/60 s is 735 frames; 1/70 s is 630; 1/48 s is 918.75, so the fraction must carry over.
  for (const double step : {1.0 / 60.0, 1.0 / 70.0, 1.0 / 48.0}) {
    SCOPED_TRACE(step);
    test::TestWorld world(step);
    AudioSystem& audio = AudioSystem::Of(*world);
    ASSERT_TRUE(audio.Open(MonoLoopback()));
    world.driver->RunFrames(4);
    // The total is floored once, not per step: at 1/48 s, 4 frames give 3675 and 100 give 91875,
    // where dropping the fraction each time would give 3672 and 91800. The 1e-6 keeps a product
    // that lands a hair below a whole number from being floored to one less.
    const auto framesAfter = [step](int frames) {
      return static_cast<std::int64_t>(std::floor(frames * step * AUDIO_RATE + 1e-6));
    };
    EXPECT_EQ(audio.AudioFrames(), framesAfter(4));
    world.driver->RunFrames(96);
    EXPECT_EQ(audio.AudioFrames(), framesAfter(100));
  }
}

TEST(AudioSystem, CaptureFileHoldsTheWholeMixOfTheRun) {
  test::TempDir dir;
  // The test never creates the "out" folder, so writing the capture has to.
  const auto capture = dir / "out" / "mix.wav";
  {
    test::LoopbackWorld audio(1, capture);
    ASSERT_TRUE(audio.Audio().IsLoopback());
    auto* source =
        audio.AddSource("Tone", audio.WavClip("tone", test::Sine(440.0f, 0.5f, 1.0f, AUDIO_RATE)));
    source->Play();
    audio.world.driver->RunFrames(30);

    ASSERT_TRUE(audio.Audio().FlushCapture()) << "written on request while running";
    const auto sofar = engine::AudioClip::LoadFromFile(capture);
    ASSERT_NE(sofar, nullptr);
    // 30 steps of 1/60 s at 735 frames each make 22050 samples, so the flush must include
    // everything rendered up to now.
    EXPECT_EQ(sofar->SampleCount(), 30 * 735);

    source->Stop();
    audio.world.driver->RunFrames(30);
  }  // the world goes, and the capture with it
  const auto clip = engine::AudioClip::LoadFromFile(capture);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->Frequency(), AUDIO_RATE);
  // The later 30 frames are in the file too although nothing was playing: silence is recorded, and
  // the flush halfway neither ended nor restarted the capture.
  EXPECT_EQ(clip->SampleCount(), 60 * 735);
  std::vector<float> mix(static_cast<std::size_t>(clip->SampleCount()));
  ASSERT_EQ(clip->GetData(mix), mix.size());
  // Only the first half is measured, because the source was stopped after frame 30. The clip lasts
  // a full second, so the tone fills this half without reaching its end.
  const std::span<const float> played(mix.data(), 30 * 735);
  const test::ToneMeasure measure = test::MeasureTone(played, AUDIO_RATE);
  EXPECT_NEAR(measure.frequency, 440.0f, 1.0f);
  EXPECT_NEAR(measure.peak, 0.5f, 0.01f);
  // The silent part is checked from one frame after the stop. Samples 22050 to 22784 are left out,
  // so a short fade there would still pass.
  EXPECT_EQ(test::Peak(std::span<const float>(mix).subspan(31 * 735)), 0.0f) << "stopped";
}

TEST(AudioSystem, CaptureImpliesLoopbackAndFlushWithoutOneWarns) {
  test::TempDir dir;
  test::TestWorld world;
  AudioSystem& audio = AudioSystem::Of(*world);
  AudioSettings settings;  // a device output...
  settings.captureFile = dir / "mix.wav";
  ASSERT_TRUE(audio.Open(settings));
  EXPECT_TRUE(audio.IsLoopback()) << "...renders offline when capturing";
  EXPECT_EQ(audio.Settings().output, AudioSettings::Output::Loopback);
  world.driver->RunFrames(2);
  audio.Close();
  EXPECT_TRUE(std::filesystem::exists(dir / "mix.wav")) << "written on close";

  // The log capture starts only now, so the warning counted below can come only from the second
  // opening or its flush.
  test::LogCapture log;
  // The same system is opened again after Close, this time with no capture file, which leaves
  // FlushCapture nothing to write and makes it return false.
  ASSERT_TRUE(audio.Open(MonoLoopback()));
  EXPECT_FALSE(audio.FlushCapture());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "capture"), 1);
}

TEST(AudioSystem, OpeningRefusesBadSettingsAndFallsBackFromAMissingDevice) {
  test::TestWorld world;
  AudioSystem& audio = AudioSystem::Of(*world);
  test::LogCapture log;
  struct Case {
    const char* name;
    AudioSettings settings;
  };
  // Every bad set differs from a working one in a single field, so a refusal can be put down to
  // that field.
  AudioSettings rate = MonoLoopback();
  rate.sampleRate = 100;
  AudioSettings channels = MonoLoopback();
  channels.channels = 6;
  AudioSettings voices = MonoLoopback();
  voices.maxVoices = 0;
  AudioSettings tooMany = MonoLoopback();
  tooMany.maxVoices = 1000;
  for (const Case& c : {Case{"rate", rate}, Case{"channels", channels}, Case{"voices", voices},
                        Case{"too many voices", tooMany}}) {
    SCOPED_TRACE(c.name);
    // Clearing here ties the one expected error to the current case. The system is reused, and
    // since a refused Open leaves it closed, each case starts from the same state.
    log.Clear();
    EXPECT_FALSE(audio.Open(c.settings));
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  }

  log.Clear();
  AudioSettings device;
  device.deviceName = "No Such Sound Card";
  // A missing device is not a refusal: Open succeeds, switches to loopback and reports it as a
  // warning that names the device, not as an error.
  ASSERT_TRUE(audio.Open(device));
  EXPECT_TRUE(audio.IsLoopback());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "No Such Sound Card"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
  // The no-complaint checks of the game's tests pass over exactly this line, and only it.
  for (const auto& entry : log.Entries()) {
    // Comparing the two booleans checks both directions: the predicate must accept each warning
    // and reject any entry of another type.
    EXPECT_EQ(test::IsAudioDeviceFallback(entry.condition), entry.type == engine::LogType::Warning)
        << entry.condition;
  }
}

TEST(AudioSystem, DefaultDeviceOpensOrFallsBack) {
  // With ALSOFT_DRIVERS=null OpenAL Soft opens its null device; without a device it falls
  // back to loopback. Either way the output works and sounds play.
  test::TestWorld world;
  AudioSystem& audio = AudioSystem::Of(*world);
  test::LogCapture log;
  ASSERT_TRUE(audio.Open(AudioSettings{}));
  // Ties the log to the outcome, since the machine decides which one happens: one warning if the
  // system fell back, none if a device opened.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "loopback"), audio.IsLoopback() ? 1 : 0);
  auto* source = world->CreateGameObject("Tone")->AddComponent<engine::AudioSource>();
  source->SetClip(engine::AudioClip::Create("tone", test::Sine(440.0f, 0.5f, 1.0f, AUDIO_RATE), 1,
                                            AUDIO_RATE));
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  world.driver->RunFrames(2);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST(AudioSystem, PlayingBeforeOpenOpensWithTheDefaultSettings) {
  // The default settings are static and shared by every world in the process, so they are saved
  // here and put back at the end. The inner block destroys its world first, and its checks are
  // EXPECTs, so a failed one still reaches the restore.
  const AudioSettings saved = AudioSystem::DefaultSettings();
  AudioSystem::SetDefaultSettings(MonoLoopback());
  {
    test::TestWorld world;
    auto* source = world->CreateGameObject("Tone")->AddComponent<engine::AudioSource>();
    source->SetClip(engine::AudioClip::Create("tone", test::Sine(440.0f, 0.5f, 1.0f, AUDIO_RATE),
                                              1, AUDIO_RATE));
    EXPECT_FALSE(AudioSystem::Of(*world).IsOpen());
    // Nothing has called Open, as the check above confirms; Play does it, and the single channel
    // found below shows that the replaced defaults were used.
    source->Play();
    EXPECT_TRUE(AudioSystem::Of(*world).IsOpen());
    EXPECT_TRUE(AudioSystem::Of(*world).IsLoopback());
    EXPECT_EQ(AudioSystem::Of(*world).Settings().channels, 1);
    EXPECT_TRUE(source->IsPlaying());
  }
  AudioSystem::SetDefaultSettings(saved);
}

TEST(AudioSystem, MasterVolumeAndPauseApplyToTheWholeMix) {
  test::LoopbackWorld audio;
  auto* source =
      audio.AddSource("Tone", audio.WavClip("tone", test::Sine(440.0f, 0.8f, 2.0f, AUDIO_RATE)));
  source->Play();
  audio.Audio().SetMasterVolume(0.5f);
  // This block is thrown away so that the peak is taken only after the new volume has had 0.05 s
  // to settle: 0.8 * 0.5 = 0.4.
  audio.Render(0.05);
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.4f, 0.005f);
  audio.Audio().SetMasterVolume(1.0f);

  // Paused, frames render silence and the sound keeps its place; the application's pause too.
  const float before = source->Time();
  audio.Audio().SetPaused(true);
  audio.world.driver->RunFrames(10);
  EXPECT_EQ(source->Time(), before);
  audio.Audio().SetPaused(false);
  audio.world->SetApplicationPaused(true);
  audio.world.driver->RunFrames(10);
  EXPECT_TRUE(audio.Audio().IsPaused());
  EXPECT_EQ(source->Time(), before);
  audio.world->SetApplicationPaused(false);
  audio.world.driver->RunFrames(10);
  EXPECT_FALSE(audio.Audio().IsPaused());
  // Only the last 10 frames count. The 20 paused ones must not be caught up on, and the 2 s clip
  // is long enough not to end meanwhile.
  EXPECT_NEAR(source->Time(), before + 10.0f / 60.0f, 1e-3f);
  EXPECT_TRUE(source->IsPlaying());
}

TEST(AudioSystem, ListenerPausesImmediatelyAndOnlyTheFirstIsUsed) {
  test::LoopbackWorld audio;
  test::LogCapture log;
  auto* first = audio.world->CreateGameObject("First")->AddComponent<engine::AudioListener>();
  EXPECT_EQ(audio.Audio().ActiveListener(), first);
  auto* second = audio.world->CreateGameObject("Second")->AddComponent<engine::AudioListener>();
  // The earlier listener stays active when a second one appears, and the warning names the one in
  // use.
  EXPECT_EQ(audio.Audio().ActiveListener(), first);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "'First'"), 1);
  // Disabling the active listener hands over to the next at once, with no frame run in between.
  first->SetEnabled(false);
  EXPECT_EQ(audio.Audio().ActiveListener(), second);
  audio.world->SetApplicationPaused(true);
  EXPECT_TRUE(audio.Audio().IsPaused()) << "through the listener, before any frame";
  audio.world->SetApplicationPaused(false);
  EXPECT_FALSE(audio.Audio().IsPaused());
}

TEST(AudioSystem, UnloadingAPlayingClipEndsItsSoundAndPlayReloads) {
  test::LoopbackWorld audio;
  const auto clip = audio.WavClip("tone", test::Sine(440.0f, 0.8f, 1.0f, AUDIO_RATE));
  auto* source = audio.AddSource("Tone", clip);
  source->SetLoop(true);
  source->Play();
  audio.world.driver->RunFrame();
  ASSERT_TRUE(source->IsPlaying());
  clip->UnloadAudioData();
  // The source reports the end right after the unload, while the voice count is checked only once
  // a frame has run.
  EXPECT_FALSE(source->IsPlaying());
  audio.world.driver->RunFrame();
  EXPECT_EQ(audio.Audio().ActiveVoiceCount(), 0);
  EXPECT_EQ(test::Peak(audio.Render(0.05)), 0.0f);

  // Play on an unloaded clip loads its data again before starting, so the full 0.8 peak is back in
  // the very next block.
  source->Play();
  EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Loaded);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.8f, 0.01f);
}

TEST(AudioSystem, WorldsMixTheirOwnSounds) {
  test::LoopbackWorld a;
  test::LoopbackWorld b;
  a.AddSource("A", a.WavClip("a", test::Sine(440.0f, 0.5f, 1.0f, AUDIO_RATE)))->Play();
  b.AddSource("B", b.WavClip("b", test::Sine(660.0f, 0.25f, 1.0f, AUDIO_RATE)))->Play();
  // The renders alternate between the worlds, so sound leaking from one into the other would show
  // up: mixed together, the peaks could reach 0.75 instead of 0.5 and 0.25.
  for (int i = 0; i < 3; ++i) {
    const auto fromA = test::MeasureTone(a.Render(0.05), AUDIO_RATE);
    const auto fromB = test::MeasureTone(b.Render(0.05), AUDIO_RATE);
    EXPECT_NEAR(fromA.frequency, 440.0f, 1.5f);
    EXPECT_NEAR(fromA.peak, 0.5f, 0.01f);
    EXPECT_NEAR(fromB.frequency, 660.0f, 1.5f);
    EXPECT_NEAR(fromB.peak, 0.25f, 0.01f);
  }
}

// OpenAL allocates on every upload and bind, and whenever a playing source's change finds no
// spare container: a prepared clip's first play, and sounds moved, re-pitched and played again
// frame after frame, allocate nothing. The mix is still what the sources ask for.
TEST(AudioSystem, PreparedClipsPlayAndMoveWithoutAllocating) {
  // Without an installed counter, a difference of zero would prove nothing.
  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  test::LoopbackWorld audio;
  const auto low = audio.WavClip("low", test::Sine(440.0f, 0.5f, 0.3f, AUDIO_RATE));
  const auto high = audio.WavClip("high", test::Sine(660.0f, 0.5f, 0.3f, AUDIO_RATE));
  // Preparing both clips before the count starts keeps their uploads out of the measured stretch.
  ASSERT_TRUE(audio.Audio().PrepareClip(low));
  ASSERT_TRUE(audio.Audio().PrepareClip(high));
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < 8; ++i) {
    sources.push_back(audio.AddSource(fmt::format("S{}", i), i % 2 == 0 ? low : high));
    sources.back()->SetSpatialBlend(1.0f);
  }
  audio.world.driver->RunFrames(3);  // the world's own lists at their size

  const std::uint64_t before = engine::AllocationCounter::Count();
  // 120 frames with a start every 15 play each of the 8 sources once, at frames 0, 15 and so on up
  // to 105. A sound outlasts the gap by about 3 frames, so neighbours overlap.
  for (int frame = 0; frame < 120; ++frame) {
    // One more sound every 15 frames (each lasts 18), the odd ones on a clip of their own.
    if (frame % 15 == 0) sources[static_cast<std::size_t>(frame / 15)]->Play();
    // All eight sources are changed each frame, playing or not. The pitch cycles from 1.000 to
    // 1.006 over 7 frames, so it differs from one frame to the next.
    for (engine::AudioSource* source : sources) {
      source->GetTransform()->SetPosition({std::sin(static_cast<float>(frame) * 0.1f) * 3.0f, 0.0f, 2.0f});
      source->SetPitch(1.0f + 0.001f * static_cast<float>(frame % 7));
    }
    audio.world.driver->RunFrame();
  }
  // The difference is taken before the check, so whatever the check itself allocates is not
  // counted.
  const std::uint64_t allocations = engine::AllocationCounter::Count() - before;
  EXPECT_EQ(allocations, 0u);

  // Silencing everything and playing one source as 2D at normal pitch leaves a single plain 440 Hz
  // tone to measure; source 0 has an even index and so holds the low clip.
  for (engine::AudioSource* source : sources) source->Stop();
  sources[0]->SetSpatialBlend(0.0f);
  sources[0]->SetPitch(1.0f);
  sources[0]->Play();
  EXPECT_NEAR(test::MeasureTone(audio.Render(0.1), AUDIO_RATE).frequency, 440.0f, 1.5f);
}

}  // namespace
