// AudioListener: registers itself as a candidate ear while enabled.
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace engine {

void AudioListener::OnEnable() { AudioSystem::Of(GetWorld()).AddListener(*this); }

void AudioListener::OnDisable() { AudioSystem::Of(GetWorld()).RemoveListener(*this); }

void AudioListener::OnApplicationPause(bool paused) {
  AudioSystem::Of(GetWorld()).SetApplicationPaused(paused);
}

}  // namespace engine
