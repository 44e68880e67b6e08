// AudioManager: the long-lived audio service: one listener, one music source, a fixed pool of
// effect sources, the clip cache and the register of started sounds, reached through static
// operations on a single instance created on first use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio/audio_play_info.h"
#include "core/audio/audio_play_list.h"
#include "core/audio/cache_audio.h"
#include "core/audio/play_option_3d.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class Transform;
}

namespace Corvantis::Core::Audio {

struct AudioManagerTestAccess;

/// The audio service. `Init` creates the object "AudioManager" in the current world with the
/// children "Listener", "BGM" and "SFXPool" (holding "SFX_00", "SFX_01", ...), keeps it through
/// scene loads, and later calls do nothing. Every other static operation creates the manager
/// with Init(64, 64, 32) if there is none; without a current world they do nothing and return
/// the empty handle.
///
/// Failures are warnings and leave the state unchanged: a missing clip, no free effect source
/// ("[AudioManager - GetSource] Need more SFX's Source !"), a missing listener or follow target.
/// Effect playback creates no objects and, once warm, allocates nothing.
///
/// The mute flags are the preferences "IsMuteBGM" and "IsMuteSFX" (1 = muted).
class AudioManager : public engine::Behaviour {
 public:
  AudioManager() = default;

  static void Init(int sfxPoolingCount = 64, int autoClearCondition = 64,
                   int autoClearTargetCount = 32);

  /// Preference "IsMuteBGM" is 1.
  [[nodiscard]] static bool IsMuteBGM();
  /// Stores the flag under "IsMuteBGM" and mutes or unmutes the music source.
  static void SetIsMuteBGM(bool mute);
  /// Preference "IsMuteSFX" is 1.
  [[nodiscard]] static bool IsMuteSFX();
  /// Stores the flag under "IsMuteSFX" and mutes or unmutes every effect source.
  static void SetIsMuteSFX(bool mute);
  /// The music source exists and plays.
  [[nodiscard]] static bool IsPlayingBGM();

  /// Loads the clip into the cache (see CacheAudio::Cache).
  static bool CacheAudio(std::string_view resourcePath, bool preloadData);
  /// Stops every registered sound, then empties the cache, unloading each clip's samples.
  static void ClearAudio_All();
  /// Evicts idle, rarely played clips until at most that many remain.
  static void ClearAudio_BasedOnPriority(int targetRemaingCount);

  /// Stops the music list and the music, then plays the cached clip of `resourcePath` on the
  /// music source. The empty handle when the clip is missing (the music stays stopped).
  static AudioPlayInfo PlayBGM(std::string_view resourcePath, float volume = 1.0f,
                               float pitch = 1.0f, bool loop = true, float delay = 0.0f,
                               bool force = false);
  /// The same with a clip given directly (not cached, no play count).
  static AudioPlayInfo PlayBGM(const std::shared_ptr<const engine::AudioClip>& clip,
                               float volume = 1.0f, float pitch = 1.0f, bool loop = true,
                               float delay = 0.0f, bool force = false);
  /// Stops the music-list routine and the music source.
  static void StopBGMList();
  /// Plays the clips one after another on the music source (the first starts before this
  /// returns), from the start again when `loop`; empty and missing paths are skipped.
  static AudioPlayInfo PlayBGMList(const std::vector<std::string>& resourcePaths,
                                   float volume = 1.0f, float pitch = 1.0f, bool loop = true);

  /// Plays the cached clip of `resourcePath` on a free effect source, registered under the
  /// manager's default key. `option3D` equal to PlayOption3D::Empty applies the defaults.
  static AudioPlayInfo PlaySFX(std::string_view resourcePath, float volume = 1.0f,
                               float pitch = 1.0f, bool loop = false, float delay = 0.0f,
                               const PlayOption3D& option3D = PlayOption3D::Empty);
  /// The same, registered under `key` (nullptr: the default key).
  static AudioPlayInfo PlaySFX(const void* key, std::string_view resourcePath, float volume = 1.0f,
                               float pitch = 1.0f, bool loop = false, float delay = 0.0f,
                               const PlayOption3D& option3D = PlayOption3D::Empty);
  /// With a clip given directly: no cache, no play count.
  static AudioPlayInfo PlaySFX(const std::shared_ptr<const engine::AudioClip>& clip,
                               float volume = 1.0f, float pitch = 1.0f, bool loop = false,
                               float delay = 0.0f,
                               const PlayOption3D& option3D = PlayOption3D::Empty);
  static AudioPlayInfo PlaySFX(const void* key, const std::shared_ptr<const engine::AudioClip>& clip,
                               float volume = 1.0f, float pitch = 1.0f, bool loop = false,
                               float delay = 0.0f,
                               const PlayOption3D& option3D = PlayOption3D::Empty);

