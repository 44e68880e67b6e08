// 3D sound: rolloff curves, distance heard from the listener as the source moves, panning in
// the engine's left-handed frame, the spatial blend and the Doppler shift.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace {

using engine::AudioRolloffMode;
using engine::AudioSource;
using engine::Vector3;
using test::AUDIO_RATE;

TEST(AudioRolloff, FadesWithDistanceAsEachModeSays) {
  test::LoopbackWorld audio;
  AudioSource* source = audio.AddSource("Source", nullptr);
  source->SetMinDistance(2.0f);
  source->SetMaxDistance(10.0f);
  struct Case {
    AudioRolloffMode mode;
    float distance;
    float expected;
  };
  const Case cases[] = {
      {AudioRolloffMode::Logarithmic, 0.0f, 1.0f},
      {AudioRolloffMode::Logarithmic, 2.0f, 1.0f},
      {AudioRolloffMode::Logarithmic, 4.0f, 0.5f},
      {AudioRolloffMode::Logarithmic, 8.0f, 0.25f},
      {AudioRolloffMode::Logarithmic, 50.0f, 0.2f},  // constant beyond the max distance
      {AudioRolloffMode::Linear, 1.0f, 1.0f},
      {AudioRolloffMode::Linear, 6.0f, 0.5f},
      {AudioRolloffMode::Linear, 10.0f, 0.0f},
      {AudioRolloffMode::Linear, 30.0f, 0.0f},
      {AudioRolloffMode::Custom, 4.0f, 0.5f},  // no curve yet: logarithmic
  };
  for (const Case& c : cases) {
    source->SetRolloffMode(c.mode);
    EXPECT_NEAR(source->Attenuation(c.distance), c.expected, 1e-6f)
        << static_cast<int>(c.mode) << " at " << c.distance;
  }

  // A custom curve reads distance / max distance; a sampled one joins its points linearly.
  source->SetCustomRolloffCurve(AudioSource::RolloffCurve([](float x) { return 1.0f - x * x; }));
  EXPECT_NEAR(source->Attenuation(5.0f), 0.75f, 1e-6f);
  EXPECT_NEAR(source->Attenuation(40.0f), 0.0f, 1e-6f);
  source->SetCustomRolloffCurve(std::vector<float>{1.0f, 0.5f, 0.0f});
  EXPECT_NEAR(source->Attenuation(2.5f), 0.75f, 1e-6f);
  EXPECT_NEAR(source->Attenuation(7.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(source->Attenuation(10.0f), 0.0f, 1e-6f);
  source->SetCustomRolloffCurve(AudioSource::RolloffCurve([](float) { return 7.0f; }));
  EXPECT_EQ(source->Attenuation(3.0f), 1.0f) << "clamped";
  source->SetCustomRolloffCurve(AudioSource::RolloffCurve([](float) { return std::nanf(""); }));
  EXPECT_EQ(source->Attenuation(3.0f), 0.0f);
}

struct AudioSpatialTest : ::testing::Test {
  explicit AudioSpatialTest(int channels = 1) : audio(channels) {
    listener = audio.world->CreateGameObject("Ear")->AddComponent<engine::AudioListener>();
  }

  /// A looping 3D source of a 440 Hz tone at amplitude 0.8.
  AudioSource* AddSpatialSource(Vector3 position) {
    AudioSource* source = audio.AddSource("Source", tone);
    source->SetSpatialBlend(1.0f);
    source->SetLoop(true);
    source->GetTransform()->SetPosition(position);
    return source;
  }

  test::LoopbackWorld audio;
  engine::AudioListener* listener;
  std::shared_ptr<const engine::AudioClip> tone =
      audio.WavClip("tone", test::Sine(440.0f, 0.8f, 1.0f, AUDIO_RATE));
};

TEST_F(AudioSpatialTest, VolumeFollowsTheDistanceToTheListenerFrameByFrame) {
  listener->GetTransform()->SetPosition({10.0f, 0.0f, 0.0f});
  AudioSource* source = AddSpatialSource({10.0f, 0.0f, 2.0f});
  source->Play();
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.4f, 0.005f) << "min distance 1: half at 2";

  source->GetTransform()->SetPosition({10.0f, 4.0f, 0.0f});
  audio.world.driver->RunFrames(2);  // the move is picked up (and ramped) at the frame's end
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.2f, 0.005f);

  listener->GetTransform()->SetPosition({10.0f, 3.0f, 0.0f});
  audio.world.driver->RunFrames(2);
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.8f, 0.005f) << "within the min distance";

  // Half 2D: the rolloff counts for half.
  listener->GetTransform()->SetPosition({10.0f, 0.0f, 0.0f});
  source->SetSpatialBlend(0.5f);
  audio.world.driver->RunFrames(2);
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.8f * 0.625f, 0.005f);
  // Fully 2D: distance does not matter.
  source->SetSpatialBlend(0.0f);
  audio.Render(0.05);
  EXPECT_NEAR(test::Peak(audio.Render(0.05)), 0.8f, 0.005f);
}

