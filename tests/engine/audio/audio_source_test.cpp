// Audio sources rendered through a mono loopback device: pitch and volume as asked, the end of
// the clip scaled by pitch, mute, delays, pause, time, looping, stopping with their object,
// the voice pool and its priorities.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_test_support.h"
#include "common/log_capture.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_file.h"
#include "engine/game_object.h"

namespace {

using engine::AudioSource;
using test::AUDIO_RATE;

struct AudioSourceTest : ::testing::Test {
  // Must stay the first member: the clips below are made through it, and members are initialised
  // in the order they are declared. They are also destroyed in reverse, so the fixture lets go of
  // its clips before the world ends.
  test::LoopbackWorld audio;
  // 1 s of 440 Hz at amplitude 0.8, and 0.25 s of a constant 0.5 (its end is easy to find).
  std::shared_ptr<const engine::AudioClip> tone =
      audio.WavClip("tone", test::Sine(440.0f, 0.8f, 1.0f, AUDIO_RATE));
  std::shared_ptr<const engine::AudioClip> level =
      audio.WavClip("level", std::vector<float>(AUDIO_RATE / 4, 0.5f));

  engine::World& World() { return *audio.world; }
  // Runs whole engine frames of 1/60 s, whereas audio.Render pulls a stretch of sound from the
  // device and returns it. Tests use this one where the per-frame update matters, such as an ended
  // sound handing back its voice.
  void RunFrames(int count) { audio.world.driver->RunFrames(count); }
};

struct PitchVolumeCase {
  float pitch;
  float volume;
  int clipRate;
};

// Does not build on AudioSourceTest, because each case needs a clip at its own sample rate; the
// test makes its own loopback world instead.
class AudioSourcePitchVolume : public ::testing::TestWithParam<PitchVolumeCase> {};

TEST_P(AudioSourcePitchVolume, RendersAtThePitchAndVolumeAsked) {
  const PitchVolumeCase c = GetParam();
  test::LoopbackWorld audio;
  const auto clip = audio.WavClip("tone", test::Sine(440.0f, 0.8f, 1.0f, c.clipRate), c.clipRate);
  AudioSource* source = audio.AddSource("Source", clip);
  source->SetPitch(c.pitch);
  source->SetVolume(c.volume);
  source->Play();
  const std::vector<float> mix = audio.Render(0.2);
  const test::ToneMeasure measure = test::MeasureTone(mix, AUDIO_RATE);
  // The tolerance is 0.2 % of the expected pitch, for example 880 Hz give or take 1.76 Hz at pitch
  // 2.
  EXPECT_NEAR(measure.frequency, 440.0f * c.pitch, 440.0f * c.pitch * 0.002f);
  EXPECT_NEAR(measure.peak, 0.8f * c.volume, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioSourcePitchVolume,
                         ::testing::Values(PitchVolumeCase{1.0f, 1.0f, AUDIO_RATE},
                                           PitchVolumeCase{2.0f, 0.5f, AUDIO_RATE},
                                           PitchVolumeCase{0.5f, 0.25f, AUDIO_RATE},
                                           PitchVolumeCase{1.8f, 0.3f, AUDIO_RATE},
                                           PitchVolumeCase{1.0f, 0.75f, 22050},
                                           PitchVolumeCase{0.875f, 1.0f, 22050}));

TEST_F(AudioSourceTest, StopsAtTheEndOfItsClipScaledByPitch) {
  for (const float pitch : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    AudioSource* source = audio.AddSource("Source", level);
    source->SetPitch(pitch);
    source->Play();
    // Long enough for the slowest case, where pitch 0.5 stretches the 0.25 s clip to 0.5 s.
    const std::vector<float> mix = audio.Render(0.6);
    // In output samples. LastAbove returns an index, so one is added to compare it with a length.
    const double expectedEnd = AUDIO_RATE * 0.25 / static_cast<double>(pitch);
    EXPECT_NEAR(static_cast<double>(test::LastAbove(mix) + 1), expectedEnd, 2.0);
    EXPECT_FALSE(source->IsPlaying());

    // Through frames: still playing in the frame before its end, stopped in the one after.
    const int endFrame = static_cast<int>(std::ceil(0.25 / static_cast<double>(pitch) * 60.0));
    source->Play();
    RunFrames(endFrame - 1);
    EXPECT_TRUE(source->IsPlaying());
    RunFrames(2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio.Audio().ActiveVoiceCount(), 0) << "the voice went back to the pool";
    // Removes this round's source so that the voice count in the next round covers only its own.
    World().DestroyImmediate(source->GetGameObject());
  }
}

TEST_F(AudioSourceTest, MutedSourcePlaysOnInSilence) {
  AudioSource* source = audio.AddSource("Source", tone);
  source->SetMute(true);
  source->Play();
  EXPECT_EQ(test::Peak(audio.Render(0.1)), 0.0f);
  EXPECT_TRUE(source->IsPlaying());
  // Muting only silences the output; the source keeps its voice and its position moves on.
  EXPECT_NEAR(source->Time(), 0.1f, 1e-3f) << "time goes on while muted";
  source->SetMute(false);
  audio.Render(0.05);  // the gain change ramps over one render
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.8f, 0.01f);
}

TEST_F(AudioSourceTest, PlayDelayedStartsOnTheSampleAfterTheDelay) {
  AudioSource* source = audio.AddSource("Source", level);
  source->PlayDelayed(0.1f);
  EXPECT_TRUE(source->IsPlaying()) << "a delayed sound counts as playing";
  EXPECT_EQ(source->Time(), 0.0f);
  const std::vector<float> mix = audio.Render(0.5);
  // Exact to the sample: indices 0 to AUDIO_RATE / 10 - 1 are silent, and the clip's first sample
  // comes right after them.
  EXPECT_EQ(test::FirstAbove(mix), AUDIO_RATE / 10);
  // 0.1 s of delay plus the 0.25 s clip ends at 0.35 s.
  EXPECT_NEAR(static_cast<double>(test::LastAbove(mix) + 1), AUDIO_RATE * 0.35, 2.0);

  // Through frames the delay counts from the frame that asked for it.
  source->PlayDelayed(0.5f);
  // 20 frames are 0.33 s, still inside the 0.5 s delay. The 15 more below reach 0.58 s, past the
  // delay but before the clip ends at 0.75 s, after which Time() would be 0 again.
  RunFrames(20);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.0f);
  RunFrames(15);
  EXPECT_GT(source->Time(), 0.0f);
}

