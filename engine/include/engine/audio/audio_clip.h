// AudioClip: a sound asset (WAV or Ogg Vorbis file, or samples made in memory) whose facts are
// known from loading and whose samples are decoded on demand and can be freed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ResourceCache;

/// Whether a clip's samples are in memory.
enum class AudioDataLoadState { Unloaded, Loaded, Failed };

/// The decoded samples of a clip, interleaved, in exactly one of the two vectors: 16-bit for
/// 8- and 16-bit WAV files and Vorbis streams, float for deeper WAV files and generated clips.
/// `generation` is unique per decode, so a player can tell a reload from the data it holds.
struct AudioSampleData {
  std::vector<std::int16_t> pcm16;
  std::vector<float> pcmFloat;
  bool isFloat = false;
  std::uint64_t generation = 0;
};

/// A sound asset. Clips are shared (`std::shared_ptr<const AudioClip>`): the resource cache
/// hands them out as const, so sample loading and unloading are const operations on a clip
/// whose facts never change. Main thread only.
///
/// Clips load by resource path once the loader is registered (AudioSystem registers it when
/// it is created, so `AudioSystem::Of(world)` before `world.GetResources().Load<AudioClip>`).
class AudioClip {
 public:
  /// Registers the loader for ".wav" and ".ogg" files (tried in that order) with `cache`.
  /// Loading reads and checks the file but leaves the samples unloaded until first needed.
  static void RegisterLoader(ResourceCache& cache);

  /// Reads a WAV or Ogg Vorbis file (told apart by their first bytes) and checks it; the
  /// samples stay on disk until LoadAudioData. `name` defaults to the file's stem. A missing
  /// or malformed file gives nullptr and one logged error naming it.
  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& file,
                                                 std::string name = {});

  /// A clip of interleaved float samples made in memory (synthesised sounds, tests). Its
  /// samples are always loaded. nullptr with a logged error when channels is not 1 or 2, the
  /// frequency is not positive or the sample count is zero or not a whole number of frames.
  static std::shared_ptr<AudioClip> Create(std::string name, std::span<const float> samples,
                                           int channels, int frequency);

  [[nodiscard]] const std::string& Name() const { return _name; }
  /// The file the clip reads its samples from; empty for clips made in memory.
  [[nodiscard]] const std::filesystem::path& FilePath() const { return _file; }
  /// Seconds of sound: SampleCount() / Frequency().
  [[nodiscard]] float Length() const;
  /// Sample frames per second.
  [[nodiscard]] int Frequency() const { return _frequency; }
  [[nodiscard]] int Channels() const { return _channels; }
  /// Sample frames (one sample per channel each).
  [[nodiscard]] int SampleCount() const { return _frames; }

  /// Decodes the samples if they are not in memory. False (one logged error naming the file,
  /// state Failed) when the file cannot be read or decoded any more; a later call tries again.
  bool LoadAudioData() const;
  /// Frees the samples; the next LoadAudioData (or play) reads the file again. Clips made in
  /// memory have nothing to reload from: they keep their samples and this returns false.
  bool UnloadAudioData() const;
  [[nodiscard]] AudioDataLoadState LoadState() const { return _state; }

  /// The samples in memory, or nullptr when they are not loaded.
  [[nodiscard]] const std::shared_ptr<const AudioSampleData>& Data() const { return _data; }

  /// Copies interleaved samples as floats in [-1, 1], starting at frame `offsetFrames`, into
  /// `out` (loading the samples first if needed). Returns how many values were written: fewer
  /// than out.size() near the end of the clip, 0 when the offset is past the end or the
  /// samples cannot be loaded.
  std::size_t GetData(std::span<float> out, std::size_t offsetFrames = 0) const;

  // Made only by the factories above; public for std::make_shared.
  struct Private;
  enum class Source { Wav, Vorbis, Memory };
  AudioClip(const Private&, std::string name, std::filesystem::path file, Source source,
            int channels, int frequency, int frames);

 private:
  std::string _name;
  std::filesystem::path _file;
  Source _source;
  int _channels;
  int _frequency;
  int _frames;
  mutable std::shared_ptr<const AudioSampleData> _data;
  mutable AudioDataLoadState _state = AudioDataLoadState::Unloaded;
};

}  // namespace engine
