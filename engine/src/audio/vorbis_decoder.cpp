// stb_vorbis in pull mode over a memory buffer, behind the stream check. The library's
// implementation lives in libstb.so; only its declarations are included here.
#include "vorbis_decoder.h"

#include "ogg_vorbis_check.h"

#include <climits>
#include <memory>

#include <fmt/format.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

// Reads an Ogg Vorbis stream's format and length, then in a separate call decodes it to 16-bit
// samples. Both entry points go through OpenStream, which runs the stream check, opens the decoder
// and turns a failure code into text. No decoder is kept between calls, so each call checks and
// opens the bytes again. The caller carries the VorbisInfo from ReadVorbisInfo to DecodeVorbis,
// where it sizes the output buffer and shows whether the format still matches.
constexpr unsigned int LENGTH_UNKNOWN = 0xFFFFFFFEu;  // and 0xFFFFFFFF: no usable last page

// unique_ptr skips the deleter for a null pointer, so a failed open closes nothing, while each
// early return after a successful open still frees the decoder.
struct VorbisCloser {
  void operator()(stb_vorbis* decoder) const { stb_vorbis_close(decoder); }
};
using VorbisHandle = std::unique_ptr<stb_vorbis, VorbisCloser>;

// The result completes a sentence such as "it is truncated". Codes without a case, including the
// zero that means no error, get the general text.
const char* ErrorText(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_feature_not_supported: return "it uses floor type 0, which is not supported";
    case VORBIS_too_many_channels: return "it has too many channels";
    case VORBIS_unexpected_eof: return "it is truncated";
    case VORBIS_invalid_setup: return "its codec setup is invalid";
    case VORBIS_invalid_stream: return "its stream is invalid";
    case VORBIS_missing_capture_pattern: return "it is not an Ogg stream";
    case VORBIS_invalid_stream_structure_version: return "its Ogg version is not supported";
    case VORBIS_continued_packet_flag_invalid: return "its pages are out of order";
    case VORBIS_incorrect_stream_serial_number: return "it mixes several streams";
    case VORBIS_invalid_first_page: return "its first page is not a Vorbis header";
    case VORBIS_bad_packet_type: return "it holds an unexpected packet";
    case VORBIS_cant_find_last_page: return "its last page cannot be found";
    case VORBIS_ogg_skeleton_not_supported: return "Ogg Skeleton streams are not supported";
    default: return "it cannot be decoded";
  }
}

// Returns null with `error` set when the check or the open fails. The decoder reads from `bytes`
// in place, so that memory must outlive the handle; both callers keep the handle local.
VorbisHandle OpenStream(std::span<const unsigned char> bytes, std::string& error,
                        std::uint64_t* frameLimit = nullptr) {
  // stb_vorbis believes the headers' sizes and mishandles its own failed allocations: it only
  // sees streams that passed the check.
  if (!CheckOggVorbisStream(bytes, error, frameLimit)) return nullptr;
  int code = 0;
  VorbisHandle decoder(stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code,
                                              nullptr));
  if (!decoder) error = fmt::format("{} (Vorbis error {})", ErrorText(code), code);
  return decoder;
}

}  // namespace

bool ReadVorbisInfo(std::span<const unsigned char> bytes, VorbisInfo& info, std::string& error) {
  // Reset first and filled in after the last check, so a false return leaves the defaults and
  // never half-read facts.
  info = VorbisInfo{};
  std::uint64_t frameLimit = 0;
  VorbisHandle decoder = OpenStream(bytes, error, &frameLimit);
  if (!decoder) return false;
  const stb_vorbis_info facts = stb_vorbis_get_info(decoder.get());
  if (facts.channels != 1 && facts.channels != 2) {
    error = fmt::format("it has {} channels; only mono and stereo are supported", facts.channels);
    return false;
  }
  // The upper bound also keeps the later conversion of the unsigned rate to int exact.
  if (facts.sample_rate == 0 || facts.sample_rate > 768000u) {
    error = fmt::format("its sample rate {} Hz is out of range", facts.sample_rate);
    return false;
  }
  const unsigned int frames = stb_vorbis_stream_length_in_samples(decoder.get());
  if (frames >= LENGTH_UNKNOWN || frames > static_cast<unsigned int>(INT_MAX)) {
    error = "its length cannot be determined";
    return false;
  }
  if (frames == 0) {
    error = "it holds no samples";
    return false;
  }
  // The length is the last page's word; memory for it is taken before decoding.
  if (frames > frameLimit) {
    error = fmt::format("its length of {} frames is more than its packets hold", frames);
    return false;
  }
  info.channels = facts.channels;
  info.frequency = static_cast<int>(facts.sample_rate);
  info.frameCount = frames;
  return true;
}

// `expected` should be what ReadVorbisInfo gave for these bytes: its frameCount sizes the buffer
// without being compared with a frame limit again. If opening or the format comparison fails,
// `out` keeps its old contents.
bool DecodeVorbis(std::span<const unsigned char> bytes, const VorbisInfo& expected,
                  std::vector<std::int16_t>& out, std::string& error) {
  VorbisHandle decoder = OpenStream(bytes, error);
  if (!decoder) return false;
  const stb_vorbis_info facts = stb_vorbis_get_info(decoder.get());
  if (facts.channels != expected.channels ||
      static_cast<int>(facts.sample_rate) != expected.frequency) {
    error = "its format changed since it was first read";
    return false;
  }
  const auto channels = static_cast<std::size_t>(expected.channels);
  out.assign(expected.frameCount * channels, 0);
  std::size_t decoded = 0;
  while (decoded < expected.frameCount) {
    // Room is counted in 16-bit values, but the call returns frames per channel. For 1000 stereo
    // frames with 600 decoded, room is 800 and writing resumes at value 1200.
    const std::size_t room = (expected.frameCount - decoded) * channels;
    // The library takes an int count, so a larger buffer is filled over several turns of the loop.
    const int chunk = room > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(room);
    const int frames = stb_vorbis_get_samples_short_interleaved(
        decoder.get(), expected.channels, out.data() + decoded * channels, chunk);
    // Zero means the stream has ended or cannot go on; without this break the loop would never
    // finish. The check below tells a short result from a full one.
    if (frames <= 0) break;
    decoded += static_cast<std::size_t>(frames);
  }
  if (decoded < expected.frameCount) {
    const int code = stb_vorbis_get_error(decoder.get());
    error = fmt::format("decoding stopped after {} of {} frames: {}", decoded,
                        expected.frameCount, ErrorText(code));
    out.clear();
    return false;
  }
  return true;
}

}  // namespace engine
