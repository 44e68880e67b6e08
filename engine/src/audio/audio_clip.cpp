// AudioClip: reading and checking sound files, decoding their samples on demand, and clips
// made from samples in memory.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "vorbis_decoder.h"
#include "wav_parser.h"

namespace engine {

// Reads the facts of a WAV or Vorbis file first and decodes its samples only when they are needed.
// LoadFromFile keeps just channels, frequency and frame count; LoadAudioData later reads the file
// again, checks that these facts still hold and fills _data. Create builds a clip whose samples
// exist from the start and cannot be unloaded. Each set of samples gets a new generation number,
// by which the AudioSystem notices that its uploaded copy is out of date.
struct AudioClip::Private {};

namespace {

std::uint64_t NextGeneration() {
  // The first call returns 1, the next 2, and so on, so samples decoded again never share a number
  // with the earlier ones.
  static std::uint64_t counter = 0;
  return ++counter;
}

std::span<const unsigned char> AsBytes(const std::string& text) {
  // A view only: `text` must outlive the span and stay unchanged while it is used.
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

bool StartsWith(const std::string& bytes, const char* magic) {
  // The size is checked first so that memcmp never reads past a file shorter than four bytes.
  return bytes.size() >= 4 && std::memcmp(bytes.data(), magic, 4) == 0;
}

/// The facts every clip has, as read from a file.
struct FileFacts {
  AudioClip::Source source = AudioClip::Source::Wav;
  int channels = 0;
  int frequency = 0;
  std::size_t frames = 0;
};

/// Reads the facts of a WAV or Vorbis file held in `bytes`; false with the reason in `error`.
bool ReadFacts(const std::string& bytes, FileFacts& facts, std::string& error) {
  // The content decides the format, not the extension: an Ogg Vorbis file named .wav still loads
  // as Vorbis.
  if (StartsWith(bytes, "RIFF")) {
    WavLayout layout;
    if (!ParseWavLayout(AsBytes(bytes), layout, error)) return false;
    facts = {AudioClip::Source::Wav, layout.channels, layout.frequency, layout.frameCount};
  } else if (StartsWith(bytes, "OggS")) {
    VorbisInfo info;
    if (!ReadVorbisInfo(AsBytes(bytes), info, error)) return false;
    facts = {AudioClip::Source::Vorbis, info.channels, info.frequency, info.frameCount};
  } else {
    error = "it is neither a WAV nor an Ogg Vorbis file";
    return false;
  }
  // The clip stores its frame count as an int; this limit is what makes the cast in LoadFromFile
  // lossless.
  if (facts.frames > static_cast<std::size_t>(INT_MAX)) {
    error = "it holds more sample frames than a clip can address";
    return false;
  }
  return true;
}

}  // namespace

AudioClip::AudioClip(const Private&, std::string name, std::filesystem::path file, Source source,
                     int channels, int frequency, int frames)
    : _name(std::move(name)),
      _file(std::move(file)),
      _source(source),
      _channels(channels),
      _frequency(frequency),
      _frames(frames) {}

void AudioClip::RegisterLoader(ResourceCache& cache) {
  cache.RegisterLoader<AudioClip>(
      {".wav", ".ogg"},
      [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<AudioClip> {
        return LoadFromFile(file);
      });
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& file,
                                                   std::string name) {
  std::string error;
  const std::optional<std::string> bytes = ReadWholeFile(file, &error);
  if (!bytes) {
    Debug::LogErrorFormat("[AudioClip] cannot read {}: {}", file.string(), error);
    return nullptr;
  }
  FileFacts facts;
  if (!ReadFacts(*bytes, facts, error)) {
    Debug::LogErrorFormat("[AudioClip] cannot load {}: {}", file.string(), error);
    return nullptr;
  }
  // Without a given name the file's stem is used: "sounds/door.wav" becomes "door".
  if (name.empty()) name = file.stem().string();
  return std::make_shared<AudioClip>(Private{}, std::move(name), file, facts.source,
                                     facts.channels, facts.frequency,
                                     static_cast<int>(facts.frames));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const float> samples,
                                             int channels, int frequency) {
  const char* problem = nullptr;
  // This test comes first because the later ones divide by the channel count, which must not be
  // zero there.
  if (channels != 1 && channels != 2) {
    problem = "channels must be 1 or 2";
  } else if (frequency <= 0) {
    problem = "the frequency must be positive";
  } else if (samples.empty() || samples.size() % static_cast<std::size_t>(channels) != 0) {
    // Samples are interleaved, so 5 samples in 2 channels are refused: 5 % 2 leaves half a frame.
    problem = "the samples must be a non-empty whole number of frames";
  } else if (samples.size() / static_cast<std::size_t>(channels) >
             static_cast<std::size_t>(INT_MAX)) {
    problem = "there are too many samples";
  }
  if (problem != nullptr) {
    Debug::LogErrorFormat("[AudioClip] cannot create '{}': {}", name, problem);
    return nullptr;
  }
  auto data = std::make_shared<AudioSampleData>();
  data->isFloat = true;
  data->pcmFloat.assign(samples.begin(), samples.end());
  data->generation = NextGeneration();
  const auto frames = static_cast<int>(samples.size() / static_cast<std::size_t>(channels));
  auto clip = std::make_shared<AudioClip>(Private{}, std::move(name), std::filesystem::path{},
                                          Source::Memory, channels, frequency, frames);
  clip->_data = std::move(data);
  clip->_state = AudioDataLoadState::Loaded;
  return clip;
}

float AudioClip::Length() const {
  // Divided in double and narrowed at the end, since a float cannot hold every large frame count
  // exactly. 66150 frames at 44100 Hz give 1.5 seconds.
  return static_cast<float>(static_cast<double>(_frames) / static_cast<double>(_frequency));
}

bool AudioClip::LoadAudioData() const {
  // Clips made in memory always return here; they have no file to read.
  if (_data) return true;
  // A failure leaves _data empty, so the next call reads the file again rather than giving up for
  // good.
  const auto fail = [this](const std::string& why) {
    Debug::LogErrorFormat("[AudioClip] cannot load the samples of {}: {}", _file.string(), why);
    _state = AudioDataLoadState::Failed;
    return false;
  };
  std::string error;
  const std::optional<std::string> bytes = ReadWholeFile(_file, &error);
  if (!bytes) return fail(error);
  FileFacts facts;
  if (!ReadFacts(*bytes, facts, error)) return fail(error);
  // The frame count and channels were already handed out and size the reads in GetData, so a file
  // with other facts is refused instead of decoded.
  if (facts.source != _source || facts.channels != _channels || facts.frequency != _frequency ||
      facts.frames != static_cast<std::size_t>(_frames)) {
    return fail("the file changed since it was first read");
  }
  auto data = std::make_shared<AudioSampleData>();
  if (_source == Source::Vorbis) {
    const VorbisInfo info{_channels, _frequency, static_cast<std::size_t>(_frames)};
    if (!DecodeVorbis(AsBytes(*bytes), info, data->pcm16, error)) return fail(error);
  } else {
    WavLayout layout;
    if (!ParseWavLayout(AsBytes(*bytes), layout, error)) return fail(error);
    data->isFloat = layout.DecodesToFloat();
    // Only one of the two sample vectors is filled; isFloat tells readers which one.
    if (data->isFloat) {
      DecodeWavFloat(AsBytes(*bytes), layout, data->pcmFloat);
    } else {
      DecodeWavPcm16(AsBytes(*bytes), layout, data->pcm16);
    }
  }
  data->generation = NextGeneration();
  // Published only after decoding succeeded, so readers never see partly filled samples.
  _data = std::move(data);
  _state = AudioDataLoadState::Loaded;
  return true;
}

bool AudioClip::UnloadAudioData() const {
  // Samples made in memory could not be read back, so they are kept and the caller gets false.
  if (_source == Source::Memory) return false;
  _data.reset();
  _state = AudioDataLoadState::Unloaded;
  return true;
}

std::size_t AudioClip::GetData(std::span<float> out, std::size_t offsetFrames) const {
  if (!LoadAudioData()) return 0;
  const auto channels = static_cast<std::size_t>(_channels);
  const std::size_t total = static_cast<std::size_t>(_frames) * channels;
  // Must precede the subtraction below, which would wrap around for an offset past the end.
  if (offsetFrames >= static_cast<std::size_t>(_frames)) return 0;
  const std::size_t first = offsetFrames * channels;
  // Counts single samples, not frames. For 100 stereo frames and offset 90, first is 180 and total
  // 200, so at most 20 values are written; the rest of `out` is left as it was.
  const std::size_t count = std::min(out.size(), total - first);
  for (std::size_t i = 0; i < count; ++i) {
    // Dividing by 32768 maps −32768 to exactly −1 and 16384 to 0.5; the largest value, 32767,
    // stays just below 1.
    out[i] = _data->isFloat ? _data->pcmFloat[first + i]
                            : static_cast<float>(_data->pcm16[first + i]) / 32768.0f;
  }
  return count;
}

}  // namespace engine
