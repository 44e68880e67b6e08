// The WAV reader: a file is refused with a reason or gives a layout whose frames lie inside the
// file; its samples decode to exactly frames × channels values, floats within [-1, 1], and
// 16-bit samples written as a WAV file read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/wav_parser.h"
#include "engine/audio/wav_file.h"
#include "fuzz_check.h"

namespace {

// Bytes that one sample of one channel takes in the file, so the caller can turn a sample count
// into a byte length. The switch has no default, which lets a compiler warn when an encoding is
// added without a case here.
std::size_t BytesPerSample(engine::WavEncoding encoding) {
  switch (encoding) {
    case engine::WavEncoding::Pcm8: return 1;
    case engine::WavEncoding::Pcm16: return 2;
    case engine::WavEncoding::Pcm24: return 3;
    case engine::WavEncoding::Pcm32:
    case engine::WavEncoding::Float32: return 4;
    case engine::WavEncoding::Float64: return 8;
  }
  // Reached only by a value outside the cases; a width of 0 would make the caller's size
  // comparison pass for any frame count.
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::span<const unsigned char> bytes(data, size);
  engine::WavLayout layout;
  std::string error;
  if (!engine::ParseWavLayout(bytes, layout, error)) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    return 0;
  }
  FUZZ_CHECK(layout.channels == 1 || layout.channels == 2, "mono or stereo");
  FUZZ_CHECK(layout.frequency > 0, "a positive rate");
  FUZZ_CHECK(layout.frameCount > 0, "at least one frame");
  const std::size_t sampleCount = layout.frameCount * static_cast<std::size_t>(layout.channels);
  // The offset is compared first because the unsigned subtraction below would wrap if it lay past
  // the end. Dividing back shows that frames × channels did not wrap. With stereo Pcm16 at offset
  // 44 in a 52-byte file, 2 frames need 4 × 2 = 8 bytes and fit; 3 need 12 and fail.
  FUZZ_CHECK(layout.dataOffset <= size &&
                 sampleCount / static_cast<std::size_t>(layout.channels) == layout.frameCount &&
                 sampleCount * BytesPerSample(layout.encoding) <= size - layout.dataOffset,
             "the frames lie inside the file");

  std::vector<float> floats;
  engine::DecodeWavFloat(bytes, layout, floats);
  FUZZ_CHECK(floats.size() == sampleCount, "every sample decodes to a float");
  for (const float sample : floats) {
    // NaN fails both comparisons, so this rejects it along with infinities.
    FUZZ_CHECK(sample >= -1.0f && sample <= 1.0f, "float samples lie within [-1, 1]");
  }
  if (layout.DecodesToFloat()) return 0;

  std::vector<std::int16_t> pcm;
  engine::DecodeWavPcm16(bytes, layout, pcm);
  FUZZ_CHECK(pcm.size() == sampleCount, "every sample decodes to 16 bits");
  const std::string written = engine::EncodeWav16(pcm, layout.frequency, layout.channels);
  // A view into `written`, which must stay alive and unchanged until the last decode.
  const std::span<const unsigned char> writtenBytes(
      reinterpret_cast<const unsigned char*>(written.data()), written.size());
  engine::WavLayout again;
  FUZZ_CHECK(engine::ParseWavLayout(writtenBytes, again, error), "a written file reads");
  // The encoding is compared with Pcm16, not the input's, since the rewritten file holds 16-bit
  // samples whatever the source width.
  FUZZ_CHECK(again.channels == layout.channels && again.frequency == layout.frequency &&
                 again.frameCount == layout.frameCount &&
                 again.encoding == engine::WavEncoding::Pcm16,
             "a written file has the same layout");
  std::vector<std::int16_t> reread;
  engine::DecodeWavPcm16(writtenBytes, again, reread);
  FUZZ_CHECK(reread == pcm, "a written file has the same samples");
  return 0;
}
