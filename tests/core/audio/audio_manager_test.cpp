// The audio service: its objects and persistence, effect playback on the fixed pool, handles
// and the register of started sounds, music and the music list, muting, and the listener.
#include <gtest/gtest.h>

#include <limits>

#include "audio_manager_fixture.h"
#include "common/log_capture.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace {

using Corvantis::Core::Audio::AudioPlayInfo;
using engine::LogType;

using AudioManagerCreation = test::AudioManagerTest;
using AudioManagerEffects = test::AudioManagerTest;
using AudioManagerMusic = test::AudioManagerTest;
using AudioManagerMute = test::AudioManagerTest;
using AudioManagerListener = test::AudioManagerTest;

// Init asks here for limits of 4 and 2, below the smallest the cache accepts, so the values read
// back later are 16 and 8. The manager's objects are checked by their place under its own
// transform, and the address taken at the start is compared again after a second Init and after a
// scene load, so a silently rebuilt manager would be noticed.
TEST_F(AudioManagerCreation, BuildsItsObjectsOnceAndSurvivesSceneLoads) {
  AudioManager::Init(4, 4, 2);
  AudioManager& manager = Manager();
  // This call asks for eight sources and larger limits. The pool of four and the limits of 16 and
  // 8 checked further down show that its arguments are dropped as well.
  AudioManager::Init(8, 64, 32);
  EXPECT_EQ(&Manager(), &manager) << "later calls do nothing";

  engine::GameObject* root = manager.GetGameObject();
  EXPECT_EQ(root->Name(), "AudioManager");
  engine::Transform* tf = root->GetTransform();
  ASSERT_NE(tf->Find("Listener"), nullptr);
  EXPECT_EQ(Access::Listener(manager)->GetTransform(), tf->Find("Listener"));
  engine::AudioSource* bgm = Access::Bgm(manager);
  ASSERT_NE(bgm, nullptr);
  EXPECT_EQ(bgm->GetTransform(), tf->Find("BGM"));
  EXPECT_EQ(bgm->SpatialBlend(), 0.0f);
  EXPECT_EQ(bgm->Priority(), 200);
  EXPECT_FALSE(bgm->PlayOnAwake());

  // The pool's order matters, because other tests address sources by index: entry 0 must be
  // SFX_00, entry 1 SFX_01, and so on.
  const auto& pool = Access::Pool(manager);
  ASSERT_EQ(pool.size(), 4u);
  const char* names[] = {"SFXPool/SFX_00", "SFXPool/SFX_01", "SFXPool/SFX_02", "SFXPool/SFX_03"};
  for (std::size_t i = 0; i < pool.size(); ++i) {
    ASSERT_TRUE(pool[i]);
    EXPECT_EQ(pool[i]->GetTransform(), tf->Find(names[i]));
    EXPECT_FALSE(pool[i]->PlayOnAwake());
  }
  // An index of -1 means no source has been used yet, so the first effect starts its search at 0.
  EXPECT_EQ(Access::LastPlayedIndex(manager), -1);
  // The minimums apply: eviction at 16 − 1 records, down to 8 − 1.
  EXPECT_EQ(Access::Cache(manager).AutoClearCondition(), 16);
  EXPECT_EQ(Access::Cache(manager).AutoClearTargetCount(), 8);

  // The scene builds an object of its own, so finding Board afterwards proves that the load really
  // ran and that the manager did not survive merely because nothing happened.
  world->GetScenes().RegisterScene(1, "Game", [](engine::World& w) { w.CreateGameObject("Board"); });
  ASSERT_TRUE(world->GetScenes().LoadScene(1));
  EXPECT_EQ(Access::Instance(), &manager) << "kept through the scene load";
  EXPECT_NE(world->Find("Board"), nullptr);
}

