// Opening OpenAL Soft devices and contexts. The loopback attributes turn off everything that
// would colour a deterministic render: no HRTF and no output limiter.
#include "al_output.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <vector>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/log.h"

namespace engine {
namespace {

// Opens one OpenAL device with its context, fixes the global state the mixer relies on, and
// releases both again. Open tries a real device first unless loopback or a capture was asked for;
// if that fails, it swaps the half-built object for a fresh one and goes on with loopback.
// CreateContext serves both paths and reads _device and _loopback, so Open sets them before
// calling it. The extension flags stored there decide later what pausing and the voice code may
// use.
const char* AlErrorName(ALenum error) {
  switch (error) {
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "unknown";
  }
}

const char* AlcErrorName(ALCenum error) {
  switch (error) {
    case ALC_NO_ERROR: return "no error";
    case ALC_INVALID_DEVICE: return "ALC_INVALID_DEVICE";
    case ALC_INVALID_CONTEXT: return "ALC_INVALID_CONTEXT";
    case ALC_INVALID_ENUM: return "ALC_INVALID_ENUM";
    case ALC_INVALID_VALUE: return "ALC_INVALID_VALUE";
    case ALC_OUT_OF_MEMORY: return "ALC_OUT_OF_MEMORY";
    default: return "unknown";
  }
}

}  // namespace

bool CheckAlError(const char* what) {
  // alGetError also clears the error, so a failure is reported once. It may stem from any earlier
  // call since the last read, not just from the step named in `what`.
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  Debug::LogErrorFormat("[AudioSystem] OpenAL error {} while {}", AlErrorName(error), what);
  return false;
}

std::unique_ptr<AlOutput> AlOutput::Open(const AudioSettings& requested,
                                         AudioSettings& effective) {
  // Only the output field is changed below; the other settings, the capture file included, are
  // passed on as requested.
  effective = requested;
  std::unique_ptr<AlOutput> output(new AlOutput());
  std::string error;

  bool wantLoopback = requested.output == AudioSettings::Output::Loopback;
  if (!wantLoopback && !requested.captureFile.empty()) {
    Debug::Log("[AudioSystem] an audio capture renders through loopback, not the device");
    wantLoopback = true;
  }
  if (!wantLoopback) {
    const char* name = requested.deviceName.empty() ? nullptr : requested.deviceName.c_str();
    output->_device = alcOpenDevice(name);
    // CreateContext runs only with an open device. If the device itself failed, `error` is still
    // empty and the warning below leaves out the reason.
    if (output->_device != nullptr && output->CreateContext(requested, error)) {
      effective.output = AudioSettings::Output::Device;
      return output;
    }
    Debug::LogWarningFormat(
        "[AudioSystem] no audio device could be opened ({}{}); rendering through loopback "
        "instead",
        requested.deviceName.empty() ? "the default device" : requested.deviceName,
        error.empty() ? "" : ": " + error);
    // Replacing the object runs the old one's destructor, which closes its device and any context,
    // and gives the loopback attempt members at their defaults.
    output = std::unique_ptr<AlOutput>(new AlOutput());
    error.clear();
  }

  // Asked with a null device because no loopback device exists yet; the SOFT loopback calls below
  // depend on this extension.
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    Debug::LogError("[AudioSystem] cannot open audio: OpenAL has no loopback device");
    return nullptr;
  }
  // Must be set before CreateContext, which adds the render format to the attributes only for
  // loopback.
  output->_loopback = true;
  output->_device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (output->_device == nullptr) {
    Debug::LogError("[AudioSystem] cannot open audio: the loopback device does not open");
    return nullptr;
  }
  const ALCenum channels = requested.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
  if (alcIsRenderFormatSupportedSOFT(output->_device, requested.sampleRate, channels,
                                     ALC_FLOAT_SOFT) != ALC_TRUE) {
    Debug::LogErrorFormat(
        "[AudioSystem] cannot open audio: loopback rendering of {} channel(s) at {} Hz is not "
        "supported",
        requested.channels, requested.sampleRate);
    return nullptr;
  }
  if (!output->CreateContext(requested, error)) {
    Debug::LogErrorFormat("[AudioSystem] cannot open audio: {}", error);
    return nullptr;
  }
  effective.output = AudioSettings::Output::Loopback;
  return output;
}

bool AlOutput::CreateContext(const AudioSettings& settings, std::string& error) {
  // The attributes are key and value pairs read up to a terminating 0, so each insertion below
  // must add whole pairs and the 0 must come last.
  std::vector<ALCint> attributes = {ALC_FREQUENCY,     settings.sampleRate,
                                    ALC_MONO_SOURCES,  settings.maxVoices,
                                    ALC_STEREO_SOURCES, 0};
  // No effect slots are used: voices without auxiliary sends are smaller (OpenAL Soft makes
  // its voices at once, whatever the source count).
  if (alcIsExtensionPresent(_device, "ALC_EXT_EFX") == ALC_TRUE) {
    attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
  }
  if (_loopback) {
    const ALCint channels = settings.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    // Fixes the layout that Render writes: interleaved floats, so 1024 stereo frames fill 2048
    // floats of the caller's buffer.
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, channels, ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT});
    if (alcIsExtensionPresent(_device, "ALC_SOFT_HRTF") == ALC_TRUE) {
      attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    }
    if (alcIsExtensionPresent(_device, "ALC_SOFT_output_limiter") == ALC_TRUE) {
      attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    }
  }
  attributes.push_back(0);
  _context = alcCreateContext(_device, attributes.data());
  if (_context == nullptr) {
    error = fmt::format("no context could be created ({})", AlcErrorName(alcGetError(_device)));
    return false;
  }
  // The al* calls below act on the current context, so this must come first. On failure the
  // destructor still releases the context.
  if (alcMakeContextCurrent(_context) != ALC_TRUE) {
    error = "its context cannot be made current";
    return false;
  }
  _pauseControl = alcIsExtensionPresent(_device, "ALC_SOFT_pause_device") == ALC_TRUE;
  _floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  _spatializeControl = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
  _sourceRadius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") == AL_TRUE;
  // Attenuation and the Doppler shift are computed per source by the audio system.
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  // The first three values point ahead along −z, the last three point up along +y.
  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_ORIENTATION, orientation);
  // Drops any error left by the setup, so that a later CheckAlError does not blame it on another
  // step.
  alGetError();
  return true;
}

AlOutput::~AlOutput() {
  if (_context != nullptr) {
    // A current context cannot be destroyed, so it is released first, but only if it is this one:
    // another world's context may be current. The device closes last, since it cannot close while
    // it has contexts.
    if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
  }
  if (_device != nullptr) alcCloseDevice(_device);
}

void AlOutput::MakeCurrent() const {
  if (alcGetCurrentContext() != _context) alcMakeContextCurrent(_context);
}

void AlOutput::Render(float* out, int frames) {
  if (_loopback && frames > 0) alcRenderSamplesSOFT(_device, out, frames);
}

void AlOutput::SetDevicePaused(bool paused) {
  // Remembering the last state makes repeated requests harmless, and without the pause extension
  // the call does nothing.
  if (_loopback || !_pauseControl || paused == _devicePaused) return;
  _devicePaused = paused;
  if (paused) {
    alcDevicePauseSOFT(_device);
  } else {
    alcDeviceResumeSOFT(_device);
  }
}

}  // namespace engine
