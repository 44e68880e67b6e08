// AudioListener: the behaviour whose transform is the ear of its world's audio.
#pragma once

#include "engine/behaviour.h"

namespace engine {

/// The ear: sounds are heard from this object's world position and orientation. One listener
/// per world is used (the first enabled one; a second one logs a warning). Pausing the
/// application pauses the world's audio through it.
class AudioListener : public Behaviour {
 public:
  AudioListener() = default;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace engine