// No Init comes first. The query itself has to build the manager, which then gets 64 sources,
// eviction at 64 and a target of 32. Code that wants other sizes must call Init before its first
// static call, since a later Init is ignored.
TEST_F(AudioManagerCreation, StaticCallsCreateTheDefaultManager) {
  EXPECT_FALSE(AudioManager::IsPlayingBGM());
  EXPECT_EQ(Access::Pool(Manager()).size(), 64u);
  EXPECT_EQ(Access::Cache(Manager()).AutoClearCondition(), 64);
  EXPECT_EQ(Access::Cache(Manager()).AutoClearTargetCount(), 32);
}

// Eviction runs before the new record is added. With a condition of 16 and a target of 8, the add
// that finds 15 records cuts them to 7 and then stores its own, which leaves 8.
TEST_F(AudioManagerCreation, CacheEvictsAtFifteenDownToSevenWithTheMinimums) {
  AudioManager::Init(4, 4, 2);
  auto& cache = Access::Cache(Manager());
  // Nothing is played here, so all fifteen records are idle and free to be evicted by the next
  // add.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(AudioManager::CacheAudio(CachedPath(i), false));
  EXPECT_EQ(cache.Count(), 15u);
  // The second argument asks for the clip's data to be loaded at once, which the load state below
  // confirms.
  ASSERT_TRUE(AudioManager::CacheAudio(CachedPath(15), true));
  EXPECT_EQ(cache.Count(), 8u) << "seven kept, then the new one";
  ASSERT_NE(cache.Find(CachedPath(15)), nullptr);
  EXPECT_EQ(cache.Find(CachedPath(15))->Clip()->LoadState(), engine::AudioDataLoadState::Loaded)
      << "preloaded";
  ASSERT_TRUE(AudioManager::CacheAudio(CachedPath(15), false));
  EXPECT_EQ(cache.Count(), 8u) << "a cached path is not added again";
}

TEST_F(AudioManagerEffects, PlaysOnAFreeSourceWithTheSettingsAsked) {
  AudioManager::Init(4, 16, 8);
  // Volume is the second argument and pitch the third. Both differ from 1 so that a dropped or
  // swapped argument shows up on the source.
  const AudioPlayInfo info = AudioManager::PlaySFX("sound/short", 0.25f, 1.5f);
  ASSERT_TRUE(info.IsPlaying());
  engine::AudioSource* source = info.Source();
  EXPECT_EQ(source, Access::Pool(Manager())[0].Get());
  EXPECT_EQ(source->Clip()->Name(), "short");
  EXPECT_FLOAT_EQ(source->Volume(), 0.25f);
  EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
  EXPECT_FALSE(source->Loop());
  // The play count starts at 0 and goes up by one for a play by path.
  EXPECT_EQ(Access::Cache(Manager()).Find("sound/short")->Priority(), 1u);

  // The finish time is on the game clock: clip length plus delay, pitch not counted.
  const float now = engine::Time::GameTime();
  // At pitch 1.5 the sound itself ends sooner, yet the handle still reports the full clip length
  // from now.
  EXPECT_FLOAT_EQ(info.FinishAt(), now + SHORT_SECONDS);
  // The last two arguments are the loop flag and a start delay of half a second, which is added to
  // the finish time.
  const AudioPlayInfo delayed = AudioManager::PlaySFX("sound/short", 1.0f, 1.0f, false, 0.5f);
  EXPECT_TRUE(delayed.IsPlaying()) << "waiting to start counts as playing";
  EXPECT_FLOAT_EQ(delayed.FinishAt(), now + SHORT_SECONDS + 0.5f);

  // The clock passes 0.2 s, enough for the undelayed clip but not for the one still waiting out
  // its 0.5 s. After 0.7 s in total both have ended.
  RunSeconds(0.2);
  EXPECT_FALSE(info.IsPlaying());
  EXPECT_TRUE(delayed.IsPlaying());
  RunSeconds(0.5);
  EXPECT_FALSE(delayed.IsPlaying());
}

