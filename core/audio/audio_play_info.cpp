// AudioPlayInfo: finish time on the scaled game clock and the playing test.
#include "core/audio/audio_play_info.h"

#include <limits>

#include "engine/clock.h"

namespace Corvantis::Core::Audio {

// Ties a handle to one particular sound by remembering the source's clip and a finish time,
// because sources are reused for later sounds. The source must have its clip and loop flag set
// before the handle is built.
AudioPlayInfo::AudioPlayInfo(engine::AudioSource* source, float delay) : _source(source) {
  if (source == nullptr) return;
  _clip = source->Clip();
  if (source->Loop()) {
    _finishAt = std::numeric_limits<float>::max();
  } else {
    const float length = _clip != nullptr ? _clip->Length() : 0.0f;
    // At game time 10, a 3 second clip delayed by 1 second finishes at 14.
    _finishAt = engine::Time::GameTime() + length + delay;
  }
}

bool AudioPlayInfo::IsPlaying() const {
  engine::AudioSource* source = _source.Get();
  if (source == nullptr || _clip == nullptr) return false;
  // A different clip means the source now plays another sound, which Stop must not cut off.
  if (source->Clip() != _clip) return false;
  if (!source->IsPlaying()) return false;
  return engine::Time::GameTime() <= _finishAt;
}

void AudioPlayInfo::Stop() const {
  if (!IsPlaying()) return;
  engine::AudioSource* source = _source.Get();
  source->Stop();
  source->SetClip(nullptr);
}

}  // namespace Corvantis::Core::Audio
