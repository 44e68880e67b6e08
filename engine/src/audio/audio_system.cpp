// AudioSystem: the voice pool, clip buffers, per-frame spatial update, the loopback render
// with sample-exact delayed starts, and the capture of the mix.
//
// Every OpenAL source is relative to a listener fixed at the origin: the system itself puts
// each sound into the listener's space, computes its rolloff and Doppler shift, and gives
// OpenAL only a direction and a gain. That keeps the engine's conventions (left-handed, per
// source rolloff curves, spatial blend) in one place and the render exact.
#include "engine/audio/audio_system.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#include "al_output.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav_file.h"
#include "engine/log.h"

namespace engine {
namespace {

static_assert(std::is_same_v<ALuint, unsigned int>, "voice and buffer names are ALuint");

/// Frames rendered per OpenAL call; the mix buffer holds this many.
constexpr std::int64_t CHUNK_FRAMES = 1024;
/// Seconds of capture reserved up front, so that short runs never grow the capture.
constexpr int CAPTURE_RESERVE_SECONDS = 30;
/// Below this speed ratio the Doppler formula is clamped, so a fast mover cannot flip the sign.
constexpr float MAX_SPEED_FRACTION = 0.5f;

AudioSettings& DefaultSettingsStore() {
  static AudioSettings settings;
  return settings;
}

ALint SourceState(unsigned int source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

/// The radius that makes OpenAL Soft spread a source at distance 1 over `degrees`.
float RadiusForSpread(float degrees) {
  const float spread = Clamp(degrees, 0.0f, 360.0f) * DEG2RAD;
  if (spread <= PI) return std::sin(spread * 0.5f);
  // Beyond a half circle OpenAL Soft uses spread = 2π − distance / radius · π.
  const float remaining = 2.0f * PI - spread;
  return remaining > 1e-4f ? PI / remaining : 1e4f;
}

}  // namespace

AudioSystem::AudioSystem(World& world) : _world(&world) {
  AudioClip::RegisterLoader(world.GetResources());
  world.lateUpdated.Add(Delegate<void()>(this, &AudioSystem::OnLateUpdate));
}

AudioSystem::~AudioSystem() {
  Close();
  _world->lateUpdated.Remove(Delegate<void()>(this, &AudioSystem::OnLateUpdate));
}

AudioSystem& AudioSystem::Of(World& world) { return world.GetOrAddSubsystem<AudioSystem>(); }

void AudioSystem::SetDefaultSettings(const AudioSettings& settings) {
  DefaultSettingsStore() = settings;
}

AudioSettings AudioSystem::DefaultSettings() { return DefaultSettingsStore(); }

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool AudioSystem::Open(const AudioSettings& settings) {
  Close();
  const char* problem = nullptr;
  if (settings.sampleRate < 8000 || settings.sampleRate > 192000) {
    problem = "the sample rate must be 8000 to 192000 Hz";
  } else if (settings.channels != 1 && settings.channels != 2) {
    problem = "channels must be 1 or 2";
  } else if (settings.maxVoices < 1 || settings.maxVoices > MAX_VOICES) {
    problem = "voices must be 1 to 255";
  }
  if (problem != nullptr) {
    Debug::LogErrorFormat("[AudioSystem] cannot open audio: {}", problem);
    return false;
  }
  AudioSettings effective;
  _output = AlOutput::Open(settings, effective);
  if (!_output) return false;
  _settings = effective;
  _output->MakeCurrent();

  _voices.reserve(static_cast<std::size_t>(settings.maxVoices));
  _freeVoices.reserve(static_cast<std::size_t>(settings.maxVoices));
  for (int i = 0; i < settings.maxVoices; ++i) {
    ALuint name = 0;
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(name, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(name, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(name, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    Voice voice;
    voice.source = name;
    _voices.push_back(voice);
  }
  alGetError();
  if (_voices.empty()) {
    Debug::LogError("[AudioSystem] cannot open audio: OpenAL gives no sources");
    _output.reset();
    return false;
  }
  if (VoiceCapacity() < settings.maxVoices) {
    Debug::LogWarningFormat("[AudioSystem] {} voices were asked for, OpenAL gives {}",
                            settings.maxVoices, VoiceCapacity());
  }
  _settings.maxVoices = VoiceCapacity();
  // Popped from the back: voice 0 is lent first.
  for (int i = VoiceCapacity(); i-- > 0;) _freeVoices.push_back(i);
  _buffers.reserve(64);
  _mix.assign(static_cast<std::size_t>(CHUNK_FRAMES * _settings.channels), 0.0f);

  _capturing = !_settings.captureFile.empty();
  _capture.clear();
  if (_capturing) {
    _capture.reserve(static_cast<std::size_t>(_settings.sampleRate) *
                     static_cast<std::size_t>(_settings.channels) * CAPTURE_RESERVE_SECONDS);
  }

  // The audio clock starts with the current frame when opened inside one (its step is still to
  // be rendered at lateUpdated), or now.
  const Clock& clock = _world->GetClock();
  _timelineBase = clock.UnscaledTime();
  if (_world->InFrame()) _timelineBase -= static_cast<double>(clock.UnscaledDeltaTime());
  _lastUpdateTime = _timelineBase;
  _timelineFrames = 0;
  _audioFrames = 0;
  _implicitOpenFailed = false;

  alListenerf(AL_GAIN, _masterVolume);
  PrewarmVoices();
  ApplyPause();
  CheckAlError("setting up the audio output");
  Debug::LogFormat("[AudioSystem] audio open: {}, {} Hz, {} channel(s), {} voices{}",
                   IsLoopback() ? "loopback" : "device", _settings.sampleRate, _settings.channels,
                   VoiceCapacity(),
                   _capturing ? ", capturing to " + _settings.captureFile.string() : "");
  return true;
}

void AudioSystem::PrewarmVoices() {
  // OpenAL Soft hands each change of a playing source to its mixer in a container taken from
  // the context's free list, allocating one when the list is empty; a voice keeps its last one
  // until it is used again, and none is ever freed before the context. Every voice playing at
  // once, then one more change, puts into circulation as many containers as the voices can
  // ever hold: later plays and changes all take theirs from the list. The device is held still
  // meanwhile, so that its mixer takes none back early; the sounds are silent and never mixed.
  _output->SetDevicePaused(true);
  ALuint silence = 0;
  alGenBuffers(1, &silence);
  const std::int16_t samples[2] = {0, 0};
  alBufferData(silence, AL_FORMAT_MONO16, samples, sizeof(samples), _settings.sampleRate);
  for (const Voice& voice : _voices) {
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(silence));
    alSourcef(voice.source, AL_GAIN, 0.0f);
    alSourcei(voice.source, AL_LOOPING, AL_TRUE);
    alSourcePlay(voice.source);
  }
  alSourcef(_voices.front().source, AL_PITCH, 1.0f);
  for (const Voice& voice : _voices) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    alSourcei(voice.source, AL_LOOPING, AL_FALSE);
    alSourcef(voice.source, AL_GAIN, 1.0f);
  }
  alDeleteBuffers(1, &silence);
  CheckAlError("preparing the voices");
}

void AudioSystem::Close() {
  if (!_output) return;
  _output->MakeCurrent();
  if (_capturing) FlushCapture();
  for (int i = 0; i < VoiceCapacity(); ++i) FreeVoice(i);
  for (const Voice& voice : _voices) alDeleteSources(1, &voice.source);
  for (const ClipBuffer& entry : _buffers) {
    if (entry.buffer != 0) alDeleteBuffers(1, &entry.buffer);
  }
  alGetError();
  _voices.clear();
  _freeVoices.clear();
  _buffers.clear();
  _output.reset();
  _capture = {};
  _capturing = false;
}

bool AudioSystem::IsLoopback() const { return _output && _output->IsLoopback(); }

bool AudioSystem::EnsureOpen() {
  if (_output) return true;
  if (_implicitOpenFailed) return false;
  if (Open(DefaultSettings())) return true;
  // Reported once: later sounds stay silent without repeating the error.
  _implicitOpenFailed = true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Settings

void AudioSystem::SetMasterVolume(float volume) {
  if (!std::isfinite(volume)) {
    Debug::LogWarning("[AudioSystem] the master volume must be a finite number");
    return;
  }
  _masterVolume = Clamp01(volume);
  if (_output) {
    _output->MakeCurrent();
    alListenerf(AL_GAIN, _masterVolume);
  }
}

void AudioSystem::SetPaused(bool paused) {
  _userPaused = paused;
  ApplyPause();
}

void AudioSystem::SetApplicationPaused(bool paused) {
  _appPaused = paused;
  ApplyPause();
}

void AudioSystem::ApplyPause() {
  if (_output) _output->SetDevicePaused(IsPaused());
}

// ---------------------------------------------------------------------------------------------
// Listeners

void AudioSystem::AddListener(AudioListener& listener) {
  std::erase_if(_listeners, [](const Ref<AudioListener>& ref) { return !ref; });
  const Ref<AudioListener> ref(&listener);
  if (std::find(_listeners.begin(), _listeners.end(), ref) == _listeners.end()) {
    _listeners.push_back(ref);
  }
  if (_listeners.size() > 1) {
    Debug::LogWarningFormat("[AudioSystem] {} audio listeners are enabled; '{}' is the one used",
                            _listeners.size(), _listeners.front()->GetGameObject()->Name());
  }
}

void AudioSystem::RemoveListener(AudioListener& listener) {
  const Ref<AudioListener> ref(&listener);
  std::erase_if(_listeners, [&ref](const Ref<AudioListener>& entry) { return entry == ref; });
}

AudioListener* AudioSystem::ActiveListener() const {
  for (const Ref<AudioListener>& ref : _listeners) {
    AudioListener* listener = ref.Get();
    if (listener != nullptr && listener->IsActiveAndEnabled()) return listener;
  }
  return nullptr;
}

void AudioSystem::UpdateListener(double dt) {
  AudioListener* listener = ActiveListener();
  const Ref<AudioListener> current(listener);
  Vector3 position = VECTOR3_ZERO;
  Quaternion rotation = QuaternionIdentity();
  if (listener != nullptr) {
    position = listener->GetTransform()->Position();
    rotation = listener->GetTransform()->Rotation();
  }
  // Velocity is measured between frame updates only; updates within a frame (dt 0) just move.
  if (!(current == _currentListener)) {
    _listenerVelocity = VECTOR3_ZERO;  // a different ear: no motion to speak of yet
    _listenerSampledPosition = position;
  } else if (dt > 1e-6) {
    _listenerVelocity = (position - _listenerSampledPosition) / static_cast<float>(dt);
    _listenerSampledPosition = position;
  }
  _currentListener = current;
  _listenerPosition = position;
  _listenerRotation = rotation;
}

// ---------------------------------------------------------------------------------------------
// The frame

void AudioSystem::OnLateUpdate() {
  if (!_output) return;
  _output->MakeCurrent();
  const bool worldPaused = _world->IsApplicationPaused();
  if (worldPaused != _worldPausedSeen) {
    _worldPausedSeen = worldPaused;
    SetApplicationPaused(worldPaused);
  }
  const double now = _world->GetClock().UnscaledTime();
  const double dt = now - _lastUpdateTime;
  _lastUpdateTime = now;
  UpdateListener(dt);
  UpdateVoices(dt);
  SweepBuffers();

  // Frames owed to the world's unscaled time since the clock started; the fraction carries over.
  const double elapsed = (now - _timelineBase) * static_cast<double>(_settings.sampleRate);
  const auto target = static_cast<std::int64_t>(std::floor(elapsed + 1e-3));
  const std::int64_t due = std::max<std::int64_t>(0, target - _timelineFrames);
  _timelineFrames += due;
  if (_output->IsLoopback()) {
    if (IsPaused()) {
      AppendSilence(due);
    } else {
      Render(due, nullptr);
    }
  } else if (!IsPaused()) {
    _audioFrames += due;
    StartDueVoices();
  }
  CheckAlError("updating the audio");
}

bool AudioSystem::RenderForTest(int frames, std::vector<float>& out) {
  out.clear();
  if (!EnsureOpen()) return false;
  if (!_output->IsLoopback()) {
    Debug::LogError("[AudioSystem] RenderForTest needs a loopback output");
    return false;
  }
  _output->MakeCurrent();
  UpdateListener(0.0);
  UpdateVoices(0.0);
  SweepBuffers();
  out.reserve(static_cast<std::size_t>(std::max(frames, 0)) *
              static_cast<std::size_t>(_settings.channels));
  Render(std::max(frames, 0), &out);
  return CheckAlError("rendering");
}

void AudioSystem::Render(std::int64_t frames, std::vector<float>* out) {
  const auto channels = static_cast<std::size_t>(_settings.channels);
  while (frames > 0) {
    StartDueVoices();
    std::int64_t chunk = std::min(frames, CHUNK_FRAMES);
    // Stop the chunk where the next delayed sound starts, so that it starts on its sample.
    for (const Voice& voice : _voices) {
      if (voice.inUse && voice.startFrame > _audioFrames) {
        chunk = std::min(chunk, voice.startFrame - _audioFrames);
      }
    }
    _output->Render(_mix.data(), static_cast<int>(chunk));
    const std::span<const float> mixed(_mix.data(), static_cast<std::size_t>(chunk) * channels);
    if (out != nullptr) out->insert(out->end(), mixed.begin(), mixed.end());
    if (_capturing) AppendCapture(mixed);
    _audioFrames += chunk;
    frames -= chunk;
  }
}

void AudioSystem::StartDueVoices() {
  for (Voice& voice : _voices) {
    if (voice.inUse && voice.startFrame >= 0 && voice.startFrame <= _audioFrames) {
      BeginPlayback(voice);
    }
  }
}

void AudioSystem::BeginPlayback(Voice& voice) {
  voice.startFrame = -1;
  if (voice.startOffset > 0) {
    alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(voice.startOffset));
    voice.startOffset = 0;
  }
  alSourcePlay(voice.source);
}

void AudioSystem::UpdateVoices(double dt) {
  for (int i = 0; i < VoiceCapacity(); ++i) {
    Voice& voice = _voices[static_cast<std::size_t>(i)];
    if (!voice.inUse) continue;
    const AudioSource* source = voice.owner.Get();
    if (source == nullptr) {
      FreeVoice(i);
      continue;
    }
    const bool waiting = voice.startFrame >= 0 || voice.heldDelay >= 0;
    const ALint state = SourceState(voice.source);
    if (!waiting && state != AL_PLAYING && state != AL_PAUSED) {
      FreeVoice(i);  // the sound ended
      continue;
    }
    ApplyVoice(voice, *source, dt);
  }
}

void AudioSystem::ApplyVoice(Voice& voice, const AudioSource& source, double dt) {
  // As for the listener: velocity from one frame update to the next.
  const Vector3 position = source.GetTransform()->Position();
  if (!voice.hasPosition) {
    voice.velocity = VECTOR3_ZERO;
    voice.lastPosition = position;
    voice.hasPosition = true;
  } else if (dt > 1e-6) {
    voice.velocity = (position - voice.lastPosition) / static_cast<float>(dt);
    voice.lastPosition = position;
  }

  const float blend = source.SpatialBlend();
  const Vector3 local = Rotate(Inverse(_listenerRotation), position - _listenerPosition);
  const float distance = Magnitude(local);
  const float rolloff = LerpUnclamped(1.0f, source.Attenuation(distance), blend);
  const float gain = source.Mute() ? 0.0f : source.Volume() * rolloff;

  float pitch = source.Pitch();
  const float doppler = source.DopplerLevel() * blend;
  if (doppler > 0.0f && distance > 1e-4f) {
    // Speeds along the line from the sound to the ear; approaching raises the pitch.
    const Vector3 toListener = (_listenerPosition - position) / distance;
    const float limit = SPEED_OF_SOUND * MAX_SPEED_FRACTION;
    const float sourceSpeed = Clamp(Dot(voice.velocity, toListener) * doppler, -limit, limit);
    const float listenerSpeed =
        Clamp(Dot(_listenerVelocity, toListener) * doppler, -limit, limit);
    pitch *= (SPEED_OF_SOUND - listenerSpeed) / (SPEED_OF_SOUND - sourceSpeed);
  }

  const unsigned int name = voice.source;
  const auto setFloat = [name](float& last, float value, ALenum parameter) {
    if (last == value) return;  // never true while `last` is NOT_SET
    last = value;
    alSourcef(name, parameter, value);
  };
  const auto setInt = [name](int& last, int value, ALenum parameter) {
    if (last == value) return;
    last = value;
    alSourcei(name, parameter, value);
  };
  setFloat(voice.applied.gain, gain, AL_GAIN);
  setFloat(voice.applied.pitch, std::max(pitch, AudioSource::MIN_PITCH), AL_PITCH);
  setInt(voice.applied.looping, source.Loop() ? AL_TRUE : AL_FALSE, AL_LOOPING);
  if (blend <= 0.0f) {
    SetVoicePosition(voice, VECTOR3_ZERO);
    if (_output->HasSpatializeControl()) {
      setInt(voice.applied.spatialize, AL_FALSE, AL_SOURCE_SPATIALIZE_SOFT);
    }
    if (_output->HasSourceRadius()) setFloat(voice.applied.radius, 0.0f, AL_SOURCE_RADIUS);
    return;
  }
  // The direction of the sound, drawn towards straight ahead as the blend goes to 2D. OpenAL
  // is right-handed with −z ahead, the engine left-handed with +z ahead.
  const Vector3 direction = distance > 1e-4f ? local / distance : VECTOR3_FORWARD;
  Vector3 heard = Normalized(LerpUnclamped(VECTOR3_FORWARD, direction, blend));
  if (SqrMagnitude(heard) < 0.5f) heard = VECTOR3_FORWARD;
  SetVoicePosition(voice, Vector3(heard.x, heard.y, -heard.z));
  if (_output->HasSpatializeControl()) {
    setInt(voice.applied.spatialize, AL_TRUE, AL_SOURCE_SPATIALIZE_SOFT);
  }
  if (_output->HasSourceRadius()) {
    setFloat(voice.applied.radius, RadiusForSpread(source.Spread()), AL_SOURCE_RADIUS);
  }
}

void AudioSystem::SetVoicePosition(Voice& voice, Vector3 position) {
  // Compared per component: NOT_SET in any of them never equals.
  Vector3& last = voice.applied.position;
  if (last.x == position.x && last.y == position.y && last.z == position.z) return;
  last = position;
  alSource3f(voice.source, AL_POSITION, position.x, position.y, position.z);
}

// ---------------------------------------------------------------------------------------------
// Voices

bool AudioSystem::StartVoice(AudioSource& source, double delaySeconds) {
  if (!EnsureOpen()) return false;
  _output->MakeCurrent();
  const std::shared_ptr<const AudioClip> clip = source.Clip();
  if (!clip->LoadAudioData()) return false;  // logged by the clip
  if (source._voice >= 0) FreeVoice(source._voice);
  UpdateListener(0.0);  // the first gain and direction are heard from where the ear is now
  const int buffer = AcquireBuffer(clip);
  if (buffer < 0) return false;
  const unsigned int bufferName = _buffers[static_cast<std::size_t>(buffer)].buffer;
  const int index = AllocateVoice(source, bufferName);
  if (index < 0) return false;

  Voice& voice = _voices[static_cast<std::size_t>(index)];
  voice.owner = &source;
  voice.inUse = true;
  voice.buffer = buffer;
  voice.generation = _buffers[static_cast<std::size_t>(buffer)].generation;
  voice.startOffset = source._pendingOffset;
  voice.startFrame = -1;
  voice.heldDelay = -1;
  voice.hasPosition = false;
  source._pendingOffset = 0;
  source._voice = index;
  source._paused = false;

  if (voice.attached != bufferName) {
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(bufferName));
    voice.attached = bufferName;
  }
  ApplyVoice(voice, source, 0.0);
  const auto delayFrames = static_cast<std::int64_t>(
      std::llround(delaySeconds * static_cast<double>(_settings.sampleRate)));
  if (delayFrames > 0) {
    voice.startFrame = _audioFrames + delayFrames;
  } else {
    BeginPlayback(voice);
  }
  return CheckAlError("starting a sound");
}

bool AudioSystem::PrepareClip(const std::shared_ptr<const AudioClip>& clip) {
  if (clip == nullptr || !EnsureOpen()) return false;
  _output->MakeCurrent();
  if (!clip->LoadAudioData()) return false;  // logged by the clip
  const int buffer = AcquireBuffer(clip);
  if (buffer < 0) return false;
  const unsigned int name = _buffers[static_cast<std::size_t>(buffer)].buffer;
  for (const Voice& voice : _voices) {
    if (voice.attached == name) return true;
  }
  // The voices lent last come first: those lent first stay free for clips not prepared.
  for (const int index : _freeVoices) {
    Voice& voice = _voices[static_cast<std::size_t>(index)];
    if (voice.attached != 0) continue;
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(name));
    voice.attached = name;
    break;
  }
  return CheckAlError("preparing a sound");
}

void AudioSystem::StopVoice(AudioSource& source) {
  if (source._voice < 0 || !_output) return;
  _output->MakeCurrent();
  FreeVoice(source._voice);
}

void AudioSystem::PauseVoice(AudioSource& source) {
  if (source._voice < 0 || !_output) return;
  _output->MakeCurrent();
  Voice& voice = _voices[static_cast<std::size_t>(source._voice)];
  if (voice.startFrame >= 0) {
    voice.heldDelay = std::max<std::int64_t>(0, voice.startFrame - _audioFrames);
    voice.startFrame = -1;
  } else {
    alSourcePause(voice.source);
  }
  source._paused = true;
}

void AudioSystem::UnPauseVoice(AudioSource& source) {
  if (source._voice < 0 || !_output) return;
  _output->MakeCurrent();
  Voice& voice = _voices[static_cast<std::size_t>(source._voice)];
  source._paused = false;
  if (voice.heldDelay >= 0) {
    voice.startFrame = _audioFrames + voice.heldDelay;
    voice.heldDelay = -1;
    if (voice.startFrame <= _audioFrames) BeginPlayback(voice);
  } else if (SourceState(voice.source) == AL_PAUSED) {
    alSourcePlay(voice.source);  // resumes where it was held
  }
}

bool AudioSystem::IsVoicePlaying(const AudioSource& source) const {
  if (source._voice < 0 || !_output) return false;
  const Voice& voice = _voices[static_cast<std::size_t>(source._voice)];
  if (voice.heldDelay >= 0) return false;
  if (voice.startFrame >= 0) return true;
  // Unloading the clip's samples ends the sound (its voice is freed at the next update).
  const std::shared_ptr<const AudioClip>& clip = source.Clip();
  if (!clip || !clip->Data() || clip->Data()->generation != voice.generation) return false;
  _output->MakeCurrent();
  return SourceState(voice.source) == AL_PLAYING;
}

std::int64_t AudioSystem::VoiceOffset(const AudioSource& source) const {
  if (source._voice < 0 || !_output) return 0;
  const Voice& voice = _voices[static_cast<std::size_t>(source._voice)];
  if (voice.startFrame >= 0 || voice.heldDelay >= 0) return voice.startOffset;
  _output->MakeCurrent();
  const ALint state = SourceState(voice.source);
  if (state != AL_PLAYING && state != AL_PAUSED) return 0;
  ALint offset = 0;
  alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

void AudioSystem::SetVoiceOffset(AudioSource& source, std::int64_t frame) {
  if (source._voice < 0 || !_output) return;
  _output->MakeCurrent();
  Voice& voice = _voices[static_cast<std::size_t>(source._voice)];
  if (voice.startFrame >= 0 || voice.heldDelay >= 0) {
    voice.startOffset = frame;
    return;
  }
  const ALint state = SourceState(voice.source);
  if (state == AL_PLAYING || state == AL_PAUSED) {
    alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    CheckAlError("moving a sound");
    return;
  }
  // The sound has just ended: the time is for the next Play.
  FreeVoice(source._voice);
  source._pendingOffset = frame;
}

void AudioSystem::RefreshVoice(AudioSource& source) {
  if (source._voice < 0 || !_output) return;
  _output->MakeCurrent();
  ApplyVoice(_voices[static_cast<std::size_t>(source._voice)], source, 0.0);
}

int AudioSystem::AllocateVoice(const AudioSource& source, unsigned int buffer) {
  if (_freeVoices.empty()) {
    // Every voice is busy: take the least important one if it matters less than this sound.
    int victim = -1;
    int worst = source.Priority();
    for (int i = 0; i < VoiceCapacity(); ++i) {
      const AudioSource* owner = _voices[static_cast<std::size_t>(i)].owner.Get();
      if (owner == nullptr) {
        victim = i;
        break;
      }
      if (owner->Priority() > worst) {
        worst = owner->Priority();
        victim = i;
      }
    }
    if (victim < 0) {
      Debug::LogWarningFormat(
          "[AudioSystem] all {} voices are busy with sounds at least as important; '{}' is not "
          "played",
          VoiceCapacity(), source.GetGameObject()->Name());
      return -1;
    }
    FreeVoice(victim);
  }
  // A free voice that still holds the clip's buffer plays it without binding it again; else
  // one that holds none, so that the other clips keep theirs; else the last freed.
  auto chosen = _freeVoices.end() - 1;
  bool unbound = false;
  for (auto at = _freeVoices.end(); at != _freeVoices.begin();) {
    --at;
    const unsigned int held = _voices[static_cast<std::size_t>(*at)].attached;
    if (held == buffer) {
      chosen = at;
      break;
    }
    if (held == 0 && !unbound) {
      chosen = at;
      unbound = true;
    }
  }
  const int index = *chosen;
  _freeVoices.erase(chosen);
  return index;
}

void AudioSystem::FreeVoice(int index) {
  Voice& voice = _voices[static_cast<std::size_t>(index)];
  if (!voice.inUse) return;
  alSourceStop(voice.source);  // the buffer stays bound for the next sound of the same clip
  if (AudioSource* owner = voice.owner.Get(); owner != nullptr && owner->_voice == index) {
    owner->_voice = -1;
    owner->_paused = false;
  }
  const unsigned int name = voice.source;
  const unsigned int attached = voice.attached;
  const Voice::Applied applied = voice.applied;
  voice = Voice{};
  voice.source = name;
  voice.attached = attached;
  voice.applied = applied;
  _freeVoices.push_back(index);
}

void AudioSystem::FreeVoicesOfBuffer(int buffer) {
  const unsigned int name = _buffers[static_cast<std::size_t>(buffer)].buffer;
  for (int i = 0; i < VoiceCapacity(); ++i) {
    Voice& voice = _voices[static_cast<std::size_t>(i)];
    if (voice.inUse && voice.buffer == buffer) FreeVoice(i);
    // OpenAL neither deletes nor refills a buffer that a source still holds.
    if (voice.attached == name && name != 0) {
      alSourcei(voice.source, AL_BUFFER, 0);
      voice.attached = 0;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Clip buffers

int AudioSystem::AcquireBuffer(const std::shared_ptr<const AudioClip>& clip) {
  const std::uint64_t generation = clip->Data()->generation;
  int freeSlot = -1;
  for (std::size_t i = 0; i < _buffers.size(); ++i) {
    ClipBuffer& entry = _buffers[i];
    if (entry.buffer == 0) {
      if (freeSlot < 0) freeSlot = static_cast<int>(i);
      continue;
    }
    if (entry.key != clip.get() || entry.clip.lock() != clip) continue;
    if (entry.generation == generation) return static_cast<int>(i);
    // The clip was reloaded since: sounds of the old samples end, the buffer takes the new.
    FreeVoicesOfBuffer(static_cast<int>(i));
    if (!UploadBuffer(entry, *clip)) {
      alDeleteBuffers(1, &entry.buffer);
      entry = ClipBuffer{};
      return -1;
    }
    return static_cast<int>(i);
  }
  ClipBuffer entry;
  alGenBuffers(1, &entry.buffer);
  if (!CheckAlError("creating a sample buffer")) return -1;
  entry.clip = clip;
  entry.key = clip.get();
  if (!UploadBuffer(entry, *clip)) {
    alDeleteBuffers(1, &entry.buffer);
    alGetError();
    return -1;
  }
  if (freeSlot >= 0) {
    _buffers[static_cast<std::size_t>(freeSlot)] = std::move(entry);
    return freeSlot;
  }
  _buffers.push_back(std::move(entry));
  return static_cast<int>(_buffers.size() - 1);
}

bool AudioSystem::UploadBuffer(ClipBuffer& entry, const AudioClip& clip) {
  const AudioSampleData& data = *clip.Data();
  const bool stereo = clip.Channels() == 2;
  const void* bytes = nullptr;
  std::size_t size = 0;
  ALenum format = 0;
  std::vector<std::int16_t> converted;  // only without float buffers, at upload time
  if (!data.isFloat) {
    bytes = data.pcm16.data();
    size = data.pcm16.size() * sizeof(std::int16_t);
    format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  } else if (_output->HasFloatBuffers()) {
    bytes = data.pcmFloat.data();
    size = data.pcmFloat.size() * sizeof(float);
    format = stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
  } else {
    converted.reserve(data.pcmFloat.size());
    for (const float sample : data.pcmFloat) converted.push_back(FloatToPcm16(sample));
    bytes = converted.data();
    size = converted.size() * sizeof(std::int16_t);
    format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  }
  if (size > static_cast<std::size_t>(INT_MAX)) {
    Debug::LogErrorFormat("[AudioSystem] the samples of '{}' are too large for one buffer",
                          clip.Name());
    return false;
  }
  alGetError();
  alBufferData(entry.buffer, format, bytes, static_cast<ALsizei>(size), clip.Frequency());
  if (alGetError() != AL_NO_ERROR) {
    Debug::LogErrorFormat("[AudioSystem] cannot upload the samples of '{}' to OpenAL",
                          clip.Name());
    return false;
  }
  entry.generation = data.generation;
  return true;
}

void AudioSystem::SweepBuffers() {
  for (std::size_t i = 0; i < _buffers.size(); ++i) {
    ClipBuffer& entry = _buffers[i];
    if (entry.buffer == 0) continue;
    const std::shared_ptr<const AudioClip> clip = entry.clip.lock();
    if (clip && clip->Data() && clip->Data()->generation == entry.generation) continue;
    // The clip is gone, or its samples were unloaded or replaced: free the OpenAL copy too.
    FreeVoicesOfBuffer(static_cast<int>(i));
    alDeleteBuffers(1, &entry.buffer);
    entry = ClipBuffer{};
  }
}

// ---------------------------------------------------------------------------------------------
// Capture

void AudioSystem::AppendCapture(std::span<const float> samples) {
  for (const float sample : samples) _capture.push_back(FloatToPcm16(sample));
}

void AudioSystem::AppendSilence(std::int64_t frames) {
  if (_capturing && frames > 0) {
    _capture.insert(_capture.end(),
                    static_cast<std::size_t>(frames) * static_cast<std::size_t>(_settings.channels),
                    std::int16_t{0});
  }
}

bool AudioSystem::FlushCapture() {
  if (!_capturing) {
    Debug::LogWarning("[AudioSystem] no audio capture file is set; nothing to write");
    return false;
  }
  return WriteWav(_settings.captureFile, std::span<const std::int16_t>(_capture),
                  _settings.sampleRate, _settings.channels);
}

}  // namespace engine