// When every source is busy the call takes nothing over: the running sounds keep their sources,
// and the caller gets a handle with no source, no clip and a finish time of 0. Callers must
// therefore expect Source() to be null.
TEST_F(AudioManagerEffects, AFifthEffectOnAPoolOfFourWarnsAndGetsTheEmptyHandle) {
  AudioManager::Init(4, 16, 8);
  // No frame runs between these plays, so all four sources are still busy when the fifth effect
  // asks for one.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(AudioManager::PlaySFX("sound/long").IsPlaying());
  test::LogCapture log;
  const AudioPlayInfo fifth = AudioManager::PlaySFX("sound/long");
  EXPECT_EQ(log.Count(LogType::Warning, "[AudioManager - GetSource] Need more SFX's Source !"), 1);
  EXPECT_EQ(log.Count(LogType::Error), 0);
  EXPECT_FALSE(fifth.IsPlaying());
  EXPECT_EQ(fifth.Source(), nullptr);
  EXPECT_EQ(fifth.Clip(), nullptr);
  EXPECT_EQ(fifth.FinishAt(), 0.0f);
  // The clip was found in the cache, but its play count rises only when a source was really
  // obtained, so it stays at 4.
  EXPECT_EQ(Access::Cache(Manager()).Find("sound/long")->Priority(), 4u) << "not counted";
}

// The search begins one past the last used index, not at 0, so sources are taken in rotation.
TEST_F(AudioManagerEffects, SearchesOnFromTheLastSourceUsedAndWraps) {
  AudioManager::Init(4, 16, 8);
  const auto& pool = Access::Pool(Manager());
  // The accessor returns a reference, so the test can set the manager's index itself. From 2 in a
  // pool of four the search goes to 3, wraps to 0, then takes 1 and 2.
  Access::LastPlayedIndex(Manager()) = 2;
  for (std::size_t expected : {3u, 0u, 1u, 2u}) {
    EXPECT_EQ(AudioManager::PlaySFX("sound/long").Source(), pool[expected].Get());
    EXPECT_EQ(Access::LastPlayedIndex(Manager()), static_cast<int>(expected));
  }

  // Busy sources are passed over; an index outside the pool starts again at 0.
  pool[0]->Stop();
  // With 0 and 3 free and the index at 7, the first play starts at 0 and takes it. The second
  // begins at 1, passes busy 1 and 2, and takes 3.
  pool[3]->Stop();
  Access::LastPlayedIndex(Manager()) = 7;
  EXPECT_EQ(AudioManager::PlaySFX("sound/short").Source(), pool[0].Get());
  EXPECT_EQ(AudioManager::PlaySFX("sound/short").Source(), pool[3].Get());
}

// A looping sound has no finish time, so its handle is judged by the source: it must be playing,
// and playing the clip the handle was made for. That second condition keeps an old handle from
// claiming a source that has been reused.
TEST_F(AudioManagerEffects, ALoopingHandlePlaysUntilStoppedOrGivenAnotherClip) {
  AudioManager::Init(4, 16, 8);
  const AudioPlayInfo loop = AudioManager::PlaySFX("sound/short", 1.0f, 1.0f, true);
  EXPECT_EQ(loop.FinishAt(), std::numeric_limits<float>::max());
  // A full second is several times the length of the short clip, so a sound that did not loop
  // would have ended by now.
  RunSeconds(1.0);
  EXPECT_TRUE(loop.IsPlaying());
  AudioManager::StopAudio_PlayInfo(loop);
  EXPECT_FALSE(loop.IsPlaying());
  EXPECT_EQ(loop.Source()->Clip(), nullptr) << "stopping takes the clip away";

  const AudioPlayInfo again = AudioManager::PlaySFX("sound/short", 1.0f, 1.0f, true);
  ASSERT_TRUE(again.IsPlaying());
  // The clip is swapped directly on the source, without the manager. The source is playing, so
  // only the clip comparison can make the handle report false.
  again.Source()->SetClip(world->GetResources().Load<engine::AudioClip>("sound/long"));
  again.Source()->Play();
  EXPECT_FALSE(again.IsPlaying()) << "the source now plays another clip";
}

