// Ogg Vorbis streams held in memory, decoded with stb_vorbis: the stream's facts without
// decoding it, and the whole stream as interleaved 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct VorbisInfo {
  int channels = 0;
  int frequency = 0;
  std::size_t frameCount = 0;
};

/// Reads the stream headers and the length (from the last page's granule position). Refuses
/// streams that fail the stream check (damaged or misordered pages, malformed headers, more
/// than two channels) or hold no samples: false, with the reason in `error`.
bool ReadVorbisInfo(std::span<const unsigned char> bytes, VorbisInfo& info, std::string& error);

/// Decodes the whole stream into `out` (interleaved). The stream must still match `expected`;
/// a stream that decodes to fewer frames than its length promised is corrupt: false.
bool DecodeVorbis(std::span<const unsigned char> bytes, const VorbisInfo& expected,
                  std::vector<std::int16_t>& out, std::string& error);

}  // namespace engine
