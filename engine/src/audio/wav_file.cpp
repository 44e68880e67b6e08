// The 16-bit PCM WAV writer: a 44-byte canonical header followed by little-endian samples.
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/atomic_file.h"
#include "engine/log.h"

namespace engine {
namespace {

// Builds a 16-bit WAV file in memory and either returns it or writes it to disk through
// WriteFileAtomically. Each public entry point first runs ArgumentProblem and logs what it finds,
// because Encode does no checks and relies on the sizes fitting their 32-bit fields. Float samples
// are converted by FloatToPcm16 before they reach Encode. The little-endian byte order comes from
// PutU16, which emits the low byte first whatever the host's order.
void PutU16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFFu);
  PutU16(out, value >> 16);
}

/// Why the arguments cannot make a WAV file, or empty when they can.
std::string ArgumentProblem(std::size_t sampleCount, int sampleRate, int channels) {
  if (sampleRate <= 0) return fmt::format("the sample rate {} is not positive", sampleRate);
  // Must come before the remainder below, which would divide by zero for 0 channels.
  if (channels != 1 && channels != 2) return fmt::format("{} channels (1 or 2 expected)", channels);
  if (sampleCount % static_cast<std::size_t>(channels) != 0) {
    return fmt::format("{} samples are not a whole number of {}-channel frames", sampleCount,
                       channels);
  }
  // The RIFF size field counts the 36 header bytes after it plus the data.
  if (sampleCount > (std::numeric_limits<std::uint32_t>::max() - 36u) / 2u) {
    return "the samples do not fit a WAV file (4 GiB)";
  }
  return {};
}

std::string Encode(std::span<const std::int16_t> samples, int sampleRate, int channels) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2u);
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  const auto channelCount = static_cast<std::uint32_t>(channels);
  std::string out;
  out.reserve(44u + dataBytes);
  out += "RIFF";
  // Four samples make 8 data bytes, so this field holds 44 and the file is 52 bytes long.
  PutU32(out, 36u + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, 16u);
  PutU16(out, 1u);  // integer PCM
  PutU16(out, channelCount);
  PutU32(out, rate);
  // For 48000 Hz stereo this is 192000, with 4 bytes per frame in the next field.
  PutU32(out, rate * channelCount * 2u);  // bytes per second
  PutU16(out, channelCount * 2u);         // bytes per frame
  PutU16(out, 16u);
  out += "data";
  PutU32(out, dataBytes);
  // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is stored as FE FF.
  for (const std::int16_t sample : samples) PutU16(out, static_cast<std::uint16_t>(sample));
  return out;
}

bool WriteEncoded(const std::filesystem::path& path, const std::string& bytes) {
  std::string error;
  if (!WriteFileAtomically(path, bytes, &error)) {
    Debug::LogErrorFormat("[WriteWav] cannot write {}: {}", path.string(), error);
    return false;
  }
  return true;
}

}  // namespace

std::int16_t FloatToPcm16(float sample) {
  // Rounding NaN to an integer has no defined value, so it becomes silence.
  if (std::isnan(sample)) return 0;
  // The same scale as reading (x / 32768), so that a round trip is exact to half a step.
  const long scaled = std::lround(static_cast<double>(sample) * 32768.0);
  // Full scale is lopsided: 1.0 scales to 32768 and is clamped to 32767, while -1.0 gives exactly
  // -32768.
  return static_cast<std::int16_t>(std::clamp(scaled, -32768L, 32767L));
}

std::string EncodeWav16(std::span<const std::int16_t> samples, int sampleRate, int channels) {
  if (const std::string problem = ArgumentProblem(samples.size(), sampleRate, channels);
      !problem.empty()) {
    Debug::LogErrorFormat("[WriteWav] cannot encode a WAV file: {}", problem);
    // An empty string can only mean failure, since a valid result with no samples still has its
    // 44-byte header.
    return {};
  }
  return Encode(samples, sampleRate, channels);
}

bool WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
              int sampleRate, int channels) {
  if (const std::string problem = ArgumentProblem(samples.size(), sampleRate, channels);
      !problem.empty()) {
    Debug::LogErrorFormat("[WriteWav] cannot write {}: {}", path.string(), problem);
    return false;
  }
  return WriteEncoded(path, Encode(samples, sampleRate, channels));
}

bool WriteWav(const std::filesystem::path& path, std::span<const float> samples, int sampleRate,
              int channels) {
  // Checked before the conversion, so refused arguments cost no second buffer.
  if (const std::string problem = ArgumentProblem(samples.size(), sampleRate, channels);
      !problem.empty()) {
    Debug::LogErrorFormat("[WriteWav] cannot write {}: {}", path.string(), problem);
    return false;
  }
  std::vector<std::int16_t> converted(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) converted[i] = FloatToPcm16(samples[i]);
  return WriteEncoded(path, Encode(converted, sampleRate, channels));
}

}  // namespace engine