// The clip is looked up before a source is searched for. A bad path therefore leaves the pool, the
// cache, the register and the last used index as they were, and costs two warnings: one from the
// attempt to cache the clip and one from the lookup after it.
TEST_F(AudioManagerEffects, AMissingClipWarnsTwiceAndRegistersNothing) {
  AudioManager::Init(4, 16, 8);
  test::LogCapture log;
  const AudioPlayInfo info = AudioManager::PlaySFX("sound/missing");
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].condition, "[CacheAudio - OnPreloadAudio] Clip(sound/missing) is null !");
  EXPECT_EQ(log.Entries()[1].condition, "[CacheAudio - GetClipInfo] Clip(sound/missing) is null !");
  EXPECT_EQ(log.Count(LogType::Warning), 2);
  EXPECT_FALSE(info.IsPlaying());
  EXPECT_EQ(info.Source(), nullptr);
  EXPECT_EQ(Access::Cache(Manager()).Count(), 0u);
  EXPECT_EQ(Access::PlayList(Manager()).Count(AudioManager::DefaultKey()), 0u);
  EXPECT_EQ(Access::LastPlayedIndex(Manager()), -1) << "no source was taken";
  // CacheAudio reports the failed load through its result, which callers can test without reading
  // the log.
  EXPECT_FALSE(AudioManager::CacheAudio("sound/missing", false));
}

// Each sound is registered under a key: the address the caller passed, or the default key when
// none was given. Stopping by key ends the sounds under that key and empties its entry.
TEST_F(AudioManagerEffects, StopsRegisteredSoundsByKey) {
  AudioManager::Init(4, 16, 8);
  // Only the address of this variable serves as the key; its value plays no part.
  const int owner = 0;
  const AudioPlayInfo keyed = AudioManager::PlaySFX(&owner, "sound/long");
  const AudioPlayInfo plain = AudioManager::PlaySFX("sound/long");
  // This overload takes the clip itself and bypasses the cache, so the play count stays at 2. The
  // sound is still registered under the default key, next to the one played by path.
  const AudioPlayInfo byClip =
      AudioManager::PlaySFX(world->GetResources().Load<engine::AudioClip>("sound/long"));
  EXPECT_EQ(Access::PlayList(Manager()).Count(&owner), 1u);
  EXPECT_EQ(Access::PlayList(Manager()).Count(AudioManager::DefaultKey()), 2u);
  EXPECT_EQ(Access::Cache(Manager()).Find("sound/long")->Priority(), 2u)
      << "a clip given directly is not counted";

  // A null key does not stand for the default key: the two sounds registered there keep playing.
  AudioManager::StopAudio_TargetKey(nullptr);
  EXPECT_TRUE(keyed.IsPlaying());
  EXPECT_TRUE(plain.IsPlaying());
  EXPECT_TRUE(byClip.IsPlaying());

  AudioManager::StopAudio_TargetKey(&owner);
  EXPECT_FALSE(keyed.IsPlaying());
  EXPECT_TRUE(plain.IsPlaying());
  EXPECT_EQ(Access::PlayList(Manager()).Count(&owner), 0u);

  // Stopping everything covers the default key too, which the two earlier calls left alone.
  AudioManager::StopAudio_All();
  EXPECT_FALSE(plain.IsPlaying());
  EXPECT_FALSE(byClip.IsPlaying());
  EXPECT_EQ(Access::PlayList(Manager()).Count(AudioManager::DefaultKey()), 0u);
}

// Ended sounds are not removed from the register as time passes. They go when another sound is
// added under the same key: three short effects are listed, they end, and the next play drops all
// three and leaves only itself.
TEST_F(AudioManagerEffects, RegisterDropsEndedSoundsWhenTheKeyIsUsedAgain) {
  AudioManager::Init(4, 16, 8);
  const int owner = 0;
  for (int i = 0; i < 3; ++i) AudioManager::PlaySFX(&owner, "sound/short");
  EXPECT_EQ(Access::PlayList(Manager()).Count(&owner), 3u) << "pruned only on later adds";
  RunSeconds(0.2);
  AudioManager::PlaySFX(&owner, "sound/long");
  EXPECT_EQ(Access::PlayList(Manager()).Count(&owner), 1u);
}

