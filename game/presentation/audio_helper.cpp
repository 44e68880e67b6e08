// AudioHelper: the cue table and its playback through the audio manager.
#include "game/presentation/audio_helper.h"

#include <array>

#include "core/audio/audio_manager.h"
#include "engine/log.h"

namespace Tessellon::Common {

namespace {

using Corvantis::Core::Audio::AudioManager;
using Corvantis::Core::Audio::AudioPlayInfo;
using Corvantis::Core::Audio::PlayOption3D;

// Resolves sound cues to a path and a loudness and plays or preloads them through the audio
// manager. One constant table feeds path lookup, volume scaling and caching, so a cue is defined
// in a single row. Playback asks for the path first, which is where an unknown cue is warned about
// and dropped. Music is handled apart, through a play handle and the last requested type, both
// static and shared by all callers.
struct Cue {
  AudioHelper::AudioName name;
  std::string_view path;
  float volumeFactor;
};

// Raise the size with each new row. A size larger than the row count would leave zeroed rows with
// an empty path, which CacheCues would still hand to the manager.
constexpr std::array<Cue, 8> CUES{{
    {AudioHelper::AudioName::Player_Slash_1, "sound/player_slash1", 0.6f},
    {AudioHelper::AudioName::Player_Slash_2, "sound/player_slash2", 0.75f},
    {AudioHelper::AudioName::Player_Slash_3, "sound/player_slash3", 0.35f},
    {AudioHelper::AudioName::Slow_In, "sound/player_slow_in", 0.5f},
    {AudioHelper::AudioName::Slow_Out, "sound/player_slow_out", 0.7f},
    {AudioHelper::AudioName::Enemy_Hit_Hit, "sound/Hit_Normal", 1.0f},
    {AudioHelper::AudioName::Enemy_Hit_Final, "sound/Hit_Final", 1.0f},
    {AudioHelper::AudioName::Enemy_Hit_Bubble, "sound/bubble_hit", 1.0f},
}};

// Matches by name, not by index, so the row order is free. The result points into the constant
// table and stays valid for the whole run.
const Cue* FindCue(AudioHelper::AudioName audioName) {
  for (const Cue& cue : CUES) {
    if (cue.name == audioName) return &cue;
  }
  return nullptr;
}

}  // namespace

AudioPlayInfo AudioHelper::_bgmPlayInfo;
AudioHelper::BGMType AudioHelper::_lastPlayedBGM = AudioHelper::BGMType::None;

std::string_view AudioNameName(AudioHelper::AudioName audioName) {
  using Name = AudioHelper::AudioName;
  // Without a default case, a compiler can warn when a new enumerator has no name here; values
  // outside the enumeration fall through to the empty view.
  switch (audioName) {
    case Name::Player_Slash_1: return "Player_Slash_1";
    case Name::Player_Slash_2: return "Player_Slash_2";
    case Name::Player_Slash_3: return "Player_Slash_3";
    case Name::Slow_In: return "Slow_In";
    case Name::Slow_Out: return "Slow_Out";
    case Name::Enemy_Hit_Hit: return "Enemy_Hit_Hit";
    case Name::Enemy_Hit_Final: return "Enemy_Hit_Final";
    case Name::Enemy_Hit_Bubble: return "Enemy_Hit_Bubble";
  }
  return {};
}

std::optional<std::string_view> AudioHelper::GetPath(AudioName audioName) {
  if (const Cue* cue = FindCue(audioName)) return cue->path;
  // A value outside the enumeration has no name: it is reported by its number.
  const std::string_view name = AudioNameName(audioName);
  if (name.empty()) {
    engine::Debug::LogWarningFormat("[AudioHelper - GetPath] Dict is not contains {} !",
                                    static_cast<std::int32_t>(audioName));
  } else {
    engine::Debug::LogWarningFormat("[AudioHelper - GetPath] Dict is not contains {} !", name);
  }
  return std::nullopt;
}

float AudioHelper::VolumeFactor(AudioName audioName) {
  const Cue* cue = FindCue(audioName);
  // The neutral factor leaves the caller's volume unchanged.
  return cue != nullptr ? cue->volumeFactor : 1.0f;
}

AudioPlayInfo AudioHelper::PlaySFX(AudioName audioName, float volume, float pitch) {
  const std::optional<std::string_view> path = GetPath(audioName);
  if (!path || path->empty()) return {};
  // The factor scales the caller's volume: Player_Slash_3 at 0.5 plays at 0.5 * 0.35 = 0.175.
  return AudioManager::PlaySFX(*path, volume * VolumeFactor(audioName), pitch, false, 0.0f,
                               PlayOption3D::Empty);
}

int AudioHelper::CacheCues() {
  int cached = 0;
  for (const Cue& cue : CUES) {
    // A clip that fails is not counted and does not stop the rest, so a result equal to the table
    // size means every cue is cached.
    if (AudioManager::CacheAudio(cue.path, true)) ++cached;
  }
  return cached;
}

void AudioHelper::PlayBGM(BGMType type) {
  if (_bgmPlayInfo.IsPlaying()) {
    // Asking again for the type that is already playing leaves the music running without a
    // restart.
    if (type == _lastPlayedBGM) return;
    StopBGM();
  }
  _lastPlayedBGM = type;
}

void AudioHelper::StopBGM() {
  // The list is stopped only while this class's own handle is playing. The recorded type is kept,
  // so LastPlayedBGM still reports it afterwards.
  if (_bgmPlayInfo.IsPlaying()) AudioManager::StopBGMList();
}

AudioHelper::BGMType AudioHelper::LastPlayedBGM() { return _lastPlayedBGM; }

}  // namespace Tessellon::Common
