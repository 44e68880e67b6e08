// AudioManager: creation of the service object, effect and music playback, the music list,
// the listener and the mute preferences.
#include "core/audio/audio_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Corvantis::Core::Audio {

namespace {

// Builds one long-lived service object and plays effects and music through audio sources it
// creates once and reuses. Static operations fetch the instance, which is created on demand, and
// do nothing when that fails. A play call resolves a path to a clip through the cache, configures
// and starts a source, then registers a handle so the sound can be stopped by key later. Effects
// take turns on a fixed pool, while music has a single source shared by the direct calls and the
// list routine. The list and the listener follow run as coroutines whose stored handles must be
// cleared when they end.
constexpr const char* PREF_MUTE_BGM = "IsMuteBGM";
constexpr const char* PREF_MUTE_SFX = "IsMuteSFX";
constexpr int BGM_PRIORITY = 200;

// Its address is the register's key for sounds started without one.
constexpr char DEFAULT_KEY_TAG = 0;

// Builds the music source and the pool sources alike. Play-on-awake is switched off, so nothing
// sounds until one of the internal play methods starts it. Callers keep the result in a Ref and
// test it before use.
engine::AudioSource* AddSource(engine::World& world, std::string name, engine::Transform* parent) {
  engine::GameObject* object = world.CreateGameObject(std::move(name), parent);
  auto* source = object->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  return source;
}

}  // namespace

engine::Ref<AudioManager> AudioManager::_instance;

// Passing this key to StopAudio_TargetKey stops the sounds started without a key, music included,
// whereas a null key there does nothing.
const void* AudioManager::DefaultKey() { return &DEFAULT_KEY_TAG; }

void AudioManager::Init(int sfxPoolingCount, int autoClearCondition, int autoClearTargetCount) {
  // The first call fixes the pool and cache sizes, and the arguments of later calls are ignored.
  // An implicit creation through Instance() counts as the first call, so custom sizes need Init to
  // run before other operations.
  if (_instance) return;
  engine::World* world = engine::World::Current();
  if (world == nullptr) {
    engine::Debug::LogWarning("[AudioManager - Init] No world to create the audio manager in !");
    return;
  }
  engine::GameObject* object = world->CreateGameObject("AudioManager");
  auto* manager = object->AddComponent<AudioManager>();
  _instance = manager;
  manager->OnInit(sfxPoolingCount, autoClearCondition, autoClearTargetCount);
  world->SetPersistent(object);
}

// Can still return null when Init finds no current world, so callers test the result.
AudioManager* AudioManager::Instance() {
  if (!_instance) Init(64, 64, 32);
  return _instance.Get();
}

void AudioManager::OnInit(int sfxPoolingCount, int autoClearCondition,
                          int autoClearTargetCount) {
  engine::World& world = GetWorld();
  // The audio system registers the clip loader with the world's resources.
  engine::AudioSystem::Of(world);
  engine::Transform* root = GetTransform();

  engine::GameObject* listenerObject = world.CreateGameObject("Listener", root);
  _listener = listenerObject->AddComponent<engine::AudioListener>();

  engine::AudioSource* bgm = AddSource(world, "BGM", root);
  bgm->SetSpatialBlend(0.0f);
  bgm->SetPriority(BGM_PRIORITY);
  _bgm = bgm;

  engine::GameObject* pool = world.CreateGameObject("SFXPool", root);
  // A negative count becomes 0 before the cast to size_t, where -1 would turn into a huge
  // reservation.
  const int count = std::max(0, sfxPoolingCount);
  _sfxPool.clear();
  _sfxPool.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The number is padded to two digits, so index 5 gives SFX_05 and index 100 gives SFX_100.
    _sfxPool.emplace_back(AddSource(world, fmt::format("SFX_{:02}", i), pool->GetTransform()));
  }

  // Every source of the manager, the music one included, may play the same clip at once; a
  // key's list holds one more while a new sound is added before the ended ones are pruned.
  // Reserved now, chaining and registering never allocate during play.
  const auto sources = static_cast<std::size_t>(count) + 1;
  // With 64 effect sources, sources is 65: the cache gets a chain capacity of 65 and the play list
  // a capacity of 66 per key. The Audio:: qualifier is needed because the static method CacheAudio
  // hides the type of the same name inside this class.
  _cachedAudio =
      std::make_unique<Audio::CacheAudio>(autoClearCondition, autoClearTargetCount, sources);
  _cachedAudio->SetResources(&world.GetResources());
  _playList = std::make_unique<AudioPlayList>(sources + 1);
  // With -1 the first search in GetSource begins at index 0.
  _lastPlayedIndex = -1;

  engine::PreferenceStore& prefs = world.GetPreferences();
  // SetMute writes straight to the sources, so the stored flags can be applied only after the
  // music source and the pool exist.
  if (prefs.GetInt(PREF_MUTE_BGM) == 1) SetMute(true, true);
  if (prefs.GetInt(PREF_MUTE_SFX) == 1) SetMute(false, true);
}