TEST_F(AudioManagerEffects, ClearAllStopsEverythingAndUnloadsTheCache) {
  AudioManager::Init(4, 16, 8);
  const AudioPlayInfo info = AudioManager::PlaySFX("sound/long");
  // The test keeps its own reference to the clip, so that its load state can still be read after
  // the cache has let go of the record.
  const auto clip = info.Clip();
  // The data is loaded first so that the Unloaded state below can only come from the clearing.
  // This is what sets ClearAudio_All apart from eviction, which forgets a record and leaves its
  // data loaded.
  ASSERT_TRUE(clip->LoadAudioData());
  AudioManager::ClearAudio_All();
  EXPECT_FALSE(info.IsPlaying());
  EXPECT_EQ(Access::Cache(Manager()).Count(), 0u);
  EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Unloaded);
}

TEST_F(AudioManagerMusic, PlaysOnTheMusicSourceAndAMissingPathStillStopsIt) {
  AudioManager::Init(4, 16, 8);
  // The loop flag is left out, and music loops by default, hence the endless finish time. PlaySFX
  // without the flag plays once.
  const AudioPlayInfo music = AudioManager::PlayBGM("sound/long", 0.5f);
  ASSERT_TRUE(music.IsPlaying());
  EXPECT_EQ(music.Source(), Access::Bgm(Manager()));
  EXPECT_TRUE(music.Source()->Loop());
  EXPECT_EQ(music.FinishAt(), std::numeric_limits<float>::max());
  EXPECT_TRUE(AudioManager::IsPlayingBGM());

  test::LogCapture log;
  // A failed request is not a request without effect: the old track is stopped although nothing
  // can replace it. Whoever wants the music to go on must be sure of the path first.
  const AudioPlayInfo none = AudioManager::PlayBGM("sound/missing");
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_EQ(none.Source(), nullptr);
  EXPECT_FALSE(AudioManager::IsPlayingBGM());
  EXPECT_EQ(log.Count(LogType::Warning, "Clip(sound/missing) is null !"), 2);

  const auto clip = world->GetResources().Load<engine::AudioClip>("sound/short");
  // With the loop flag off the music source plays the clip once, so it falls silent within the 0.2
  // s run below.
  const AudioPlayInfo direct = AudioManager::PlayBGM(clip, 1.0f, 1.0f, false);
  ASSERT_TRUE(direct.IsPlaying());
  EXPECT_EQ(direct.Clip(), clip);
  EXPECT_EQ(Access::Cache(Manager()).Find("sound/short"), nullptr) << "a clip given directly";
  RunSeconds(0.2);
  EXPECT_FALSE(AudioManager::IsPlayingBGM());
}

TEST_F(AudioManagerMusic, ListPlaysEachClipInTurnAndEnds) {
  AudioManager::Init(4, 16, 8);
  AudioManager& manager = Manager();
  engine::AudioSource* bgm = Access::Bgm(manager);
  // The empty entry in the middle is passed over, and the last argument turns looping of the list
  // off.
  const AudioPlayInfo info = AudioManager::PlayBGMList({"sound/short", "", "sound/c00"}, 1.0f,
                                                       1.0f, false);
  ASSERT_TRUE(info.IsPlaying()) << "the first clip starts at once";
  EXPECT_EQ(bgm->Clip()->Name(), "short");
  // The tracks must not loop on the source, because the routine moves on when the current track
  // ends; a looping track would hold the list for good.
  EXPECT_FALSE(bgm->Loop()) << "each track plays once";
  EXPECT_FALSE(Access::MusicListRoutine(manager).IsNone());

  // The clip on the source shows which track the list has reached. The second argument limits the
  // wait, so a stuck list fails the test instead of hanging it.
  ASSERT_TRUE(driver->RunUntil([&] { return bgm->Clip()->Name() == "c00"; }, 60));
  EXPECT_TRUE(bgm->IsPlaying());
  // An empty routine handle is the sign that the list is over. It must be cleared at the end, not
  // left pointing at a finished routine.
  ASSERT_TRUE(driver->RunUntil([&] { return Access::MusicListRoutine(manager).IsNone(); }, 60));
  EXPECT_FALSE(bgm->IsPlaying());
}

