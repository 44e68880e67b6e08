// Reading RIFF/WAVE files held in memory: the layout of the format and data chunks, checked
// against the file's real size, and conversion of the sample frames to 16-bit or float PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// How the frames of a WAV data chunk are stored.
enum class WavEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64 };

/// Where the samples of a WAV file are and how to read them.
struct WavLayout {
  int channels = 0;
  int frequency = 0;
  WavEncoding encoding = WavEncoding::Pcm16;
  std::size_t dataOffset = 0;  // first byte of the data chunk's body
  std::size_t frameCount = 0;  // sample frames (one sample per channel each)

  /// 8- and 16-bit files keep 16-bit samples in memory; deeper ones keep floats.
  [[nodiscard]] bool DecodesToFloat() const {
    return encoding != WavEncoding::Pcm8 && encoding != WavEncoding::Pcm16;
  }
};

/// Walks the chunks of a WAV file: mono or stereo, integer PCM of 8, 16, 24 or 32 bits or
/// IEEE float of 32 or 64 bits (plain or WAVE_FORMAT_EXTENSIBLE), any rate. Unknown chunks are
/// skipped, and so is whatever follows the RIFF chunk (its size field, cut to the file's
/// size; 0 reads to the end of the file). A file that is truncated, has no format or data
/// chunk, an inconsistent block size, a data chunk that is not a whole number of frames, or no
/// frames at all is refused: false, with the reason in `error`.
bool ParseWavLayout(std::span<const unsigned char> bytes, WavLayout& layout, std::string& error);

/// The frames of a parsed file as interleaved 16-bit samples (8- and 16-bit files).
void DecodeWavPcm16(std::span<const unsigned char> bytes, const WavLayout& layout,
                    std::vector<std::int16_t>& out);
/// The frames of a parsed file as interleaved floats in [-1, 1] (any encoding).
void DecodeWavFloat(std::span<const unsigned char> bytes, const WavLayout& layout,
                    std::vector<float>& out);

}  // namespace engine
