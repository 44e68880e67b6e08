// Writing 16-bit PCM WAV files: the audio capture of a run, tools and tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

/// The bytes of a canonical 16-bit PCM WAV file (RIFF header, "fmt ", "data") holding the
/// interleaved `samples`. Empty when the arguments are invalid (the reason is logged): the
/// rate must be positive, `channels` 1 or 2 and the sample count a multiple of it.
[[nodiscard]] std::string EncodeWav16(std::span<const std::int16_t> samples, int sampleRate,
                                      int channels);

/// Writes interleaved 16-bit samples as a WAV file, atomically (a reader sees the old file or
/// the complete new one). False, with one logged error naming the file, on bad arguments or
/// when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
              int sampleRate, int channels);

/// The same for float samples, each converted by FloatToPcm16.
bool WriteWav(const std::filesystem::path& path, std::span<const float> samples, int sampleRate,
              int channels);

/// A float sample in [-1, 1] as a 16-bit one: times 32768, rounded, clamped to the 16-bit
/// range (so 1.0 gives 32767); NaN gives 0.
[[nodiscard]] std::int16_t FloatToPcm16(float sample);

}  // namespace engine
