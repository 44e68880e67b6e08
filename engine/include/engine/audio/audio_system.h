// AudioSystem: the per-world audio service on OpenAL Soft. It owns the device and context, a
// fixed pool of OpenAL voices that AudioSources borrow while they play, the clips' sample
// buffers, and (in loopback mode) the offline render of the mix and its capture to a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace engine {

class AlOutput;
class AudioClip;
class AudioListener;
class AudioSource;

/// How to open the audio output.
struct AudioSettings {
  enum class Output {
    /// The system's sound device; falls back to Loopback (with a warning) when none opens.
    Device,
    /// No device: the mix is rendered once per frame for exactly the frame's unscaled time
    /// step, so a run at a fixed step gives the same samples every time.
    Loopback,
  };

  Output output = Output::Device;
  int sampleRate = 44100;
  /// 1 (mono) or 2 (stereo). A device output may choose its own layout.
  int channels = 2;
  /// When set, the whole rendered mix of the run is written here as a 16-bit WAV file when the
  /// system closes or on FlushCapture. Implies Loopback.
  std::filesystem::path captureFile;
  /// The device to open; empty for the default one.
  std::string deviceName;
  /// Sounds that can play at once, 1 to AudioSystem::MAX_VOICES.
  int maxVoices = 128;
};

/// The audio service of one world (`AudioSystem::Of(world)`). Creating it registers the
/// AudioClip loader with the world's resources. Sources that play before Open was called open
/// it with DefaultSettings(). Every failure is logged and leaves the system usable.
///
/// Each frame, on World::lateUpdated, the system moves the playing sounds to their sources'
/// positions relative to the listener, applies volume, rolloff, spatial blend and Doppler
/// shift, releases voices whose sound ended, frees the buffers of clips that were unloaded or
/// are gone, and in loopback mode renders the frame's samples. Nothing is allocated per frame
/// once the clips in use have been uploaded (the capture, when on, grows as it records).
class AudioSystem final : public WorldSubsystem {
 public:
  /// The most voices a system opens (OpenAL Soft's limit is 256 sources per device).
  static constexpr int MAX_VOICES = 255;
  /// Speed of sound for the Doppler shift, in world units per second.
  static constexpr float SPEED_OF_SOUND = 343.3f;

  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The world's audio system, created on first use.
  static AudioSystem& Of(World& world);

  /// The settings used when a source plays before Open was called (process-wide). Headless
  /// tools and tests that want deterministic timing set a Loopback output here.
  static void SetDefaultSettings(const AudioSettings& settings);
  [[nodiscard]] static AudioSettings DefaultSettings();

  /// Opens the output (closing the current one first, which stops every sound). False, with a
  /// logged error, for a sample rate outside 8000..192000 Hz, channels other than 1 or 2,
  /// voices outside 1..MAX_VOICES, or when no output at all can be opened.
  bool Open(const AudioSettings& settings);
  /// Stops every sound, writes the capture (if any) and releases the device.
  void Close();
  [[nodiscard]] bool IsOpen() const { return _output != nullptr; }
  [[nodiscard]] bool IsLoopback() const;
  /// The settings in force: what Open was given, with the output actually used.
  [[nodiscard]] const AudioSettings& Settings() const { return _settings; }

  /// Gain applied to the whole mix, 0 to 1.
  [[nodiscard]] float MasterVolume() const { return _masterVolume; }
  void SetMasterVolume(float volume);
  /// Pauses all sound: a device stops mixing, loopback renders silence and sounds keep their
  /// place. The application's pause (World::SetApplicationPaused) pauses too.
  void SetPaused(bool paused);
  [[nodiscard]] bool IsPaused() const { return _userPaused || _appPaused; }

  /// Writes the capture recorded so far to the capture file (recording goes on). False when
  /// no capture file is set or the file cannot be written (logged).
  bool FlushCapture();
  /// Loopback only: renders `frames` sample frames at once (after bringing the sounds up to
  /// date) and replaces `out` with them, interleaved; they advance the audio clock and go into
  /// the capture like the frames' renders. Opens with the default settings if needed. False
  /// when the output is not a loopback one.
  bool RenderForTest(int frames, std::vector<float>& out);

  /// Loads the clip's samples, hands them to the output and binds them to a free voice that
  /// holds none, so that its first play costs no heap call (OpenAL allocates on every upload
  /// and every bind). Opens with the default settings if needed. False, logged by the clip or
  /// here, when the samples cannot be loaded or uploaded.
  bool PrepareClip(const std::shared_ptr<const AudioClip>& clip);

