// Spatial options: the empty value and its comparison, the defaults, and how an option is
// applied to an effect source (clamped), directly and through PlaySFX.
#include <gtest/gtest.h>

#include "audio_manager_fixture.h"
#include "core/audio/play_option_3d.h"
#include "engine/transform.h"

namespace {

using Corvantis::Core::Audio::PlayOption3D;
using engine::AudioRolloffMode;

// A position one millionth off still equals Empty, and one ten-thousandth off does not. The same
// millionth in MaxDistance already makes two options differ, so code that compares with Empty must
// leave the other fields exactly untouched.
TEST(PlayOption3D, EqualityUsesTheVectorToleranceForThePositionOnly) {
  EXPECT_EQ(PlayOption3D{}, PlayOption3D::Empty);
  PlayOption3D nearly;
  nearly.WorldPosition = {1e-6f, 0.0f, 0.0f};
  EXPECT_EQ(nearly, PlayOption3D::Empty);
  nearly.WorldPosition = {1e-4f, 0.0f, 0.0f};
  EXPECT_NE(nearly, PlayOption3D::Empty);

  PlayOption3D other;
  other.MaxDistance = 1e-6f;
  EXPECT_NE(other, PlayOption3D::Empty) << "other fields compare exactly";
  other = {};
  other.RolloffMode = AudioRolloffMode::Linear;
  EXPECT_NE(other, PlayOption3D::Empty);

  // The defaults are not the empty value: they carry a Doppler level of 1 and distances of 1 and
  // 500. Empty can therefore mean that no option was given, while the defaults are real settings.
  const PlayOption3D defaults = PlayOption3D::GenerateDefaultOption();
  EXPECT_NE(defaults, PlayOption3D::Empty);
  EXPECT_EQ(defaults.SpatialBlend, 0.0f);
  EXPECT_EQ(defaults.DopplerLevel, 1.0f);
  EXPECT_EQ(defaults.Spread, 0);
  EXPECT_EQ(defaults.RolloffMode, AudioRolloffMode::Logarithmic);
  EXPECT_EQ(defaults.MinDistance, 1.0f);
  EXPECT_EQ(defaults.MaxDistance, 500.0f);
  // A null source is reported through the result instead of being dereferenced.
  EXPECT_FALSE(defaults.ApplyOption(nullptr));
}

// One row of the clamp test: the values put into the option and the values expected on the source.
// Spread is a whole number in the option but a float on the source, hence the two types.
struct ClampCase {
  float doppler;
  int spread;
  float expectedDoppler;
  float expectedSpread;
};

class PlayOption3DClamp : public test::AudioManagerTest,
                          public ::testing::WithParamInterface<ClampCase> {};

// The option keeps whatever it is given; the limits take effect when it is applied to a source.
TEST_P(PlayOption3DClamp, ClampsDopplerAndSpread) {
  const ClampCase c = GetParam();
  AudioManager::Init(1, 16, 8);
  engine::AudioSource* source = Access::Pool(Manager())[0].Get();
  PlayOption3D option = PlayOption3D::GenerateDefaultOption();
  option.DopplerLevel = c.doppler;
  option.Spread = c.spread;
  ASSERT_TRUE(option.ApplyOption(source));
  EXPECT_FLOAT_EQ(source->DopplerLevel(), c.expectedDoppler);
  EXPECT_FLOAT_EQ(source->Spread(), c.expectedSpread);
}

// The rows lie inside, above and below the ranges, which are 0 to 5 for Doppler and 0 to 360 for
// spread: 7 becomes 5, 400 becomes 360, and both negative values become 0.
INSTANTIATE_TEST_SUITE_P(Cases, PlayOption3DClamp,
                         ::testing::Values(ClampCase{2.5f, 90, 2.5f, 90.0f},
                                           ClampCase{7.0f, 400, 5.0f, 360.0f},
                                           ClampCase{-1.0f, -5, 0.0f, 0.0f}));

using PlayOption3DPlayback = test::AudioManagerTest;

// With a single source in the pool, the second effect has to reuse the one the first has set up.
// Any setting that was not reset would carry over from the placed sound to the plain one.
TEST_F(PlayOption3DPlayback, EffectsTakeTheirOptionOrTheDefaults) {
  AudioManager::Init(1, 16, 8);
  PlayOption3D option;
  option.WorldPosition = {1.0f, 2.0f, 3.0f};
  option.SpatialBlend = 1.0f;
  option.DopplerLevel = 2.0f;
  option.Spread = 45;
  option.RolloffMode = AudioRolloffMode::Linear;
  option.MinDistance = 2.0f;
  option.MaxDistance = 50.0f;
  const auto placed = AudioManager::PlaySFX("sound/short", 1.0f, 1.0f, false, 0.0f, option);
  engine::AudioSource* source = placed.Source();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(engine::VectorsEqual(source->GetTransform()->Position(), {1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(source->SpatialBlend(), 1.0f);
  EXPECT_EQ(source->DopplerLevel(), 2.0f);
  EXPECT_EQ(source->Spread(), 45.0f);
  EXPECT_EQ(source->RolloffMode(), AudioRolloffMode::Linear);
  EXPECT_EQ(source->MinDistance(), 2.0f);
  EXPECT_EQ(source->MaxDistance(), 50.0f);

  // The handle must free the source first; otherwise the only source would be busy and the next
  // play would return the empty handle.
  placed.Stop();
  const auto plain = AudioManager::PlaySFX("sound/short");
  ASSERT_EQ(plain.Source(), source) << "the pool has one source";
  // An effect without an option is not left as it was: the defaults are applied and its position
  // goes back to the origin.
  EXPECT_TRUE(engine::VectorsEqual(source->GetTransform()->Position(), engine::VECTOR3_ZERO));
  EXPECT_EQ(source->SpatialBlend(), 0.0f);
  EXPECT_EQ(source->DopplerLevel(), 1.0f);
  EXPECT_EQ(source->RolloffMode(), AudioRolloffMode::Logarithmic);
  EXPECT_EQ(source->MinDistance(), 1.0f);
  EXPECT_EQ(source->MaxDistance(), 500.0f);
}

}  // namespace
