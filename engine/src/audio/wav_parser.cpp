// RIFF/WAVE chunk walking (up to the end of the RIFF chunk) and sample conversion. Every read
// is bounds-checked against the buffer, so a hostile or damaged file can only be refused,
// never read past its end.
#include "wav_parser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr int MAX_FREQUENCY = 768000;

std::uint16_t ReadU16(std::span<const unsigned char> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ReadU32(std::span<const unsigned char> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool IdIs(std::span<const unsigned char> bytes, std::size_t at, const char* id) {
  return std::memcmp(bytes.data() + at, id, 4) == 0;
}

/// A chunk id for messages: printable characters as they are, anything else as '?'.
std::string PrintableId(std::span<const unsigned char> bytes, std::size_t at) {
  std::string id;
  for (std::size_t i = 0; i < 4; ++i) {
    const unsigned char c = bytes[at + i];
    id.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return id;
}

bool ParseFormat(std::span<const unsigned char> body, WavLayout& layout, std::string& error) {
  if (body.size() < 16) {
    error = fmt::format("its format chunk is {} bytes, fewer than the 16 it needs", body.size());
    return false;
  }
  std::uint16_t format = ReadU16(body, 0);
  const std::uint16_t channels = ReadU16(body, 2);
  const std::uint32_t frequency = ReadU32(body, 4);
  const std::uint16_t blockAlign = ReadU16(body, 12);
  const std::uint16_t bits = ReadU16(body, 14);
  if (format == FORMAT_EXTENSIBLE) {
    // The real format code is the first two bytes of the sub-format GUID.
    if (body.size() < 40) {
      error = "its extensible format chunk is too short";
      return false;
    }
    format = ReadU16(body, 24);
  }
  if (format != FORMAT_PCM && format != FORMAT_FLOAT) {
    error = fmt::format("its sample format {} is not PCM or IEEE float", format);
    return false;
  }
  if (channels != 1 && channels != 2) {
    error = fmt::format("it has {} channels; only mono and stereo are supported", channels);
    return false;
  }
  if (frequency == 0 || frequency > MAX_FREQUENCY) {
    error = fmt::format("its sample rate {} Hz is out of range", frequency);
    return false;
  }
  if (format == FORMAT_PCM) {
    switch (bits) {
      case 8: layout.encoding = WavEncoding::Pcm8; break;
      case 16: layout.encoding = WavEncoding::Pcm16; break;
      case 24: layout.encoding = WavEncoding::Pcm24; break;
      case 32: layout.encoding = WavEncoding::Pcm32; break;
      default:
        error = fmt::format("{}-bit integer samples are not supported", bits);
        return false;
    }
  } else {
    switch (bits) {
      case 32: layout.encoding = WavEncoding::Float32; break;
      case 64: layout.encoding = WavEncoding::Float64; break;
      default:
        error = fmt::format("{}-bit float samples are not supported", bits);
        return false;
    }
  }
  if (blockAlign != channels * (bits / 8)) {
    error = fmt::format("its block size {} does not match {} channels of {} bits", blockAlign,
                        channels, bits);
    return false;
  }
  layout.channels = channels;
  layout.frequency = static_cast<int>(frequency);
  return true;
}

std::size_t BytesPerSample(WavEncoding encoding) {
  switch (encoding) {
    case WavEncoding::Pcm8: return 1;
    case WavEncoding::Pcm16: return 2;
    case WavEncoding::Pcm24: return 3;
    case WavEncoding::Pcm32: return 4;
    case WavEncoding::Float32: return 4;
    case WavEncoding::Float64: return 8;
  }
  return 0;
}

float SampleAsFloat(std::span<const unsigned char> bytes, std::size_t at, WavEncoding encoding) {
  switch (encoding) {
    case WavEncoding::Pcm8:
      return static_cast<float>(static_cast<int>(bytes[at]) - 128) / 128.0f;
    case WavEncoding::Pcm16:
      return static_cast<float>(static_cast<std::int16_t>(ReadU16(bytes, at))) / 32768.0f;
    case WavEncoding::Pcm24: {
      // Place the three bytes at the top of a 32-bit word so that the sign comes along.
      const std::uint32_t raw = (static_cast<std::uint32_t>(bytes[at]) << 8) |
                                (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
                                (static_cast<std::uint32_t>(bytes[at + 2]) << 24);
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(raw)) /
                                2147483648.0);
    }
    case WavEncoding::Pcm32:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(ReadU32(bytes, at))) /
                                2147483648.0);
    // Float files may hold any value: beyond full scale is clipped to it (a double beyond the
    // float range must not even be converted), and what is not a number is silence.
    case WavEncoding::Float32: {
      const float value = std::bit_cast<float>(ReadU32(bytes, at));
      return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    case WavEncoding::Float64: {
      const std::uint64_t raw = static_cast<std::uint64_t>(ReadU32(bytes, at)) |
                                (static_cast<std::uint64_t>(ReadU32(bytes, at + 4)) << 32);
      const double value = std::bit_cast<double>(raw);
      return std::isfinite(value) ? static_cast<float>(std::clamp(value, -1.0, 1.0)) : 0.0f;
    }
  }
  return 0.0f;
}

}  // namespace

