// The sound cues: each cue's resource path and volume trim as played through the audio
// manager (on the game's own sound files), caching them all up front, unknown cues, and the
// music-type record.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "core/audio/audio_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/headless_driver.h"
#include "engine/world.h"
#include "game/presentation/audio_helper.h"

namespace {

using Corvantis::Core::Audio::AudioManager;
using Tessellon::Common::AudioHelper;
using AudioName = Tessellon::Common::AudioHelper::AudioName;

// A world on the staged game assets with a mono loopback output.
class AudioHelperTest : public ::testing::Test {
 protected:
  // The default audio settings are put in place before the world exists, and the world's own audio
  // system is then opened with the same ones. The world settings are moved into the world, so they
  // must be complete by then.
  AudioHelperTest() {
    engine::AudioSettings settings;
    settings.output = engine::AudioSettings::Output::Loopback;
    settings.channels = 1;
    engine::AudioSystem::SetDefaultSettings(settings);
    engine::WorldSettings worldSettings;
    worldSettings.application.persistentDataPath = data.Path();
    worldSettings.assetsPath = TESSELLON_GAME_ASSETS;
    world = std::make_unique<engine::World>(std::move(worldSettings));
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    engine::AudioSystem::Of(*world).Open(settings);
  }

  // The order of these members matters at teardown: the driver refers to the world and goes first,
  // then the world, and the directory holding its data last.
  test::TempDir data;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;
};

// `volume` is what the caller passes in, and `expectedVolume` is what must reach the source once
// the cue's own trim has been multiplied in.
struct CueCase {
  AudioName name;
  float volume;
  float pitch;
  const char* path;
  float expectedVolume;
};

class AudioHelperCue : public AudioHelperTest, public ::testing::WithParamInterface<CueCase> {};

TEST_P(AudioHelperCue, PlaysItsPathAtTheTrimmedVolume) {
  const CueCase c = GetParam();
  ASSERT_EQ(AudioHelper::GetPath(c.name), std::optional<std::string_view>(c.path));
  test::LogCapture log;
  const auto info = AudioHelper::PlaySFX(c.name, c.volume, c.pitch);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
  // Guards the lines below, which use the clip and the source without checking them.
  ASSERT_TRUE(info.IsPlaying());
  const std::string path = c.path;
  // The clip is named by what follows the first slash, so "sound/player_slash1" gives
  // "player_slash1" and the file "player_slash1.wav". A path without a slash would be kept whole,
  // as npos + 1 wraps to 0.
  EXPECT_EQ(info.Clip()->Name(), path.substr(path.find('/') + 1));
  EXPECT_EQ(info.Clip()->FilePath().filename().string(), info.Clip()->Name() + ".wav");
  engine::AudioSource* source = info.Source();
  // The volume is a product of floats, so it is compared with a tolerance.
  EXPECT_NEAR(source->Volume(), c.expectedVolume, 1e-6f);
  EXPECT_FLOAT_EQ(source->Pitch(), c.pitch);
  EXPECT_FALSE(source->Loop());
  EXPECT_EQ(source->SpatialBlend(), 0.0f) << "the default spatial settings";
  EXPECT_EQ(source->MaxDistance(), 500.0f);
}

// The trims follow from the two volumes: 0.3 / 0.5 = 0.6 for the first slash, 0.75 for the second
// and 0.35 for the third. The slow cues are trimmed to 0.5 and 0.7, and the hit cues pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioHelperCue,
    ::testing::Values(CueCase{AudioName::Player_Slash_1, 0.5f, 1.8f, "sound/player_slash1", 0.3f},
                      CueCase{AudioName::Player_Slash_2, 0.5f, 1.8f, "sound/player_slash2", 0.375f},
                      CueCase{AudioName::Player_Slash_3, 0.5f, 1.8f, "sound/player_slash3", 0.175f},
                      CueCase{AudioName::Slow_In, 1.0f, 1.0f, "sound/player_slow_in", 0.5f},
                      CueCase{AudioName::Slow_Out, 1.0f, 1.0f, "sound/player_slow_out", 0.7f},
                      CueCase{AudioName::Enemy_Hit_Hit, 0.8f, 1.0f, "sound/Hit_Normal", 0.8f},
                      CueCase{AudioName::Enemy_Hit_Final, 1.0f, 1.2f, "sound/Hit_Final", 1.0f},
                      CueCase{AudioName::Enemy_Hit_Bubble, 1.0f, 0.875f, "sound/bubble_hit", 1.0f}));

// Caching must report all eight cues and leave each clip decoded. The cues are walked by number
// from 0 to 7, so a newly added cue needs the count raised in both places here and a row in the
// table above.
TEST_F(AudioHelperTest, CacheCuesDecodesEveryCueBeforeItFirstPlays) {
  test::LogCapture log;
  EXPECT_EQ(AudioHelper::CacheCues(), 8);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
  for (std::int32_t i = 0; i < 8; ++i) {
    const auto name = static_cast<AudioName>(i);
    const auto clip =
        world->GetResources().Load<engine::AudioClip>(AudioHelper::GetPath(name).value());
    ASSERT_NE(clip, nullptr) << Tessellon::Common::AudioNameName(name);
    EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Loaded)
        << Tessellon::Common::AudioNameName(name);
  }
}

// A number outside the cues has an empty name, no path and no sound. The warning is expected
// twice: once for the direct GetPath call and once for the lookup inside PlaySFX.
TEST_F(AudioHelperTest, AnUnknownCueWarnsWithItsNumberAndPlaysNothing) {
  const auto unknown = static_cast<AudioName>(42);
  EXPECT_EQ(Tessellon::Common::AudioNameName(unknown), "");
  EXPECT_EQ(Tessellon::Common::AudioNameName(AudioName::Enemy_Hit_Bubble), "Enemy_Hit_Bubble");
  test::LogCapture log;
  EXPECT_EQ(AudioHelper::GetPath(unknown), std::nullopt);
  const auto info = AudioHelper::PlaySFX(unknown, 1.0f, 1.0f);
  EXPECT_FALSE(info.IsPlaying());
  EXPECT_EQ(info.Source(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[AudioHelper - GetPath] Dict is not contains 42 !"),
            2);
  EXPECT_EQ(world->Find("AudioManager"), nullptr) << "the manager was not asked";
}

// Repeating a type is harmless, since the call only notes it down.
TEST_F(AudioHelperTest, PlayBGMOnlyRecordsTheTypeAndStopBGMLeavesOtherMusicAlone) {
  AudioHelper::PlayBGM(AudioHelper::BGMType::None);
  EXPECT_EQ(AudioHelper::LastPlayedBGM(), AudioHelper::BGMType::None);
  AudioHelper::PlayBGM(AudioHelper::BGMType::Ingame);
  AudioHelper::PlayBGM(AudioHelper::BGMType::Ingame);
  EXPECT_EQ(AudioHelper::LastPlayedBGM(), AudioHelper::BGMType::Ingame);
  EXPECT_FALSE(AudioManager::IsPlayingBGM()) << "no music is started";

  // A sound effect stands in as music, started directly through the manager. StopBGM must leave it
  // playing even though the last recorded type is Ingame.
  ASSERT_TRUE(AudioManager::PlayBGM("sound/player_slow_in").IsPlaying());
  AudioHelper::StopBGM();
  EXPECT_TRUE(AudioManager::IsPlayingBGM()) << "only music started through the cues is stopped";
}

}  // namespace