// Mute preferences.

bool AudioManager::IsMuteBGM() { return engine::Preferences::GetInt(PREF_MUTE_BGM) == 1; }

void AudioManager::SetIsMuteBGM(bool mute) {
  engine::Preferences::SetInt(PREF_MUTE_BGM, mute ? 1 : 0);
  // Without a manager only the preference changes.
  if (AudioManager* manager = Instance()) manager->SetMute(true, mute);
}

bool AudioManager::IsMuteSFX() { return engine::Preferences::GetInt(PREF_MUTE_SFX) == 1; }

void AudioManager::SetIsMuteSFX(bool mute) {
  engine::Preferences::SetInt(PREF_MUTE_SFX, mute ? 1 : 0);
  if (AudioManager* manager = Instance()) manager->SetMute(false, mute);
}

// Changes the sources only and leaves the stored preference alone, which is why the public setters
// write both. Sources that no longer exist are skipped.
void AudioManager::SetMute(bool isBGM, bool mute) {
  if (isBGM) {
    if (engine::AudioSource* bgm = _bgm.Get()) bgm->SetMute(mute);
    return;
  }
  for (const auto& ref : _sfxPool) {
    if (engine::AudioSource* source = ref.Get()) source->SetMute(mute);
  }
}

bool AudioManager::IsPlayingBGM() {
  // Even this query creates the manager when there is none.
  AudioManager* manager = Instance();
  if (manager == nullptr) return false;
  const engine::AudioSource* bgm = manager->_bgm.Get();
  return bgm != nullptr && bgm->IsPlaying();
}

// Cache.

bool AudioManager::CacheAudio(std::string_view resourcePath, bool preloadData) {
  AudioManager* manager = Instance();
  if (manager == nullptr || manager->_cachedAudio == nullptr) return false;
  if (!manager->_cachedAudio->Cache(resourcePath, preloadData)) return false;
  // A preloaded clip goes to the output now, so that its first play allocates nothing.
  if (preloadData) {
    // Cache has just succeeded, so a plain lookup is enough and triggers no further load or
    // eviction.
    const ClipInfo* info = manager->_cachedAudio->Find(resourcePath);
    if (info != nullptr && info->Clip() != nullptr) {
      engine::AudioSystem::Of(manager->GetWorld()).PrepareClip(info->Clip());
    }
  }
  return true;
}

void AudioManager::ClearAudio_All() {
  AudioManager* manager = Instance();
  if (manager == nullptr) return;
  // Sounds are stopped before the cache finalizes the records whose clips they may be playing.
  if (manager->_playList) manager->_playList->StopAudio_All();
  if (manager->_cachedAudio) manager->_cachedAudio->ClearAudio_All();
}

void AudioManager::ClearAudio_BasedOnPriority(int targetRemaingCount) {
  AudioManager* manager = Instance();
  if (manager == nullptr || manager->_cachedAudio == nullptr) return;
  manager->_cachedAudio->ClearAudio_BasedOnPriority(targetRemaingCount);
}

// Register of started sounds.

AudioPlayInfo AudioManager::GeneratePlayInfo(const void* key, engine::AudioSource* source,
                                             float delay) {
  // The handle reads the clip and the loop flag from the source, so the source must be fully
  // configured before this call.
  AudioPlayInfo info(source, delay);
  if (_playList) _playList->AddPlayDict(key != nullptr ? key : DefaultKey(), info);
  return info;
}

void AudioManager::StopAudio_All() {
  AudioManager* manager = Instance();
  if (manager != nullptr && manager->_playList) manager->_playList->StopAudio_All();
}

void AudioManager::StopAudio_TargetKey(const void* key) {
  AudioManager* manager = Instance();
  if (manager != nullptr && manager->_playList) manager->_playList->StopAudio_TargetKey(key);
}

// Works on the handle alone and needs no manager. The register keeps its copy of the handle until
// the next prune or stop.
void AudioManager::StopAudio_PlayInfo(const AudioPlayInfo& info) { info.Stop(); }

// Sources.

