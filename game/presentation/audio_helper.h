// AudioHelper: the game's table of sound cues, played as one-shot effects through the audio
// manager, and the record of the background-music type asked for last.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/audio/audio_play_info.h"

namespace Tessellon::Common {

class AudioHelper {
 public:
  /// The cues, each with a resource path under "sound/" and a volume factor.
  enum class AudioName : std::int32_t {
    Player_Slash_1 = 0,
    Player_Slash_2 = 1,
    Player_Slash_3 = 2,
    Slow_In = 3,
    Slow_Out = 4,
    Enemy_Hit_Hit = 5,
    Enemy_Hit_Final = 6,
    Enemy_Hit_Bubble = 7,
  };
  enum class BGMType : std::int32_t { None = -1, Ingame = 0 };

  AudioHelper() = delete;

  /// Plays the cue once at `volume` times its factor: no key, no loop, no delay, default
  /// spatial settings. The empty handle (and a warning) when the cue has no path or the
  /// manager could not play it.
  static Corvantis::Core::Audio::AudioPlayInfo PlaySFX(AudioName audioName, float volume,
                                                       float pitch);
  /// Caches every cue's clip with its samples in the audio manager, so that no cue reads a
  /// file when it first plays (the slashes are picked at random). Returns how many were
  /// cached; a missing clip warns as playing it would.
  static int CacheCues();
  /// The cue's resource path; none, with the warning
  /// "[AudioHelper - GetPath] Dict is not contains <name or number> !", for an unknown cue.
  [[nodiscard]] static std::optional<std::string_view> GetPath(AudioName audioName);
  /// The cue's volume factor; 1 for an unknown cue.
  [[nodiscard]] static float VolumeFactor(AudioName audioName);
  /// Records the requested music type (stopping the music this class started when the type
  /// changes). No music is started here.
  static void PlayBGM(BGMType type);
  /// Stops the manager's music list when the music this class started still plays.
  static void StopBGM();
  /// The type recorded by PlayBGM; None at start.
  [[nodiscard]] static BGMType LastPlayedBGM();

 private:
  static Corvantis::Core::Audio::AudioPlayInfo _bgmPlayInfo;
  static BGMType _lastPlayedBGM;
};

/// The enumerator's name ("Player_Slash_3"); empty for a value outside the enumeration.
[[nodiscard]] std::string_view AudioNameName(AudioHelper::AudioName audioName);

}  // namespace Tessellon::Common
