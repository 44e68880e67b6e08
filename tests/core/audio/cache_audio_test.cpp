// The clip cache: eviction order by play count with playing clips protected, and the clip
// records' chains of sources.
#include <gtest/gtest.h>

#include "audio_manager_fixture.h"
#include "common/log_capture.h"
#include "core/audio/clip_info.h"

namespace {

using Corvantis::Core::Audio::ClipInfo;
using engine::LogType;

using CacheAudioEviction = test::AudioManagerTest;
using ClipInfoChain = test::AudioManagerTest;

// Eviction removes idle clips with the lowest play count first, until the target count is reached.
TEST_F(CacheAudioEviction, KeepsTheMostPlayedIdleClips) {
  AudioManager::Init(4, 16, 8);
  auto& cache = Access::Cache(Manager());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AudioManager::CacheAudio(CachedPath(i), false));
  // Clip 0 ends with a count of 3, clip 1 with 1, and clips 2 to 4 stay at 0.
  for (int i = 0; i < 3; ++i) AudioManager::PlaySFX(CachedPath(0));
  AudioManager::PlaySFX(CachedPath(1));
  EXPECT_EQ(cache.Find(CachedPath(0))->Priority(), 3u);
  EXPECT_EQ(cache.Find(CachedPath(1))->Priority(), 1u);
  // The effects must have ended before clearing, since a clip that is still playing is protected
  // and would hide the order by count.
  RunSeconds(0.2);

  // Going from five records to two drops the three that were never played. The next call, with a
  // target of 1, decides between counts 3 and 1.
  AudioManager::ClearAudio_BasedOnPriority(2);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_NE(cache.Find(CachedPath(0)), nullptr);
  EXPECT_NE(cache.Find(CachedPath(1)), nullptr);

  AudioManager::ClearAudio_BasedOnPriority(1);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_NE(cache.Find(CachedPath(0)), nullptr) << "played three times beats played once";

  AudioManager::ClearAudio_BasedOnPriority(5);
  EXPECT_EQ(cache.Count(), 1u) << "already under the target";
}

// Being in use weighs more than the play count: clip 0 was played three times but is idle and
// goes, while the long clip was played once and stays because it is sounding. The target is thus a
// goal, not a guarantee.
TEST_F(CacheAudioEviction, StopsAtAClipStillPlaying) {
  AudioManager::Init(4, 16, 8);
  auto& cache = Access::Cache(Manager());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AudioManager::CacheAudio(CachedPath(i), false));
  for (int i = 0; i < 3; ++i) AudioManager::PlaySFX(CachedPath(0));
  RunSeconds(0.2);
  const auto playing = AudioManager::PlaySFX("sound/long");
  ASSERT_TRUE(playing.IsPlaying());
  const auto loadedClip = cache.Find(CachedPath(1))->Clip();
  // The data is loaded by hand so that the check after eviction can tell a forgotten record from
  // an unloaded clip.
  ASSERT_TRUE(loadedClip->LoadAudioData());

  AudioManager::ClearAudio_BasedOnPriority(0);
  EXPECT_EQ(cache.Count(), 1u) << "the playing clip stays, above the target";
  EXPECT_NE(cache.Find("sound/long"), nullptr);
  EXPECT_TRUE(playing.IsPlaying());
  EXPECT_EQ(cache.Find(CachedPath(0)), nullptr) << "idle, however often it was played";
  EXPECT_EQ(loadedClip->LoadState(), engine::AudioDataLoadState::Loaded)
      << "evicted clips are only forgotten";

  // A new arrival at a full cache evicts idle clips only, the playing one first in line.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(AudioManager::CacheAudio(CachedPath(i), false));
  // The long clip is already there, so fourteen adds bring the cache to 15. The fifteenth evicts
  // down to 7 and then adds itself, which gives 8.
  EXPECT_EQ(cache.Count(), 16u - 8u);
  EXPECT_NE(cache.Find("sound/long"), nullptr);
}

// A record lists a source only as long as that source is playing the record's own clip. The play
// count is separate and does not fall when sources drop out.
TEST_F(ClipInfoChain, CountsPlaysAndForgetsSourcesThatStopped) {
  AudioManager::Init(4, 16, 8);
  const auto clip = world->GetResources().Load<engine::AudioClip>("sound/long");
  ASSERT_NE(clip, nullptr);
  // This record is built directly and belongs to no cache, so only the Chain calls below can
  // change its count.
  ClipInfo info("sound/long", clip);
  EXPECT_FALSE(info.HasValidChain());

  const auto& pool = Access::Pool(Manager());
  for (int i = 0; i < 2; ++i) {
    pool[static_cast<std::size_t>(i)]->SetClip(clip);
    pool[static_cast<std::size_t>(i)]->Play();
    info.Chain(pool[static_cast<std::size_t>(i)].Get());
  }
  EXPECT_EQ(info.Priority(), 2u);
  EXPECT_TRUE(info.HasValidChain());

  pool[0]->Stop();
  // The second source is still playing, but a different clip, so it no longer counts as a user of
  // this one.
  pool[1]->SetClip(world->GetResources().Load<engine::AudioClip>("sound/short"));
  pool[1]->Play();
  EXPECT_FALSE(info.HasValidChain()) << "one stopped, one plays another clip";
  EXPECT_EQ(info.ChainCount(), 0u);
  EXPECT_EQ(info.Priority(), 2u) << "the play count stays";
}

TEST_F(ClipInfoChain, ListsASourceRestartedOnTheClipOnce) {
  AudioManager::Init(4, 16, 8);
  const auto clip = world->GetResources().Load<engine::AudioClip>("sound/long");
  ASSERT_NE(clip, nullptr);
  // The last argument is not a starting play count: three plays give a priority of 3, not 5.
  ClipInfo info("sound/long", clip, 2);
  engine::AudioSource* source = Access::Pool(Manager())[0].Get();
  source->SetClip(clip);
  // The same source is chained three times. Its entry is reused while the count rises each time,
  // so the chain cannot grow with the number of plays.
  for (int i = 0; i < 3; ++i) {
    source->Play();
    info.Chain(source);
  }
  EXPECT_EQ(info.Priority(), 3u) << "every play counts";
  EXPECT_EQ(info.ChainCount(), 1u) << "the chain stays bounded by the sources";
  EXPECT_TRUE(info.HasValidChain());
}

TEST_F(ClipInfoChain, WarnsForNoSourceAndAfterFinalized) {
  AudioManager::Init(4, 16, 8);
  const auto clip = world->GetResources().Load<engine::AudioClip>("sound/short");
  ASSERT_TRUE(clip->LoadAudioData());
  ClipInfo info("sound/short", clip);
  test::LogCapture log;
  // The null source is refused before counting, so the priority stays at 0.
  info.Chain(nullptr);
  EXPECT_EQ(log.Count(LogType::Warning, "[ClipInfo - Chain] AudioSource is null !"), 1);
  EXPECT_EQ(info.Priority(), 0u);

  engine::AudioSource* source = Access::Pool(Manager())[0].Get();
  info.Chain(source);
  // Finalized drops the clip, resets the play count from 1 to 0 and unloads the audio data. The
  // record is then finished: a later Chain call warns and changes nothing.
  info.Finalized();
  EXPECT_EQ(info.Clip(), nullptr);
  EXPECT_EQ(info.Priority(), 0u);
  EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Unloaded);
  info.Chain(source);
  EXPECT_EQ(log.Count(LogType::Warning, "[ClipInfo - Chain] Linked is null !"), 1);
  EXPECT_EQ(info.Priority(), 0u);
  EXPECT_FALSE(info.HasValidChain());
}

}  // namespace