bool ParseWavLayout(std::span<const unsigned char> bytes, WavLayout& layout, std::string& error) {
  layout = WavLayout{};
  if (bytes.size() < 12 || !IdIs(bytes, 0, "RIFF") || !IdIs(bytes, 8, "WAVE")) {
    error = "it is not a RIFF/WAVE file";
    return false;
  }
  // The chunks end where the RIFF chunk does: bytes after it (tags, junk some tools append)
  // are not part of the sound. A size beyond the file is cut to the file, so a chunk that
  // runs past the file's end is still found truncated. Streaming writers leave the size 0 (or
  // at its largest, which the cut covers): 0 means "to the end of the file".
  const std::size_t riffSize = ReadU32(bytes, 4);
  const std::size_t end =
      riffSize == 0 ? bytes.size() : std::min(bytes.size(), std::size_t{8} + riffSize);
  bool haveFormat = false;
  bool haveData = false;
  std::size_t dataSize = 0;
  std::size_t at = 12;
  // Trailing bytes too few to hold a chunk header are padding some writers leave; ignore them.
  // A chunk whose header starts inside the RIFF chunk is read whole from the file, even past
  // a RIFF size that understates it (writers that never count the data chunk).
  while (at <= end && end - at >= 8) {
    const std::string id = PrintableId(bytes, at);
    const std::size_t size = ReadU32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (size > bytes.size() - body) {
      error = fmt::format("it is truncated: chunk '{}' declares {} bytes, {} remain", id, size,
                          bytes.size() - body);
      return false;
    }
    if (IdIs(bytes, at, "fmt ") && !haveFormat) {
      if (!ParseFormat(bytes.subspan(body, size), layout, error)) return false;
      haveFormat = true;
    } else if (IdIs(bytes, at, "data") && !haveData) {
      layout.dataOffset = body;
      dataSize = size;
      haveData = true;
    }
    // Chunks are padded to an even length; the pad byte may be missing at the very end.
    at = body + size + (size & 1u);
    if (at > bytes.size()) at = bytes.size();
  }
  if (!haveFormat) {
    error = "it has no format chunk";
    return false;
  }
  if (!haveData) {
    error = "it has no data chunk";
    return false;
  }
  const std::size_t frameBytes =
      BytesPerSample(layout.encoding) * static_cast<std::size_t>(layout.channels);
  if (dataSize % frameBytes != 0) {
    error = fmt::format("its data chunk of {} bytes is not a whole number of {}-byte frames",
                        dataSize, frameBytes);
    return false;
  }
  layout.frameCount = dataSize / frameBytes;
  if (layout.frameCount == 0) {
    error = "it holds no samples";
    return false;
  }
  return true;
}

void DecodeWavPcm16(std::span<const unsigned char> bytes, const WavLayout& layout,
                    std::vector<std::int16_t>& out) {
  const std::size_t count = layout.frameCount * static_cast<std::size_t>(layout.channels);
  out.resize(count);
  const std::size_t step = BytesPerSample(layout.encoding);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = layout.dataOffset + i * step;
    if (layout.encoding == WavEncoding::Pcm8) {
      out[i] = static_cast<std::int16_t>((static_cast<int>(bytes[at]) - 128) * 256);
    } else {
      out[i] = static_cast<std::int16_t>(ReadU16(bytes, at));
    }
  }
}

void DecodeWavFloat(std::span<const unsigned char> bytes, const WavLayout& layout,
                    std::vector<float>& out) {
  const std::size_t count = layout.frameCount * static_cast<std::size_t>(layout.channels);
  out.resize(count);
  const std::size_t step = BytesPerSample(layout.encoding);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = SampleAsFloat(bytes, layout.dataOffset + i * step, layout.encoding);
  }
}

}  // namespace engine