engine::AudioSource* AudioManager::GetSource(bool isBGM) {
  // The music source is returned even while it plays; OnPlayBGM_Internal decides what happens to
  // the running music.
  if (isBGM) return _bgm.Get();
  const int count = static_cast<int>(_sfxPool.size());
  // The search starts just after the source used last, so sources are taken in turn. With 4
  // sources and last index 2 it tries 3, 0, 1, 2; after index 3 the start wraps to 0. An empty
  // pool skips the loop, so the modulo never divides by zero.
  int start = _lastPlayedIndex + 1;
  if (start < 0 || start >= count) start = 0;
  for (int step = 0; step < count; ++step) {
    const int index = (start + step) % count;
    engine::AudioSource* source = _sfxPool[static_cast<std::size_t>(index)].Get();
    if (source != nullptr && !source->IsPlaying()) {
      // Recorded only on success, so a failed search leaves the starting point where it was.
      _lastPlayedIndex = index;
      return source;
    }
  }
  engine::Debug::LogWarning("[AudioManager - GetSource] Need more SFX's Source !");
  return nullptr;
}

// Effects.

AudioPlayInfo AudioManager::PlaySFX(std::string_view resourcePath, float volume, float pitch,
                                    bool loop, float delay, const PlayOption3D& option3D) {
  return PlaySFX(nullptr, resourcePath, volume, pitch, loop, delay, option3D);
}

AudioPlayInfo AudioManager::PlaySFX(const void* key, std::string_view resourcePath, float volume,
                                    float pitch, bool loop, float delay,
                                    const PlayOption3D& option3D) {
  AudioManager* manager = Instance();
  if (manager == nullptr) return {};
  return manager->OnPlaySFX(key, resourcePath, volume, pitch, loop, delay, option3D);
}

AudioPlayInfo AudioManager::PlaySFX(const std::shared_ptr<const engine::AudioClip>& clip,
                                    float volume, float pitch, bool loop, float delay,
                                    const PlayOption3D& option3D) {
  return PlaySFX(nullptr, clip, volume, pitch, loop, delay, option3D);
}

AudioPlayInfo AudioManager::PlaySFX(const void* key,
                                    const std::shared_ptr<const engine::AudioClip>& clip,
                                    float volume, float pitch, bool loop, float delay,
                                    const PlayOption3D& option3D) {
  AudioManager* manager = Instance();
  if (manager == nullptr) return {};
  return manager->OnPlaySFX(key, clip, volume, pitch, loop, delay, option3D);
}

AudioPlayInfo AudioManager::OnPlaySFX(const void* key, std::string_view resourcePath,
                                      float volume, float pitch, bool loop, float delay,
                                      const PlayOption3D& option3D) {
  if (_cachedAudio == nullptr) return {};
  // The pointer leads into the cache's own record, so it must not be kept across a later cache
  // call that could evict that record. It is used up within this method.
  ClipInfo* info = _cachedAudio->GetClipInfo(resourcePath, false);
  if (info == nullptr) return {};
  engine::AudioSource* source =
      OnPlaySFX_Internal(info->Clip(), volume, pitch, loop, delay, option3D);
  if (source == nullptr) return {};
  // Chained only after the source has started, so a request that found no free source leaves the
  // record untouched.
  info->Chain(source);
  return GeneratePlayInfo(key, source, delay);
}

AudioPlayInfo AudioManager::OnPlaySFX(const void* key,
                                      const std::shared_ptr<const engine::AudioClip>& clip,
                                      float volume, float pitch, bool loop, float delay,
                                      const PlayOption3D& option3D) {
  // A clip given directly has no cache record, so there is nothing to chain; the handle is still
  // registered under the key.
  engine::AudioSource* source = OnPlaySFX_Internal(clip, volume, pitch, loop, delay, option3D);
  if (source == nullptr) return {};
  return GeneratePlayInfo(key, source, delay);
}

engine::AudioSource* AudioManager::OnPlaySFX_Internal(
    const std::shared_ptr<const engine::AudioClip>& clip, float volume, float pitch, bool loop,
    float delay, const PlayOption3D& option3D) {
  if (clip == nullptr) return nullptr;
  engine::AudioSource* source = GetSource(false);
  if (source == nullptr) return nullptr;
  // A pooled source still carries the settings of its previous sound, so the clip, volume, pitch,
  // loop flag and 3D options are set again for every play.
  source->SetClip(clip);
  source->SetVolume(volume);
  source->SetPitch(pitch);
  source->SetLoop(loop);
  if (option3D == PlayOption3D::Empty) {
    PlayOption3D::GenerateDefaultOption().ApplyOption(source);
  } else {
    option3D.ApplyOption(source);
  }
  // A zero or negative delay starts the sound at once.
  if (delay > 0.0f) {
    source->PlayDelayed(delay);
  } else {
    source->Play();
  }
  return source;
}