struct AudioPanningTest : AudioSpatialTest {
  AudioPanningTest() : AudioSpatialTest(2) {}

  /// Peaks of the left and right channels after the sound settled.
  std::pair<float, float> LeftRight() {
    audio.Render(0.05);
    const std::vector<float> mix = audio.Render(0.05);
    return {test::Peak(test::ChannelOf(mix, 2, 0)), test::Peak(test::ChannelOf(mix, 2, 1))};
  }
};

TEST_F(AudioPanningTest, PansInTheListenersFrame) {
  AudioSource* source = AddSpatialSource({1.0f, 0.0f, 0.0f});  // +x is to the right
  source->Play();
  auto [left, right] = LeftRight();
  EXPECT_LT(left, 0.05f);
  EXPECT_GT(right, 0.35f);

  // The listener turned around (180° about up): the same source is on its left now.
  listener->GetTransform()->SetRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  audio.world.driver->RunFrame();
  std::tie(left, right) = LeftRight();
  EXPECT_GT(left, 0.35f);
  EXPECT_LT(right, 0.05f);

  // Turned to face +x (90° about up turns forward into right): the sound is straight ahead.
  listener->GetTransform()->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
  audio.world.driver->RunFrame();
  std::tie(left, right) = LeftRight();
  EXPECT_NEAR(left, right, 0.01f);

  // A 2D sound sits in the middle of the head wherever it is.
  listener->GetTransform()->SetRotation(engine::QuaternionIdentity());
  source->SetSpatialBlend(0.0f);
  std::tie(left, right) = LeftRight();
  EXPECT_NEAR(left, right, 0.01f);
  EXPECT_GT(left, 0.1f);

  // Spread widens a 3D sound into both ears.
  source->SetSpatialBlend(1.0f);
  source->SetSpread(180.0f);
  std::tie(left, right) = LeftRight();
  EXPECT_GT(left, 0.1f);
  EXPECT_GT(right, left);
}

TEST_F(AudioSpatialTest, DopplerShiftFollowsTheApproachSpeed) {
  // At a tenth of the speed of sound the pitch rises by 1 / 0.9 towards the ear and falls by
  // 1 / 1.1 away from it; DopplerLevel scales the speed, 0 turns the shift off.
  struct Case {
    float speed;  // along +z, towards the listener at z = 0 from z = -100
    float level;
    float factor;
  };
  const float v = engine::AudioSystem::SPEED_OF_SOUND * 0.1f;
  const Case cases[] = {
      {v, 1.0f, 1.0f / 0.9f},
      {-v, 1.0f, 1.0f / 1.1f},
      {v, 0.5f, 1.0f / 0.95f},
      {v, 0.0f, 1.0f},
  };
  const double step = audio.world.driver->Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed * c.level);
    AudioSource* source = AddSpatialSource({0.0f, 0.0f, -100.0f});
    source->SetMinDistance(1000.0f);  // keep the level constant
    source->SetDopplerLevel(c.level);
    source->Play();
    for (int frame = 0; frame < 3; ++frame) {
      source->GetTransform()->Translate({0.0f, 0.0f, c.speed * static_cast<float>(step)},
                                        engine::Space::World);
      audio.world.driver->RunFrame();
    }
    const test::ToneMeasure measure = test::MeasureTone(audio.Render(0.1), AUDIO_RATE);
    EXPECT_NEAR(measure.frequency, 440.0f * c.factor, 1.0f);
    audio.world->DestroyImmediate(source->GetGameObject());
  }
}

}  // namespace