TEST_F(AudioSourceTest, StopsWhenItsObjectIsHiddenOrDestroyed) {
  enum class Action { HideObject, HideParent, DisableSource, DestroyObject, DestroySource };
  for (const Action action : {Action::HideObject, Action::HideParent, Action::DisableSource,
                              Action::DestroyObject, Action::DestroySource}) {
    SCOPED_TRACE(static_cast<int>(action));
    engine::GameObject* parent = World().CreateGameObject("Parent");
    AudioSource* source = audio.AddSource("Child", tone);
    source->GetTransform()->SetParent(parent->GetTransform());
    // A looping sound never ends by itself, so whatever stops it must be the action under test.
    source->SetLoop(true);
    source->Play();
    RunFrames(1);
    ASSERT_TRUE(source->IsPlaying());
    // Two of the actions destroy the source, after which the raw pointer must not be used. The Ref
    // gives null then, and the check on IsPlaying is skipped.
    const engine::Ref<AudioSource> handle(source);
    switch (action) {
      case Action::HideObject: source->GetGameObject()->SetActive(false); break;
      case Action::HideParent: parent->SetActive(false); break;
      case Action::DisableSource: source->SetEnabled(false); break;
      case Action::DestroyObject: World().Destroy(source->GetGameObject()); break;
      case Action::DestroySource: World().Destroy(source); break;
    }
    // The stop is only required by the end of the next frame, not within the call that caused it.
    RunFrames(1);
    if (AudioSource* alive = handle.Get()) {
      EXPECT_FALSE(alive->IsPlaying());
    }
    EXPECT_EQ(audio.Audio().ActiveVoiceCount(), 0);
    EXPECT_EQ(test::Peak(audio.Render(0.05)), 0.0f);
    World().DestroyImmediate(parent);
  }
}

TEST_F(AudioSourceTest, InactiveOrClipLessSourcesDoNotPlay) {
  test::LogCapture log;
  AudioSource* hidden = audio.AddSource("Hidden", tone);
  hidden->GetGameObject()->SetActive(false);
  // Play on a hidden object is refused with one warning that names the object, and so is Play
  // without a clip below. Neither takes a voice.
  hidden->Play();
  AudioSource* empty = audio.AddSource("Empty", nullptr);
  empty->Play();
  EXPECT_FALSE(hidden->IsPlaying());
  EXPECT_FALSE(empty->IsPlaying());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "'Hidden'"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "'Empty'"), 1);
  EXPECT_EQ(audio.Audio().ActiveVoiceCount(), 0);
}

