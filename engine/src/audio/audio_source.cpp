// AudioSource: settings with their ranges, the rolloff curves, and playback requests handed to
// the world's AudioSystem, which owns the voices.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/math.h"

namespace engine {
namespace {

/// `value` clamped to [lo, hi]; false (and a warning naming the setting) when not finite.
bool Accept(float value, float lo, float hi, const char* setting, const AudioSource& source,
            float& field) {
  // Tested before clamping, because NaN compares false with both limits. The field keeps its old
  // value, and the false result makes the setters skip Refresh.
  if (!std::isfinite(value)) {
    Debug::LogWarningFormat("[AudioSource] '{}': {} must be a finite number; kept {}",
                            source.GetGameObject()->Name(), setting, field);
    return false;
  }
  // A finite value out of range is clamped without a warning: a volume of 1.5 becomes 1.
  field = Clamp(value, lo, hi);
  return true;
}

}  // namespace

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  // Setting the same clip again does not interrupt its playback.
  if (clip == _clip) return;
  // Runs before the swap because the voice and the pending offset both belong to the old clip.
  Stop();
  _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  if (Accept(volume, 0.0f, 1.0f, "volume", *this, _volume)) Refresh();
}

void AudioSource::SetPitch(float pitch) {
  if (Accept(pitch, MIN_PITCH, MAX_PITCH, "pitch", *this, _pitch)) Refresh();
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  Refresh();
}

void AudioSource::SetMute(bool mute) {
  _mute = mute;
  Refresh();
}

void AudioSource::SetPriority(int priority) {
  // No Refresh is needed: priority is not a property of the OpenAL source, and is read when a new
  // sound looks for a voice to take over.
  _priority = Clamp(priority, HIGHEST_PRIORITY, LOWEST_PRIORITY);
}

void AudioSource::SetSpatialBlend(float blend) {
  if (Accept(blend, 0.0f, 1.0f, "spatial blend", *this, _spatialBlend)) Refresh();
}

void AudioSource::SetDopplerLevel(float level) {
  if (Accept(level, 0.0f, MAX_DOPPLER_LEVEL, "Doppler level", *this, _dopplerLevel)) Refresh();
}

void AudioSource::SetSpread(float degrees) {
  if (Accept(degrees, 0.0f, MAX_SPREAD, "spread", *this, _spread)) Refresh();
}

void AudioSource::SetRolloffMode(AudioRolloffMode mode) {
  // An enum can hold a value outside its list through a cast; such a value falls out of the switch
  // and the old mode stays.
  switch (mode) {
    case AudioRolloffMode::Logarithmic:
    case AudioRolloffMode::Linear:
    case AudioRolloffMode::Custom:
      _rolloffMode = mode;
      Refresh();
      return;
  }
  Debug::LogWarningFormat("[AudioSource] '{}': unknown rolloff mode {}", GetGameObject()->Name(),
                          static_cast<int>(mode));
}

void AudioSource::SetCustomRolloffCurve(RolloffCurve curve) {
  _customCurve = std::move(curve);
  Refresh();
}

void AudioSource::SetCustomRolloffCurve(std::vector<float> samples) {
  if (samples.empty()) {
    // An empty curve makes Attenuation use the logarithmic rolloff in Custom mode.
    SetCustomRolloffCurve(RolloffCurve{});
    return;
  }
  SetCustomRolloffCurve(RolloffCurve([table = std::move(samples)](float distance01) {
    // A single entry is a constant; it also has to leave early because size() - 2 below would wrap
    // around.
    if (table.size() == 1) return table.front();
    // The samples are spread evenly over 0 to 1. With {1, 0.5, 0} and 0.75, position is 1.5, so
    // the result lies halfway between 0.5 and 0: 0.25.
    const float position = Clamp01(distance01) * static_cast<float>(table.size() - 1);
    // At 1 the position is the last index; capping `below` one entry earlier keeps below + 1
    // inside the table, and the fraction 1 then gives the last entry.
    const auto below = std::min(static_cast<std::size_t>(position), table.size() - 2);
    return LerpUnclamped(table[below], table[below + 1], position - static_cast<float>(below));
  }));
}

void AudioSource::SetMinDistance(float distance) {
  if (Accept(distance, 0.0f, 1e30f, "min distance", *this, _minDistance)) Refresh();
}

void AudioSource::SetMaxDistance(float distance) {
  if (Accept(distance, 0.0f, 1e30f, "max distance", *this, _maxDistance)) Refresh();
}

