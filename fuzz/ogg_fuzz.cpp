// The Ogg Vorbis reader: a stream is refused with a reason or gives mono or stereo facts with
// at least one frame, and a stream that decodes gives exactly frames × channels samples. Each
// input is tried as it is and with its pages' checksums made right, so that mutations reach the
// header check and the decoder behind it instead of stopping at the first checksum.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/ogg_vorbis_check.h"
#include "audio/vorbis_decoder.h"
#include "fuzz_check.h"

namespace {

void Read(std::span<const unsigned char> bytes) {
  engine::VorbisInfo info;
  std::string error;
  if (!engine::ReadVorbisInfo(bytes, info, error)) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    return;
  }
  FUZZ_CHECK(info.channels == 1 || info.channels == 2, "mono or stereo");
  FUZZ_CHECK(info.frequency > 0, "a positive rate");
  FUZZ_CHECK(info.frameCount > 0, "at least one frame");

  std::vector<std::int16_t> samples;
  error.clear();
  if (!engine::DecodeVorbis(bytes, info, samples, error)) {
    FUZZ_CHECK(!error.empty(), "a decoding failure says why");
    return;
  }
  FUZZ_CHECK(samples.size() == info.frameCount * static_cast<std::size_t>(info.channels),
             "the stream decodes to the length it promised");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  Read(std::span<const unsigned char>(data, size));
  std::vector<unsigned char> sealed(data, data + size);
  engine::ResealOggPages(sealed);
  std::string error;
  const bool passes = engine::CheckOggVorbisStream(sealed, error);
  FUZZ_CHECK(passes || !error.empty(), "a refusal says why");
  Read(sealed);
  return 0;
}