TEST_F(AudioSourceTest, PlaysOnAwakeWhenShown) {
  engine::GameObject* object = World().CreateGameObject("Jingle");
  // Hidden before the source is added, so that the clip is in place by the time the source wakes.
  // Showing the object then starts the sound without a call to Play.
  object->SetActive(false);
  auto* source = object->AddComponent<AudioSource>();
  source->SetClip(tone);
  EXPECT_FALSE(source->IsPlaying());
  object->SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  AudioSource* source = audio.AddSource("Source", tone);
  source->Play();
  audio.Render(0.2);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  EXPECT_EQ(test::Peak(audio.Render(0.3)), 0.0f);
  // The 0.3 s rendered while paused do not count towards the time.
  EXPECT_NEAR(source->Time(), 0.2f, 1e-3f);
  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  audio.Render(0.1);
  EXPECT_NEAR(source->Time(), 0.3f, 1e-3f);

  // Pausing during a delay holds the rest of the delay.
  source->SetClip(level);
  // Half of the 0.1 s delay passes before the pause, and the 0.5 s rendered during it count for
  // nothing. The remaining 0.05 s put the first sound at AUDIO_RATE / 20 in the last render.
  source->PlayDelayed(0.1f);
  audio.Render(0.05);
  source->Pause();
  audio.Render(0.5);
  source->UnPause();
  const std::vector<float> mix = audio.Render(0.1);
  EXPECT_EQ(test::FirstAbove(mix), AUDIO_RATE / 20);
}