float AudioSource::Attenuation(float distance) const {
  if (!(distance > 0.0f)) distance = 0.0f;  // also catches NaN
  const float minDistance = _minDistance;
  // The two distances are set independently, so a maximum below the minimum is raised to it here
  // rather than refused by the setters.
  const float maxDistance = std::max(_maxDistance, minDistance);
  const auto logarithmic = [&] {
    if (distance <= minDistance) return 1.0f;
    // The volume stops falling at the maximum distance but does not reach zero. With 2 and 10, a
    // distance of 8 gives 0.25, and 10 or more gives 0.2.
    return minDistance / std::min(distance, maxDistance);
  };
  switch (_rolloffMode) {
    case AudioRolloffMode::Logarithmic:
      return logarithmic();
    case AudioRolloffMode::Linear:
      if (distance <= minDistance) return 1.0f;
      // With no range between the distances the sound cuts off at once, which also avoids dividing
      // by zero.
      if (maxDistance <= minDistance) return 0.0f;
      // With 2 and 10, a distance of 4 gives 1 − 2 / 8 = 0.75; from 10 on the sound is silent.
      return 1.0f - (std::min(distance, maxDistance) - minDistance) / (maxDistance - minDistance);
    case AudioRolloffMode::Custom: {
      if (!_customCurve) return logarithmic();
      // The curve spans 0 to the maximum distance and takes no account of the minimum: 5 out of 20
      // is read at 0.25.
      const float x = maxDistance > 0.0f ? Clamp01(distance / maxDistance) : 1.0f;
      const float volume = _customCurve(x);
      // The curve is supplied by the caller, so its result is limited here; NaN or infinity
      // becomes silence.
      return std::isfinite(volume) ? Clamp01(volume) : 0.0f;
    }
  }
  return 1.0f;
}

void AudioSource::Play() { StartPlayback(0.0); }

void AudioSource::PlayDelayed(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    Debug::LogWarningFormat("[AudioSource] '{}': delay {} is not a non-negative number; playing "
                            "at once",
                            GetGameObject()->Name(), seconds);
    seconds = 0.0f;
  }
  StartPlayback(static_cast<double>(seconds));
}

void AudioSource::StartPlayback(double delaySeconds) {
  if (!IsActiveAndEnabled()) {
    Debug::LogWarningFormat("[AudioSource] cannot play '{}': the source is disabled or its "
                            "object inactive",
                            GetGameObject()->Name());
    return;
  }
  // StartVoice uses the clip without checking it, so a missing one must be caught here.
  if (!_clip) {
    Debug::LogWarningFormat("[AudioSource] cannot play '{}': it has no clip",
                            GetGameObject()->Name());
    return;
  }
  AudioSystem::Of(GetWorld()).StartVoice(*this, delaySeconds);
}

void AudioSource::Stop() {
  // Cleared even without a voice, so that a time set while stopped does not carry over to the next
  // Play.
  _pendingOffset = 0;
  if (_voice >= 0) AudioSystem::Of(GetWorld()).StopVoice(*this);
  _paused = false;
}

void AudioSource::Pause() {
  // PauseVoice sets _paused itself, after holding either the sound or its remaining delay.
  if (_voice >= 0 && !_paused) AudioSystem::Of(GetWorld()).PauseVoice(*this);
}

void AudioSource::UnPause() {
  if (_voice >= 0 && _paused) AudioSystem::Of(GetWorld()).UnPauseVoice(*this);
}

bool AudioSource::IsPlaying() const {
  // A voice index alone does not prove that the sound is audible: an ended sound keeps its voice
  // until the next update, so the system is asked as well.
  if (_voice < 0 || _paused) return false;
  return AudioSystem::Of(GetWorld()).IsVoicePlaying(*this);
}

float AudioSource::Time() const {
  if (!_clip) return 0.0f;
  // Without a voice, this is the position that the next Play will start from.
  const std::int64_t frame =
      _voice >= 0 ? AudioSystem::Of(GetWorld()).VoiceOffset(*this) : _pendingOffset;
  return static_cast<float>(static_cast<double>(frame) / static_cast<double>(_clip->Frequency()));
}

void AudioSource::SetTime(float seconds) {
  if (!_clip) {
    Debug::LogWarningFormat("[AudioSource] '{}': cannot set the time without a clip",
                            GetGameObject()->Name());
    return;
  }
  if (!std::isfinite(seconds)) {
    Debug::LogWarningFormat("[AudioSource] '{}': time must be a finite number",
                            GetGameObject()->Name());
    return;
  }
  // The last frame is the highest position allowed: in a one-second clip at 44100 Hz, a time of 2
  // becomes frame 44099, and a negative time becomes 0.
  const auto last = static_cast<std::int64_t>(_clip->SampleCount()) - 1;
  const auto frame = std::clamp<std::int64_t>(
      std::llround(static_cast<double>(seconds) * static_cast<double>(_clip->Frequency())), 0,
      last);
  if (_voice >= 0) {
    AudioSystem::Of(GetWorld()).SetVoiceOffset(*this, frame);
  } else {
    // StartVoice takes this offset over and resets it to 0, so it serves one start only.
    _pendingOffset = frame;
  }
}

void AudioSource::OnEnable() {
  // Runs at every enabling, not just the first; since OnDisable stops the sound, it then starts
  // from the beginning.
  if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Refresh() {
  // Without a voice there is nothing to update: StartVoice applies all the settings when the sound
  // starts.
  if (_voice >= 0) AudioSystem::Of(GetWorld()).RefreshVoice(*this);
}

}  // namespace engine