  /// Stops every registered sound that still plays.
  static void StopAudio_All();
  /// Stops the registered sounds of one key; nullptr does nothing.
  static void StopAudio_TargetKey(const void* key);
  /// Stops one sound if it still plays.
  static void StopAudio_PlayInfo(const AudioPlayInfo& info);

  /// Moves the listener (a running follow routine moves it again next frame).
  static void SetListener_Position(engine::Vector3 worldPosition);
  /// Makes the listener follow `target` every frame, replacing any earlier follow.
  static void SetListener_AutoPositioning(engine::Transform* target);

  /// The key sounds are registered under when none is given.
  [[nodiscard]] static const void* DefaultKey();

 private:
  friend struct AudioManagerTestAccess;

  /// The instance, created with Init(64, 64, 32) when there is none; nullptr without a world.
  static AudioManager* Instance();

  void OnInit(int sfxPoolingCount, int autoClearCondition, int autoClearTargetCount);
  AudioPlayInfo OnPlayBGM(std::string_view resourcePath, float volume, float pitch, bool loop,
                          float delay, bool force);
  AudioPlayInfo OnPlayBGM(const std::shared_ptr<const engine::AudioClip>& clip, float volume,
                          float pitch, bool loop, float delay, bool force);
  engine::AudioSource* OnPlayBGM_Internal(const std::shared_ptr<const engine::AudioClip>& clip,
                                          float volume, float pitch, bool loop, float delay,
                                          bool force);
  AudioPlayInfo GeneratePlayInfo(const void* key, engine::AudioSource* source, float delay);
  void OnStopBGMList();
  AudioPlayInfo OnPlayBGMList(const std::vector<std::string>& resourcePaths, float volume,
                              float pitch, bool loop);
  engine::Routine CoroutinePlayBGMList(std::vector<std::string> resourcePaths, float volume,
                                       float pitch, bool loop);
  AudioPlayInfo OnPlaySFX(const void* key, std::string_view resourcePath, float volume,
                          float pitch, bool loop, float delay, const PlayOption3D& option3D);
  AudioPlayInfo OnPlaySFX(const void* key, const std::shared_ptr<const engine::AudioClip>& clip,
                          float volume, float pitch, bool loop, float delay,
                          const PlayOption3D& option3D);
  engine::AudioSource* OnPlaySFX_Internal(const std::shared_ptr<const engine::AudioClip>& clip,
                                          float volume, float pitch, bool loop, float delay,
                                          const PlayOption3D& option3D);
  engine::AudioSource* GetSource(bool isBGM);
  void SetMute(bool isBGM, bool mute);
  void OnSetListener_Position(engine::Vector3 worldPosition);
  void OnSetListener_AutoPositioning(engine::Transform* target);
  engine::Routine CoroutineListener_AutoPositioning(engine::Ref<engine::Transform> target);

  static engine::Ref<AudioManager> _instance;

  engine::Ref<engine::AudioListener> _listener;
  engine::Ref<engine::AudioSource> _bgm;
  std::vector<engine::Ref<engine::AudioSource>> _sfxPool;
  std::unique_ptr<Audio::CacheAudio> _cachedAudio;
  std::unique_ptr<AudioPlayList> _playList;
  engine::RoutineHandle _coroutinePlayBGMList;
  engine::RoutineHandle _coroutineListenerAutoPositioning;
  int _lastPlayedIndex = -1;
};

}  // namespace Corvantis::Core::Audio