TEST_F(AudioSourceTest, TimeFollowsPlaybackAndCanBeSet) {
  AudioSource* source = audio.AddSource("Source", level);
  source->SetTime(0.2f);  // before Play: where it will start
  EXPECT_NEAR(source->Time(), 0.2f, 1e-4f);
  source->Play();
  const std::vector<float> mix = audio.Render(0.2);
  // Starting 0.2 s into a 0.25 s clip leaves 0.05 s to hear.
  EXPECT_NEAR(static_cast<double>(test::LastAbove(mix) + 1), AUDIO_RATE * 0.05, 2.0);
  EXPECT_EQ(source->Time(), 0.0f) << "0 once stopped";

  source->SetClip(tone);
  source->Play();
  audio.Render(0.3);
  EXPECT_NEAR(source->Time(), 0.3f, 1e-3f);
  source->SetTime(0.8f);
  EXPECT_NEAR(source->Time(), 0.8f, 1e-3f);
  audio.Render(0.1);
  EXPECT_NEAR(source->Time(), 0.9f, 1e-3f);
  // Past the end of the 1 s clip. The time must stay strictly below the length, so the position is
  // still inside the clip.
  source->SetTime(5.0f);
  EXPECT_LT(source->Time(), 1.0f) << "clamped into the clip";
  source->Stop();
  EXPECT_EQ(source->Time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingSoundWrapsAndKeepsPlaying) {
  AudioSource* source = audio.AddSource("Source", level);
  source->SetLoop(true);
  source->SetPitch(2.0f);
  source->Play();
  const std::vector<float> mix = audio.Render(0.6);
  // The very last sample rendered is still audible, so the sound has not ended after the first
  // pass.
  EXPECT_EQ(test::LastAbove(mix), static_cast<std::int64_t>(mix.size()) - 1);
  EXPECT_TRUE(source->IsPlaying());
  // 0.6 s at pitch 2 covers 1.2 s of clip: four passes of 0.25 s and 0.2 s into the fifth.
  EXPECT_NEAR(source->Time(), std::fmod(0.6f * 2.0f, 0.25f), 2e-3f);
  // Takes effect in the middle of a pass. The 0.05 s of clip left last 0.025 s at pitch 2, so the
  // next render reaches the end.
  source->SetLoop(false);
  audio.Render(0.2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheSound) {
  AudioSource* source = audio.AddSource("Source", tone);
  source->Play();
  source->SetClip(tone);
  EXPECT_TRUE(source->IsPlaying()) << "the same clip changes nothing";
  source->SetClip(level);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Clip(), level);
  source->SetClip(nullptr);
  EXPECT_EQ(source->Time(), 0.0f);
}

// A voice keeps its clip's buffer after the sound for the next sound of that clip; the buffer
// is let go before OpenAL refills or deletes it, so a clip reloaded with other samples plays
// those.
TEST_F(AudioSourceTest, PlaysAClipAgainAndItsNewSamplesAfterAReload) {
  // Lasts 0.05 s, so each render of 0.1 s below takes in the whole sound and its end.
  const std::vector<float> loud(AUDIO_RATE / 20, 0.5f);
  const auto clip = audio.WavClip("swap", loud);
  AudioSource* source = audio.AddSource("Source", clip);
  test::LogCapture log;
  // The second round plays the clip once more on unchanged samples, before the reload is tried.
  for (const char* round : {"first", "again"}) {
    source->Play();
    EXPECT_NEAR(test::Peak(audio.Render(0.1)), 0.5f, 0.01f) << round;
    RunFrames(2);  // the ended sound gives its voice back
  }
  ASSERT_TRUE(clip->UnloadAudioData());
  // Same length, rate and channel count as before: a clip refuses to reload from a file whose
  // format has changed. Only the level differs, and that tells old samples from new.
  const std::vector<float> quiet(loud.size(), 0.25f);
  ASSERT_TRUE(engine::WriteWav(audio.world.dataDir / "swap.wav", std::span<const float>(quiet),
                               AUDIO_RATE, 1));
  // Nothing calls LoadAudioData after the unload; Play has to bring the samples back itself.
  source->Play();
  EXPECT_NEAR(test::Peak(audio.Render(0.1)), 0.25f, 0.01f) << "the reloaded samples";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(AudioSourceTest, SettersClampAndRefuseNonFiniteValues) {
  AudioSource* source = audio.AddSource("Source", tone);
  source->SetVolume(3.0f);
  source->SetPitch(100.0f);
  // Lower numbers are more important, so a value below the range ends up at HIGHEST_PRIORITY.
  source->SetPriority(-5);
  source->SetSpatialBlend(-1.0f);
  source->SetDopplerLevel(9.0f);
  source->SetSpread(720.0f);
  EXPECT_EQ(source->Volume(), 1.0f);
  EXPECT_EQ(source->Pitch(), AudioSource::MAX_PITCH);
  EXPECT_EQ(source->Priority(), AudioSource::HIGHEST_PRIORITY);
  EXPECT_EQ(source->SpatialBlend(), 0.0f);
  EXPECT_EQ(source->DopplerLevel(), AudioSource::MAX_DOPPLER_LEVEL);
  EXPECT_EQ(source->Spread(), AudioSource::MAX_SPREAD);
  test::LogCapture log;
  // NaN compares false with everything, so a plain range check would not catch it. Each non-finite
  // value is refused with one warning, and the setters keep the value set before.
  source->SetVolume(std::nanf(""));
  source->SetPitch(std::numeric_limits<float>::infinity());
  source->PlayDelayed(std::nanf(""));
  EXPECT_EQ(source->Volume(), 1.0f);
  EXPECT_EQ(source->Pitch(), AudioSource::MAX_PITCH);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 3);
  EXPECT_TRUE(source->IsPlaying()) << "a bad delay plays at once";
}

TEST_F(AudioSourceTest, VoicesArePooledAndGoToTheMostImportantSounds) {
  // Opens the device again with only four voices, few enough for six sources to compete. It stays
  // a mono loopback like the fixture's own.
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Loopback;
  settings.channels = 1;
  settings.maxVoices = 4;
  ASSERT_TRUE(audio.Audio().Open(settings));
  ASSERT_EQ(audio.Audio().VoiceCapacity(), 4);

  std::vector<AudioSource*> sources;
  for (int i = 0; i < 6; ++i) {
    AudioSource* source = audio.AddSource(fmt::format("S{}", i), tone);
    // Looping keeps every sound alive, so a voice can only be freed by Stop or by being taken
    // over.
    source->SetLoop(true);
    sources.push_back(source);
  }
  // A larger number means less important, which makes S0 the one to lose its voice.
  sources[0]->SetPriority(200);
  for (int i = 0; i < 4; ++i) sources[static_cast<std::size_t>(i)]->Play();
  EXPECT_EQ(audio.Audio().ActiveVoiceCount(), 4);

  test::LogCapture log;
  sources[4]->Play();  // default priority: nothing less important than it but S0
  EXPECT_TRUE(sources[4]->IsPlaying());
  EXPECT_FALSE(sources[0]->IsPlaying()) << "the least important sound gave up its voice";
  // The four playing sounds, S1 to S4, all have the same default priority as S5. A tie does not
  // take a voice from a sound already playing, so S5 is refused with a warning.
  sources[5]->Play();  // as important as every playing one: not played
  EXPECT_FALSE(sources[5]->IsPlaying());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "'S5'"), 1);

  // Playing and stopping over and over reuses the same voices.
  for (int round = 0; round < 50; ++round) {
    // Stops all six, since S4 still holds the voice it took from S0. With every voice free again,
    // S0 to S3 can all play despite S0's low priority.
    for (AudioSource* source : sources) source->Stop();
    for (std::size_t i = 0; i < 4; ++i) sources[i]->Play();
  }
  // After 200 more starts the pool has neither grown nor lost a voice.
  EXPECT_EQ(audio.Audio().VoiceCapacity(), 4);
  EXPECT_EQ(audio.Audio().ActiveVoiceCount(), 4);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

}  // namespace