// Music.

AudioPlayInfo AudioManager::PlayBGM(std::string_view resourcePath, float volume, float pitch,
                                    bool loop, float delay, bool force) {
  AudioManager* manager = Instance();
  if (manager == nullptr) return {};
  return manager->OnPlayBGM(resourcePath, volume, pitch, loop, delay, force);
}

AudioPlayInfo AudioManager::PlayBGM(const std::shared_ptr<const engine::AudioClip>& clip,
                                    float volume, float pitch, bool loop, float delay,
                                    bool force) {
  AudioManager* manager = Instance();
  if (manager == nullptr) return {};
  return manager->OnPlayBGM(clip, volume, pitch, loop, delay, force);
}

AudioPlayInfo AudioManager::OnPlayBGM(std::string_view resourcePath, float volume, float pitch,
                                      bool loop, float delay, bool force) {
  // The list routine has to end first, or it would later start its next clip over this music.
  // Because this precedes the lookup, a missing clip leaves silence.
  OnStopBGMList();
  if (_cachedAudio == nullptr) return {};
  ClipInfo* info = _cachedAudio->GetClipInfo(resourcePath, false);
  if (info == nullptr) return {};
  engine::AudioSource* source = OnPlayBGM_Internal(info->Clip(), volume, pitch, loop, delay, force);
  if (source == nullptr) return {};
  info->Chain(source);
  // Music is registered under the default key, so stopping that key stops the music too.
  return GeneratePlayInfo(nullptr, source, delay);
}

AudioPlayInfo AudioManager::OnPlayBGM(const std::shared_ptr<const engine::AudioClip>& clip,
                                      float volume, float pitch, bool loop, float delay,
                                      bool force) {
  OnStopBGMList();
  engine::AudioSource* source = OnPlayBGM_Internal(clip, volume, pitch, loop, delay, force);
  if (source == nullptr) return {};
  return GeneratePlayInfo(nullptr, source, delay);
}

engine::AudioSource* AudioManager::OnPlayBGM_Internal(
    const std::shared_ptr<const engine::AudioClip>& clip, float volume, float pitch, bool loop,
    float delay, bool force) {
  if (clip == nullptr) return nullptr;
  engine::AudioSource* bgm = GetSource(true);
  if (bgm == nullptr) return nullptr;
  bgm->SetVolume(volume);
  bgm->SetPitch(pitch);
  bgm->SetLoop(loop);
  if (bgm->IsPlaying()) {
    if (bgm->Clip() != clip || force) {
      bgm->Stop();
    } else {
      return nullptr;
    }
  }
  // The clip is assigned once any running music has been stopped, and before Play, which starts
  // whatever clip the source holds.
  bgm->SetClip(clip);
  if (delay > 0.0f) {
    bgm->PlayDelayed(delay);
  } else {
    bgm->Play();
  }
  return bgm;
}

void AudioManager::StopBGMList() {
  if (AudioManager* manager = Instance()) manager->OnStopBGMList();
}

// Stopping the source alone would not end a list, because the routine would see an idle source and
// start the next clip. Clearing the handle marks that no list is running.
void AudioManager::OnStopBGMList() {
  if (!_coroutinePlayBGMList.IsNone()) {
    StopCoroutine(_coroutinePlayBGMList);
    _coroutinePlayBGMList = {};
  }
  if (engine::AudioSource* bgm = _bgm.Get()) bgm->Stop();
}

AudioPlayInfo AudioManager::PlayBGMList(const std::vector<std::string>& resourcePaths,
                                        float volume, float pitch, bool loop) {
  AudioManager* manager = Instance();
  if (manager == nullptr) return {};
  return manager->OnPlayBGMList(resourcePaths, volume, pitch, loop);
}

AudioPlayInfo AudioManager::OnPlayBGMList(const std::vector<std::string>& resourcePaths,
                                          float volume, float pitch, bool loop) {
  // Only the earlier routine is stopped here, not the source. The current music runs on until the
  // new routine starts its first clip, and continues if no path yields a clip.
  if (!_coroutinePlayBGMList.IsNone()) {
    StopCoroutine(_coroutinePlayBGMList);
    _coroutinePlayBGMList = {};
  }
  // The routine runs up to its first co_await inside this call, so the first clip is already on
  // the source when the handle is generated below.
  const engine::RoutineHandle handle =
      StartCoroutine(CoroutinePlayBGMList(resourcePaths, volume, pitch, loop));
  // The routine may already have ended in its first step (nothing to play).
  _coroutinePlayBGMList = IsRoutineRunning(handle) ? handle : engine::RoutineHandle{};
  // The handle describes the clip the source holds now, the first of the list, and does not follow
  // the later ones.
  return GeneratePlayInfo(nullptr, _bgm.Get(), 0.0f);
}