  /// Sample frames of sound played since Open: the audio clock that delays count on.
  [[nodiscard]] std::int64_t AudioFrames() const { return _audioFrames; }
  /// Voices opened, and those lent to sources right now.
  [[nodiscard]] int VoiceCapacity() const { return static_cast<int>(_voices.size()); }
  [[nodiscard]] int ActiveVoiceCount() const {
    return VoiceCapacity() - static_cast<int>(_freeVoices.size());
  }
  /// The listener whose transform is the ear: the first enabled one. nullptr when none is,
  /// and the ear is then at the origin facing forward.
  [[nodiscard]] AudioListener* ActiveListener() const;

 private:
  friend class AudioSource;
  friend class AudioListener;

  static constexpr float NOT_SET = std::numeric_limits<float>::quiet_NaN();
  struct Voice {
    unsigned int source = 0;  // OpenAL source name
    // The OpenAL buffer the source holds, kept after its sound ends: binding a buffer makes
    // OpenAL allocate, so a voice that plays the same clip again skips it.
    unsigned int attached = 0;
    Ref<AudioSource> owner;
    int buffer = -1;               // index in _buffers
    std::uint64_t generation = 0;  // of the clip data uploaded to that buffer
    std::int64_t startFrame = -1;  // scheduled start on the audio clock, or -1
    std::int64_t heldDelay = -1;   // frames still to wait when paused before starting, or -1
    std::int64_t startOffset = 0;  // clip frame to start from
    Vector3 lastPosition{0.0f};  // at the last frame update
    Vector3 velocity{0.0f};
    bool hasPosition = false;
    bool inUse = false;
    // What the OpenAL source was last given, kept while the voice is free (the source keeps
    // it too). Only changes are passed on: each change to a playing source is an update
    // OpenAL queues for its mixer, and most frames change nothing.
    struct Applied {
      float gain = NOT_SET;  // NOT_SET, or -1 below: not given yet
      float pitch = NOT_SET;
      float radius = NOT_SET;
      Vector3 position{NOT_SET};
      int looping = -1;
      int spatialize = -1;
    } applied;
  };

  struct ClipBuffer {
    std::weak_ptr<const AudioClip> clip;
    const AudioClip* key = nullptr;
    std::uint64_t generation = 0;
    unsigned int buffer = 0;  // OpenAL buffer name; 0: free slot
  };

  // For AudioSource.
  bool StartVoice(AudioSource& source, double delaySeconds);
  void StopVoice(AudioSource& source);
  void PauseVoice(AudioSource& source);
  void UnPauseVoice(AudioSource& source);
  [[nodiscard]] bool IsVoicePlaying(const AudioSource& source) const;
  [[nodiscard]] std::int64_t VoiceOffset(const AudioSource& source) const;
  void SetVoiceOffset(AudioSource& source, std::int64_t frame);
  void RefreshVoice(AudioSource& source);

  // For AudioListener.
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);
  void SetApplicationPaused(bool paused);

  bool EnsureOpen();
  void OnLateUpdate();
  void UpdateListener(double dt);
  void UpdateVoices(double dt);
  void ApplyVoice(Voice& voice, const AudioSource& source, double dt);
  void SetVoicePosition(Voice& voice, Vector3 position);
  void PrewarmVoices();
  void SweepBuffers();
  void Render(std::int64_t frames, std::vector<float>* out);
  void StartDueVoices();
  void BeginPlayback(Voice& voice);
  int AllocateVoice(const AudioSource& source, unsigned int buffer);
  void FreeVoice(int index);
  void FreeVoicesOfBuffer(int buffer);
  int AcquireBuffer(const std::shared_ptr<const AudioClip>& clip);
  bool UploadBuffer(ClipBuffer& entry, const AudioClip& clip);
  void ApplyPause();
  void AppendCapture(std::span<const float> samples);
  void AppendSilence(std::int64_t frames);

  World* _world;
  std::unique_ptr<AlOutput> _output;
  AudioSettings _settings;
  bool _implicitOpenFailed = false;

  std::vector<Voice> _voices;
  std::vector<int> _freeVoices;
  std::vector<ClipBuffer> _buffers;
  std::vector<Ref<AudioListener>> _listeners;

  Ref<AudioListener> _currentListener;
  Vector3 _listenerPosition{0.0f};
  Quaternion _listenerRotation = QuaternionIdentity();
  Vector3 _listenerVelocity{0.0f};
  Vector3 _listenerSampledPosition{0.0f};  // where the ear was at the last frame update

  std::vector<float> _mix;
  std::vector<std::int16_t> _capture;
  bool _capturing = false;

  double _timelineBase = 0.0;        // unscaled time at which the audio clock started
  std::int64_t _timelineFrames = 0;  // frames of world time accounted for
  std::int64_t _audioFrames = 0;     // frames of sound played (rendered, in loopback)
  double _lastUpdateTime = 0.0;

  float _masterVolume = 1.0f;
  bool _userPaused = false;
  bool _appPaused = false;
  bool _worldPausedSeen = false;
};

}  // namespace engine
