// AudioPlayInfo: the handle of one started sound, telling whether it still plays and able to
// stop it.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ref.h"

namespace Corvantis::Core::Audio {

/// A started sound: the source that plays it, the clip it was given and the scaled game time
/// at which it ends. The default value is the all-empty handle of a sound that never started.
/// Copies are cheap (no allocation) and all refer to the same sound.
struct AudioPlayInfo {
 public:
  AudioPlayInfo() = default;
  /// Takes the source's current clip. The finish time is the game time now plus the clip's
  /// length plus `delay` (pitch is not counted), or the largest float when the source loops.
  AudioPlayInfo(engine::AudioSource* source, float delay);

  /// True while the source exists, still holds the clip, reports playing, and the game clock
  /// has not passed the finish time.
  [[nodiscard]] bool IsPlaying() const;
  /// When still playing: stops the source and takes the clip away from it.
  void Stop() const;

  [[nodiscard]] engine::AudioSource* Source() const { return _source.Get(); }
  [[nodiscard]] const std::shared_ptr<const engine::AudioClip>& Clip() const { return _clip; }
  [[nodiscard]] float FinishAt() const { return _finishAt; }

 private:
  engine::Ref<engine::AudioSource> _source;
  std::shared_ptr<const engine::AudioClip> _clip;
  float _finishAt = 0.0f;
};

}  // namespace Corvantis::Core::Audio
