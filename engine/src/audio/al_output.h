// The OpenAL Soft device and context behind an AudioSystem: a real output device, or a
// loopback device that renders the mix into memory on request (deterministic, offline).
#pragma once

#include <memory>
#include <string>

#include <AL/al.h>
#include <AL/alc.h>

namespace engine {

struct AudioSettings;

/// Logs the pending OpenAL error, if any, as "[AudioSystem] OpenAL error <name> while <what>".
/// Returns true when there was none.
bool CheckAlError(const char* what);

class AlOutput {
 public:
  /// Opens the output `requested` asks for. A capture file implies loopback; a device that
  /// cannot be opened falls back to loopback with a warning. `effective` receives the settings
  /// in force (the output actually used). nullptr, with a logged error, when nothing opens.
  static std::unique_ptr<AlOutput> Open(const AudioSettings& requested, AudioSettings& effective);

  ~AlOutput();
  AlOutput(const AlOutput&) = delete;
  AlOutput& operator=(const AlOutput&) = delete;

  /// Makes this output's context the one OpenAL calls go to (several worlds may each have one).
  void MakeCurrent() const;
  [[nodiscard]] bool IsLoopback() const { return _loopback; }
  /// Loopback only: mixes `frames` sample frames of float samples into `out`.
  void Render(float* out, int frames);
  /// Stops or resumes the device's mixing (a device output; loopback renders on request).
  void SetDevicePaused(bool paused);

  [[nodiscard]] bool HasFloatBuffers() const { return _floatBuffers; }
  [[nodiscard]] bool HasSpatializeControl() const { return _spatializeControl; }
  [[nodiscard]] bool HasSourceRadius() const { return _sourceRadius; }

 private:
  AlOutput() = default;
  bool CreateContext(const AudioSettings& settings, std::string& error);

  ALCdevice* _device = nullptr;
  ALCcontext* _context = nullptr;
  bool _loopback = false;
  bool _pauseControl = false;
  bool _devicePaused = false;
  bool _floatBuffers = false;
  bool _spatializeControl = false;
  bool _sourceRadius = false;
};

}  // namespace engine