// The paths are taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first co_await.
engine::Routine AudioManager::CoroutinePlayBGMList(std::vector<std::string> resourcePaths,
                                                   float volume, float pitch, bool loop) {
  // Keep the clips themselves: a record may be evicted from the cache while the list plays.
  std::vector<std::shared_ptr<const engine::AudioClip>> clips;
  clips.reserve(resourcePaths.size());
  for (const std::string& path : resourcePaths) {
    if (path.empty() || _cachedAudio == nullptr) continue;
    if (const ClipInfo* info = _cachedAudio->GetClipInfo(path, false)) clips.push_back(info->Clip());
  }
  if (clips.empty()) {
    _coroutinePlayBGMList = {};
    co_return;
  }

  const std::size_t count = clips.size();
  std::size_t index = 0;
  // Counts failed starts, because that branch has no co_await and a looping list without a music
  // source would otherwise spin forever. With two clips and no source the count goes to 1, is
  // reset at the wrap and reaches 1 again, then reaches 2 on the third try and ends the loop.
  std::size_t misses = 0;
  while (index < count) {
    // Source looping stays off so that the clip ends and the wait below can finish; repeating the
    // list is done through the index. Forcing lets the same clip appear twice in a row.
    engine::AudioSource* started =
        OnPlayBGM_Internal(clips[index], volume, pitch, false, 0.0f, true);
    ++index;
    // With three clips the index runs 0, 1, 2 and then wraps from 3 to 0.
    if (loop && index >= count) {
      index = 0;
      misses = 0;
    }
    if (started != nullptr) {
      while (_bgm && _bgm->IsPlaying()) co_await engine::NextFrame{};
      // Yields at least one frame per started clip, so a looping list of clips that end
      // immediately cannot block the game.
      co_await engine::NextFrame{};
    } else if (++misses >= count) {
      break;
    }
  }
  _coroutinePlayBGMList = {};
}

// Listener.

void AudioManager::SetListener_Position(engine::Vector3 worldPosition) {
  if (AudioManager* manager = Instance()) manager->OnSetListener_Position(worldPosition);
}

void AudioManager::OnSetListener_Position(engine::Vector3 worldPosition) {
  if (engine::AudioListener* listener = _listener.Get()) {
    listener->GetTransform()->SetPosition(worldPosition);
  }
}

void AudioManager::SetListener_AutoPositioning(engine::Transform* target) {
  if (AudioManager* manager = Instance()) manager->OnSetListener_AutoPositioning(target);
}

void AudioManager::OnSetListener_AutoPositioning(engine::Transform* target) {
  // Two follow routines would both move the listener, so the earlier one ends first. A null target
  // therefore ends the following, with a warning from the new routine.
  if (!_coroutineListenerAutoPositioning.IsNone()) {
    StopCoroutine(_coroutineListenerAutoPositioning);
    _coroutineListenerAutoPositioning = {};
  }
  // The target is held as a Ref so that the routine can notice when the followed object is gone.
  const engine::RoutineHandle handle =
      StartCoroutine(CoroutineListener_AutoPositioning(engine::Ref<engine::Transform>(target)));
  _coroutineListenerAutoPositioning = IsRoutineRunning(handle) ? handle : engine::RoutineHandle{};
}

engine::Routine AudioManager::CoroutineListener_AutoPositioning(
    engine::Ref<engine::Transform> target) {
  // A missing listener or target is reported only at the start; losing either one later ends the
  // routine silently.
  if (!_listener) {
    engine::Debug::LogWarning(
        "[AudioManager - CoroutineListener_AutoPositioning] Listener is null !");
    _coroutineListenerAutoPositioning = {};
    co_return;
  }
  if (!target) {
    engine::Debug::LogWarning("[AudioManager - CoroutineListener_AutoPositioning] Target is null !");
    _coroutineListenerAutoPositioning = {};
    co_return;
  }
  while (true) {
    // Both pointers are fetched anew each frame, since either object may have been destroyed while
    // the routine was suspended.
    engine::Transform* followed = target.Get();
    engine::AudioListener* listener = _listener.Get();
    if (followed == nullptr || listener == nullptr) break;
    listener->GetTransform()->SetPosition(followed->Position());
    co_await engine::NextFrame{};
  }
  // Cleared on a normal end too, so the next follow request does not try to stop a finished
  // routine.
  _coroutineListenerAutoPositioning = {};
}

}  // namespace Corvantis::Core::Audio