// PlayBGMList repeats by default. Seeing c01 and then c00 again proves the wrap-around, since c00
// is also the first track.
TEST_F(AudioManagerMusic, LoopingListStartsOverUntilStopped) {
  AudioManager::Init(4, 16, 8);
  AudioManager& manager = Manager();
  engine::AudioSource* bgm = Access::Bgm(manager);
  AudioManager::PlayBGMList({"sound/c00", "sound/c01"});
  ASSERT_TRUE(driver->RunUntil([&] { return bgm->Clip()->Name() == "c01"; }, 60));
  ASSERT_TRUE(driver->RunUntil([&] { return bgm->Clip()->Name() == "c00"; }, 60));
  // Both the routine and the source have to stop. If only the source did, the routine would take
  // the silence for the end of a track and start the next; the half second that follows would
  // reveal that.
  AudioManager::StopBGMList();
  EXPECT_TRUE(Access::MusicListRoutine(manager).IsNone());
  EXPECT_FALSE(AudioManager::IsPlayingBGM());
  RunSeconds(0.5);
  EXPECT_FALSE(AudioManager::IsPlayingBGM());
}

// No frame is run after the call. The routine has to try every entry, find none playable and
// finish before PlayBGMList returns, so the handle is empty and no routine is left behind.
TEST_F(AudioManagerMusic, ListOfMissingClipsEndsAtOnce) {
  AudioManager::Init(4, 16, 8);
  test::LogCapture log;
  const AudioPlayInfo info = AudioManager::PlayBGMList({"sound/missing", ""});
  EXPECT_FALSE(info.IsPlaying());
  EXPECT_TRUE(Access::MusicListRoutine(Manager()).IsNone());
  EXPECT_EQ(log.Count(LogType::Warning), 2);
}

TEST_F(AudioManagerMusic, WithoutAMusicSourceALoopingListGivesUp) {
  AudioManager::Init(4, 16, 8);
  // Only the music source's object is destroyed. The manager stays alive and has to notice that
  // its source is gone.
  world->DestroyImmediate(Access::Bgm(Manager())->GetGameObject());
  test::LogCapture log;
  EXPECT_EQ(AudioManager::PlayBGM("sound/long").Source(), nullptr);

  // Two tracks, looping, none of which can start: the misses still add up across the
  // wrap-around, so the call comes back and the routine ends.
  const AudioPlayInfo info = AudioManager::PlayBGMList({"sound/c00", "sound/c01"});
  EXPECT_FALSE(info.IsPlaying());
  EXPECT_TRUE(Access::MusicListRoutine(Manager()).IsNone());
  EXPECT_FALSE(AudioManager::IsPlayingBGM());
  EXPECT_EQ(log.Count(LogType::Error), 0);
}

