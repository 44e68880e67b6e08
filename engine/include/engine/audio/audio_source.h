// AudioSource: a behaviour that plays a clip at its object's position, with volume, pitch,
// looping, priority and the 3D settings (spatial blend, rolloff, distances, Doppler, spread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/behaviour.h"

namespace engine {

class AudioSystem;

/// How a 3D sound fades with distance from the listener.
enum class AudioRolloffMode : int {
  /// Full volume up to MinDistance, then MinDistance / distance, constant beyond MaxDistance.
  Logarithmic = 0,
  /// Full volume up to MinDistance, falling in a straight line to silence at MaxDistance.
  Linear = 1,
  /// A curve of the distance divided by MaxDistance (0 to 1) giving the volume (0 to 1).
  Custom = 2,
};

/// Plays one clip at a time through a voice borrowed from the world's AudioSystem.
///
/// A sound stops by itself when its clip ends (after Length() / pitch seconds of playback)
/// unless it loops. Disabling the source, hiding its object or destroying it stops the
/// sound. Only a playing or paused source holds a voice. While it plays, the sound follows
/// the object's world position every frame; a source with SpatialBlend 0 is a plain 2D sound
/// that stays in the listener's head (no panning, rolloff or Doppler).
///
/// Setters clamp to the documented ranges; non-finite values are refused with a warning.
class AudioSource : public Behaviour {
 public:
  static constexpr int HIGHEST_PRIORITY = 0;
  static constexpr int LOWEST_PRIORITY = 256;
  static constexpr int DEFAULT_PRIORITY = 128;
  static constexpr float MIN_PITCH = 0.01f;
  static constexpr float MAX_PITCH = 8.0f;
  static constexpr float MAX_DOPPLER_LEVEL = 5.0f;
  static constexpr float MAX_SPREAD = 360.0f;

  /// Volume (0..1) for a distance divided by MaxDistance (0..1).
  using RolloffCurve = std::function<float(float distance01)>;

  AudioSource() = default;

  /// The clip played. Changing it stops the current sound.
  [[nodiscard]] const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  void SetClip(std::shared_ptr<const AudioClip> clip);

  /// 0..1; default 1.
  [[nodiscard]] float Volume() const { return _volume; }
  void SetVolume(float volume);
  /// Playback rate: 2 plays an octave higher and twice as fast. MIN_PITCH..MAX_PITCH; default 1.
  [[nodiscard]] float Pitch() const { return _pitch; }
  void SetPitch(float pitch);
  [[nodiscard]] bool Loop() const { return _loop; }
  void SetLoop(bool loop);
  /// A muted source keeps playing (its time advances) but makes no sound.
  [[nodiscard]] bool Mute() const { return _mute; }
  void SetMute(bool mute);
  /// 0 (most important) .. 256 (least); default 128. When every voice is busy, a new sound
  /// takes the voice of the least important playing one if that is less important than it.
  [[nodiscard]] int Priority() const { return _priority; }
  void SetPriority(int priority);
  /// 0 = 2D (unaffected by position), 1 = fully 3D, in between a blend; default 0.
  [[nodiscard]] float SpatialBlend() const { return _spatialBlend; }
  void SetSpatialBlend(float blend);
  /// Scales the Doppler shift of a 3D sound, 0..MAX_DOPPLER_LEVEL; default 1.
  [[nodiscard]] float DopplerLevel() const { return _dopplerLevel; }
  void SetDopplerLevel(float level);
  /// Width of a 3D sound in degrees, 0 (a point) .. 360 (all around); default 0.
  [[nodiscard]] float Spread() const { return _spread; }
  void SetSpread(float degrees);
  [[nodiscard]] AudioRolloffMode RolloffMode() const { return _rolloffMode; }
  void SetRolloffMode(AudioRolloffMode mode);
  /// The curve used by AudioRolloffMode::Custom; without one, Custom fades as Logarithmic.
  /// Its results are clamped to 0..1 (non-finite ones count as 0).
  void SetCustomRolloffCurve(RolloffCurve curve);
  /// A sampled curve: values at evenly spaced points from distance01 = 0 to 1, joined by
  /// straight lines (one value is a constant; none clears the curve).
  void SetCustomRolloffCurve(std::vector<float> samples);
  [[nodiscard]] const RolloffCurve& CustomRolloffCurve() const { return _customCurve; }
  /// >= 0; default 1.
  [[nodiscard]] float MinDistance() const { return _minDistance; }
  void SetMinDistance(float distance);
  /// >= 0; default 500. A value below MinDistance acts as MinDistance.
  [[nodiscard]] float MaxDistance() const { return _maxDistance; }
  void SetMaxDistance(float distance);
  /// Play the clip whenever the source becomes enabled and active; default true.
  [[nodiscard]] bool PlayOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool play) { _playOnAwake = play; }

  /// The rolloff volume (0..1) at `distance` from the listener, before the spatial blend.
  [[nodiscard]] float Attenuation(float distance) const;

  /// Starts the clip from the beginning (or from the time set while stopped), restarting it
  /// if it plays. Warns and does nothing without a clip or on an inactive or disabled source.
  void Play();
  /// Play after `seconds` of audio time (sample-exact in loopback mode). IsPlaying is true
  /// during the wait.
  void PlayDelayed(float seconds);
  void Stop();
  /// Holds the sound where it is (IsPlaying becomes false) until UnPause.
  void Pause();
  void UnPause();
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] bool IsPaused() const { return _paused; }

  /// Seconds into the clip of the sound (its place in the clip: it wraps when looping). 0 when
  /// stopped, unless a time was set for the next Play.
  [[nodiscard]] float Time() const;
  /// Moves the sound to `seconds` into the clip (clamped to it); while stopped, sets where
  /// the next Play starts.
  void SetTime(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;

  void StartPlayback(double delaySeconds);
  void Refresh();

  std::shared_ptr<const AudioClip> _clip;
  RolloffCurve _customCurve;
  float _volume = 1.0f;
  float _pitch = 1.0f;
  float _spatialBlend = 0.0f;
  float _dopplerLevel = 1.0f;
  float _spread = 0.0f;
  float _minDistance = 1.0f;
  float _maxDistance = 500.0f;
  AudioRolloffMode _rolloffMode = AudioRolloffMode::Logarithmic;
  int _priority = DEFAULT_PRIORITY;
  bool _loop = false;
  bool _mute = false;
  bool _playOnAwake = true;

  // Playback state, kept by the AudioSystem.
  int _voice = -1;                // index of the borrowed voice, or -1
  bool _paused = false;
  std::int64_t _pendingOffset = 0;  // clip frame the next Play starts from
};

}  // namespace engine