// Effects and music have separate mute flags. Each setter updates its own sources and leaves the
// other group alone, and the effects flag is checked in the preferences as an integer, 1 for muted
// and 0 for not.
TEST_F(AudioManagerMute, MutingEffectsMutesEverySourceAndIsRemembered) {
  AudioManager::Init(4, 16, 8);
  EXPECT_FALSE(AudioManager::IsMuteSFX());
  AudioManager::SetIsMuteSFX(true);
  EXPECT_TRUE(AudioManager::IsMuteSFX());
  for (const auto& source : Access::Pool(Manager())) EXPECT_TRUE(source->Mute());
  EXPECT_FALSE(Access::Bgm(Manager())->Mute());
  EXPECT_EQ(world->GetPreferences().GetInt("IsMuteSFX"), 1);

  // The next run reads the preference when the manager is made.
  driver->RunFrame();
  // The new world uses the same data directory, which is how the stored flag reaches it. The pool
  // size of 3 confirms that a new manager was made rather than the old one kept.
  StartWorld(data.Path());
  AudioManager::Init(3, 16, 8);
  EXPECT_TRUE(AudioManager::IsMuteSFX());
  ASSERT_EQ(Access::Pool(Manager()).size(), 3u);
  for (const auto& source : Access::Pool(Manager())) EXPECT_TRUE(source->Mute());
  EXPECT_FALSE(Access::Bgm(Manager())->Mute());

  AudioManager::SetIsMuteSFX(false);
  AudioManager::SetIsMuteBGM(true);
  for (const auto& source : Access::Pool(Manager())) EXPECT_FALSE(source->Mute());
  EXPECT_TRUE(Access::Bgm(Manager())->Mute());
  EXPECT_TRUE(AudioManager::IsMuteBGM());
  // The fallback of -1 tells a stored 0 apart from a missing entry, so turning mute off must write
  // the value and not just delete it.
  EXPECT_EQ(world->GetPreferences().GetInt("IsMuteSFX", -1), 0);
}

TEST_F(AudioManagerListener, FollowsItsTargetUntilTheTargetIsGone) {
  AudioManager::Init(4, 16, 8);
  AudioManager& manager = Manager();
  engine::Transform* ear = Access::Listener(manager)->GetTransform();
  AudioManager::SetListener_Position({1.0f, 2.0f, 3.0f});
  EXPECT_TRUE(engine::VectorsEqual(ear->Position(), {1.0f, 2.0f, 3.0f}));

  engine::GameObject* hero = world->CreateGameObject("Hero");
  hero->GetTransform()->SetPosition({4.0f, 0.0f, 0.0f});
  // The position is copied during this call, before any frame runs; the check below comes before
  // the first RunFrame.
  AudioManager::SetListener_AutoPositioning(hero->GetTransform());
  EXPECT_TRUE(engine::VectorsEqual(ear->Position(), {4.0f, 0.0f, 0.0f})) << "from the first frame";
  hero->GetTransform()->SetPosition({5.0f, 0.0f, 1.0f});
  driver->RunFrame();
  EXPECT_TRUE(engine::VectorsEqual(ear->Position(), {5.0f, 0.0f, 1.0f}));

  // Destroying the target does not move the listener. On the next frame the routine sees that the
  // target is gone and ends, and the listener stays at the last position it copied.
  world->DestroyImmediate(hero);
  driver->RunFrame();
  EXPECT_TRUE(Access::FollowRoutine(manager).IsNone());
  EXPECT_TRUE(engine::VectorsEqual(ear->Position(), {5.0f, 0.0f, 1.0f}));
}

// Following needs both a target and a listener. Whichever is missing, the call logs its own
// warning and leaves no routine running.
TEST_F(AudioManagerListener, FollowingNothingWarns) {
  AudioManager::Init(4, 16, 8);
  test::LogCapture log;
  AudioManager::SetListener_AutoPositioning(nullptr);
  EXPECT_EQ(log.Count(LogType::Warning,
                      "[AudioManager - CoroutineListener_AutoPositioning] Target is null !"),
            1);
  EXPECT_TRUE(Access::FollowRoutine(Manager()).IsNone());

  // Now the target is valid and the listener is gone. One log capture serves both halves, because
  // the two messages differ and are counted by their text.
  world->DestroyImmediate(Access::Listener(Manager())->GetGameObject());
  engine::GameObject* hero = world->CreateGameObject("Hero");
  AudioManager::SetListener_AutoPositioning(hero->GetTransform());
  EXPECT_EQ(log.Count(LogType::Warning,
                      "[AudioManager - CoroutineListener_AutoPositioning] Listener is null !"),
            1);
  EXPECT_TRUE(Access::FollowRoutine(Manager()).IsNone());
}

}  // namespace
