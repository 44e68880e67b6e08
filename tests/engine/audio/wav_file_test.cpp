// WAV files: every supported encoding decodes to the samples written, unknown chunks are
// skipped, bytes after the RIFF chunk are ignored, the writer round-trips, and damaged files
// give none with one error naming them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_test_support.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_file.h"

namespace {

using engine::AudioClip;

// Little-endian byte building for hand-made files.
void PutU16(std::string& out, unsigned value) {
  // The low byte goes first and anything above 16 bits is dropped, so 0xFFFE is stored as FE FF.
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}
void PutU32(std::string& out, std::uint32_t value) {
  // The low half goes first to keep the whole word little-endian: 22050 (0x5622) becomes 22 56 00
  // 00.
  PutU16(out, value & 0xFFFFu);
  PutU16(out, value >> 16);
}
// Exactly four characters are copied from id, so shorter ids must be padded with spaces, as in
// "fmt " and "cue ".
std::string Chunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  PutU32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  // Chunks start on even offsets. The pad byte is not counted in the size field: a body of "odd"
  // gives size 3 but takes 12 bytes in all, header included.
  if (body.size() % 2 != 0) out.push_back('\0');
  return out;
}
// The RIFF size counts "WAVE" and the chunks but not the eight bytes before them, so a finished
// file is its RIFF size plus 8 bytes long.
std::string Riff(const std::string& chunks) {
  std::string out = "RIFF";
  PutU32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WAVE" + chunks;
}
// Gives 16 bytes, or 40 in the extensible form. Nothing is validated here, which lets the
// damaged-file cases ask for 3 channels, 12 bits or a rate of 0.
std::string FormatBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                       bool extensible = false) {
  std::string body;
  // In the extensible form this slot only says that the real format tag comes later, at the start
  // of the sub-format GUID.
  PutU16(body, extensible ? 0xFFFEu : tag);
  PutU16(body, channels);
  PutU32(body, rate);
  PutU32(body, rate * channels * bits / 8);
  // Multiplying before dividing matters only for odd widths: 16-bit stereo gives 4 bytes per
  // frame, while 12-bit mono truncates to 1.
  PutU16(body, channels * bits / 8);
  PutU16(body, bits);
  if (extensible) {
    PutU16(body, 22);    // extension size
    PutU16(body, bits);  // valid bits
    // The speaker mask: 3 is front left plus front right, 4 is front centre.
    PutU32(body, channels == 2 ? 3u : 4u);
    PutU16(body, tag);  // the sub-format GUID starts with the format tag
    // The explicit length is needed because the bytes begin with zeros; without it the string
    // would end at the first one. With the two tag bytes these 14 complete the 16-byte GUID.
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return body;
}

/// Encodes one sample value in [-1, 1] the way a file of that encoding stores it.
std::string EncodeSample(float value, unsigned tag, unsigned bits) {
  std::string out;
  if (tag == 3 && bits == 32) {
    std::uint32_t raw;
    // memcpy takes the bit pattern of the float, where a cast would convert its value.
    std::memcpy(&raw, &value, 4);
    PutU32(out, raw);
  } else if (tag == 3 && bits == 64) {
    const auto wide = static_cast<double>(value);
    std::uint64_t raw;
    std::memcpy(&raw, &wide, 8);
    PutU32(out, static_cast<std::uint32_t>(raw));
    PutU32(out, static_cast<std::uint32_t>(raw >> 32));
  } else if (bits == 8) {
    // 8-bit PCM is unsigned with silence at 128: 0.5 rounds to 64 and is stored as 192, -0.5 as
    // 64.
    out.push_back(static_cast<char>(std::lround(value * 127.0f) + 128));
  } else {
    // The scale is the largest positive integer of the width, 32767 for 16 bits. It is a double
    // because a float cannot hold the 32-bit scale exactly.
    const double scale = std::ldexp(1.0, static_cast<int>(bits) - 1) - 1.0;
    const auto integer =
        static_cast<std::int64_t>(std::llround(static_cast<double>(value) * scale));
    // Writes the low bytes of the two's complement value, least significant first. At 16 bits,
    // -0.5 becomes -16384 and is stored as 00 C0.
    for (unsigned byte = 0; byte < bits / 8; ++byte) {
      out.push_back(static_cast<char>((static_cast<std::uint64_t>(integer) >> (8 * byte)) & 0xFFu));
    }
  }
  return out;
}

struct WavFileTest : ::testing::Test {
  test::TempDir dir;

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = dir / name;
    test::WriteFileText(file, bytes);
    return file;
  }
};

TEST_F(WavFileTest, DecodesEveryEncodingToTheSamplesWritten) {
  // Six values split evenly into six mono frames or three stereo frames, so one list serves every
  // case.
  const std::vector<float> values = {0.0f, 0.5f, -0.5f, 0.999f, -0.999f, 0.123f};
  struct Case {
    const char* name;
    unsigned tag;
    unsigned bits;
    unsigned channels;
    bool extensible;
    // Allowed error per sample. 32-bit float must come back exactly, while 8-bit rounding alone
    // can cost about 0.004.
    float tolerance;
  };
  const Case cases[] = {
      {"pcm8_mono", 1, 8, 1, false, 1.0f / 100.0f},
      {"pcm16_stereo", 1, 16, 2, false, 1.0f / 16000.0f},
      {"pcm24_mono", 1, 24, 1, false, 1e-6f},
      {"pcm32_stereo", 1, 32, 2, false, 1e-6f},
      {"float32_mono", 3, 32, 1, false, 0.0f},
      {"float64_stereo", 3, 64, 2, false, 1e-7f},
      {"extensible16_stereo", 1, 16, 2, true, 1.0f / 16000.0f},
      {"extensible_float_mono", 3, 32, 1, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data;
    // For stereo cases consecutive values are the left and right samples of one frame.
    for (const float v : values) data += EncodeSample(v, c.tag, c.bits);
    const auto frames = values.size() / c.channels;
    const auto file = Write(std::string(c.name) + ".wav",
                            Riff(Chunk("fmt ", FormatBody(c.tag, c.channels, 22050, c.bits,
                                                          c.extensible)) +
                                 Chunk("data", data)));
    const auto clip = AudioClip::LoadFromFile(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), c.name);
    EXPECT_EQ(clip->Channels(), static_cast<int>(c.channels));
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->SampleCount(), static_cast<int>(frames));
    EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(frames) / 22050.0f);
    // Loading reads the format and length only; the GetData call below is what brings the samples
    // in.
    EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Unloaded) << "samples on demand";

    // The four extra slots hold 42, a value no sample here can decode to, so a write past the end
    // shows. GetData returns the number of floats, not frames.
    std::vector<float> decoded(values.size() + 4, 42.0f);
    ASSERT_EQ(clip->GetData(decoded), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_NEAR(decoded[i], values[i], c.tolerance) << "sample " << i;
    }
    EXPECT_EQ(decoded[values.size()], 42.0f) << "nothing written past the clip";
    EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Loaded);
  }
}

// Unknown chunks stand before the format, between format and data, and after the data. Both "LIST"
// (13 bytes) and "junk" (3 bytes) have odd bodies and so depend on the pad byte.
TEST_F(WavFileTest, SkipsUnknownChunksWhereverTheyAre) {
  std::string data;
  for (const float v : {0.25f, -0.25f, 0.75f}) data += EncodeSample(v, 1, 16);
  // An odd-sized chunk carries a pad byte, which must not be read as the next chunk's id.
  const auto file = Write("chunky.wav", Riff(Chunk("LIST", "INFOsome text") +
                                             Chunk("fmt ", FormatBody(1, 1, 8000, 16)) +
                                             Chunk("junk", "odd") + Chunk("data", data) +
                                             Chunk("cue ", std::string(24, '\0'))));
  const auto clip = AudioClip::LoadFromFile(file);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->SampleCount(), 3);
  std::vector<float> decoded(3);
  ASSERT_EQ(clip->GetData(decoded), 3u);
  EXPECT_NEAR(decoded[2], 0.75f, 1e-4f);
}

/// `riff` with its RIFF size field replaced.
std::string WithRiffSize(std::string riff, std::uint32_t size) {
  std::string field;
  PutU32(field, size);
  // The size field occupies bytes 4 to 7. The string is taken by value, so the caller's copy stays
  // as it was and can be reused for several cases.
  return riff.replace(4, 4, field);
}

TEST_F(WavFileTest, ReadsChunksOnlyUpToTheEndOfTheRiffChunk) {
  std::string data;
  for (const float v : {0.5f, -0.25f, 0.125f, -0.75f}) data += EncodeSample(v, 1, 16);
  // This file is 52 bytes with a RIFF size of 44; a size of 36 therefore leaves out exactly the 8
  // bytes of samples.
  const std::string wav = Riff(Chunk("fmt ", FormatBody(1, 1, 16000, 16)) + Chunk("data", data));
  // Where the RIFF size ends the chunk at the data chunk's header, the data chunk is still
  // read whole from the file.
  const std::string headerOnly = WithRiffSize(wav, 4 + 24 + 8);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      // What follows the RIFF chunk is not walked, even where it reads as a chunk header.
      {"junk_header_after", wav + "JUNK\xff\xff\xff\x7f" + "tail"},
      {"tag_after", wav + std::string("ID3\x04\0\0\0\0\x10\x00", 10) + std::string(6, 'x')},
      {"text_after", wav + "saved by some editor, build 1234"},
      // Writers that stream leave the size unset (0) or at its largest; both mean "to the end".
      {"riff_size_unset", WithRiffSize(wav, 0)},
      {"riff_size_largest", WithRiffSize(wav, 0xFFFFFFFFu)},
      {"riff_size_before_data", headerOnly + "JUNK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    const auto clip = AudioClip::LoadFromFile(Write(std::string(c.name) + ".wav", c.bytes));
    // On failure the loader's first logged message is shown as the cause; the check for no entries
    // keeps the index valid.
    ASSERT_NE(clip, nullptr) << (log.Entries().empty() ? "" : log.Entries()[0].condition);
    EXPECT_EQ(clip->SampleCount(), 4);
    std::vector<float> decoded(4);
    ASSERT_EQ(clip->GetData(decoded), 4u);
    EXPECT_NEAR(decoded[0], 0.5f, 1e-4f);
    EXPECT_NEAR(decoded[3], -0.75f, 1e-4f);
  }
}

TEST_F(WavFileTest, WriterRoundTripsThroughTheReader) {
  // 0.05 s at 48000 Hz is 2400 frames, or 4800 interleaved floats, so the file should be 44 + 9600
  // bytes.
  const std::vector<float> stereo = test::Sine(1000.0f, 0.9f, 0.05f, 48000, 2);
  // The test does not create "nested", so the writer has to.
  const auto file = dir / "nested" / "tone.wav";
  ASSERT_TRUE(engine::WriteWav(file, std::span<const float>(stereo), 48000, 2));
  EXPECT_EQ(std::filesystem::file_size(file), 44u + stereo.size() * 2u) << "canonical header";

  const auto clip = AudioClip::LoadFromFile(file);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), 48000);
  EXPECT_EQ(clip->SampleCount(), static_cast<int>(stereo.size() / 2));
  std::vector<float> decoded(stereo.size());
  ASSERT_EQ(clip->GetData(decoded), stereo.size());
  for (std::size_t i = 0; i < stereo.size(); ++i) {
    // Half a 16-bit step plus float error. This needs the writer and reader to use the same scale:
    // encoding with 32767 and decoding with 32768 would shift a 0.9 peak by 0.9 of a step before
    // rounding.
    ASSERT_NEAR(decoded[i], stereo[i], 0.5f / 32768.0f + 1e-7f) << i;
  }
  // Out-of-range and NaN samples are clamped, not wrapped.
  EXPECT_EQ(engine::FloatToPcm16(2.0f), 32767);
  EXPECT_EQ(engine::FloatToPcm16(-2.0f), -32768);
  // NaN fails every comparison, so a plain range clamp would let it through; it has to become
  // silence.
  EXPECT_EQ(engine::FloatToPcm16(std::nanf("")), 0);
}

TEST_F(WavFileTest, WriterRefusesBadArguments) {
  test::LogCapture log;
  // Three samples are not whole stereo frames but are whole for one or three channels, so the
  // later calls can be refused only for the rate or the channel count.
  const std::vector<std::int16_t> three = {1, 2, 3};
  EXPECT_FALSE(engine::WriteWav(dir / "a.wav", std::span<const std::int16_t>(three), 44100, 2))
      << "not whole stereo frames";
  EXPECT_FALSE(engine::WriteWav(dir / "b.wav", std::span<const std::int16_t>(three), 0, 1));
  EXPECT_FALSE(engine::WriteWav(dir / "c.wav", std::span<const std::int16_t>(three), 44100, 3));
  EXPECT_TRUE(engine::EncodeWav16(three, 44100, 3).empty());
  // One error for each of the three refused writes and one for the direct encode.
  EXPECT_EQ(log.Count(engine::LogType::Error), 4);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.wav"));
  // A directory where the file should go cannot be replaced.
  std::filesystem::create_directories(dir / "taken.wav");
  log.Clear();
  // The arguments are valid this time, so the failure can come only from putting the file in
  // place.
  EXPECT_FALSE(engine::WriteWav(dir / "taken.wav", std::span<const std::int16_t>(three), 8000, 1));
  EXPECT_EQ(log.Count(engine::LogType::Error, "taken.wav"), 1);
}

TEST_F(WavFileTest, DamagedFilesGiveNoneAndOneErrorNamingThem) {
  std::string samples16;
  for (const float v : {0.1f, 0.2f, 0.3f, 0.4f}) samples16 += EncodeSample(v, 1, 16);
  const std::string fmt16 = Chunk("fmt ", FormatBody(1, 1, 44100, 16));
  std::string truncatedData = Riff(fmt16 + Chunk("data", samples16));
  // The data header still promises 8 bytes but 5 remain.
  truncatedData.resize(truncatedData.size() - 3);
  // A RIFF size far beyond the file, and the data chunk cut after 5 of its 8 bytes.
  const std::string riffPastTheFile =
      WithRiffSize(Riff(fmt16 + Chunk("data", samples16)), 0x7FFFFFF0u).substr(0, 44 + 5);
  std::string cutHeader = Riff(fmt16);
  // Keeps the 12-byte RIFF header and the 8-byte format chunk header, and none of the format body.
  cutHeader.resize(20);
  std::string wrongAlign = FormatBody(1, 2, 44100, 16);
  // Offset 12 is the low byte of the block align, after tag, channels, rate and byte rate; the
  // right value would be 4.
  wrongAlign[12] = 3;  // block align 3 for 16-bit stereo
  std::string shortFormat = FormatBody(1, 1, 44100, 16);
  // Drops the bits-per-sample field. Chunk is applied afterwards, so the chunk size agrees with
  // the short body and the file does not count as truncated.
  shortFormat.resize(14);

  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // a word the error gives
  };
  // Some cases break more than one rule: with three channels, 8 bytes are not whole 6-byte frames
  // either, yet the single error must name the channels. Format problems therefore have to be
  // reported ahead of data problems.
  const Case cases[] = {
      {"empty", "", "neither"},
      {"text", "hello, this is not audio", "neither"},
      {"riff_not_wave", std::string("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20), "RIFF/WAVE"},
      {"no_format", Riff(Chunk("data", samples16)), "format chunk"},
      {"no_data", Riff(fmt16), "data chunk"},
      {"truncated_data", truncatedData, "truncated"},  // the RIFF size counts the lost bytes
      {"riff_size_past_the_file", riffPastTheFile, "truncated"},
      {"truncated_header", cutHeader, "truncated"},
      {"short_format", Riff(Chunk("fmt ", shortFormat) + Chunk("data", samples16)), "format"},
      {"three_channels",
       Riff(Chunk("fmt ", FormatBody(1, 3, 44100, 16)) + Chunk("data", samples16)), "channels"},
      {"12_bit", Riff(Chunk("fmt ", FormatBody(1, 1, 44100, 12)) + Chunk("data", samples16)),
       "12-bit"},
      {"adpcm", Riff(Chunk("fmt ", FormatBody(2, 1, 44100, 16)) + Chunk("data", samples16)),
       "format 2"},
      {"zero_rate", Riff(Chunk("fmt ", FormatBody(1, 1, 0, 16)) + Chunk("data", samples16)),
       "rate"},
      {"bad_block_align", Riff(Chunk("fmt ", wrongAlign) + Chunk("data", samples16)), "block"},
      {"partial_frame", Riff(fmt16 + Chunk("data", samples16.substr(0, 3))), "whole number"},
      {"no_samples", Riff(fmt16 + Chunk("data", "")), "no samples"},
  };
  test::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    const auto file = Write(std::string(c.name) + ".wav", c.bytes);
    // Samples are decoded on demand, but damage such as a cut data chunk must already be found at
    // load.
    EXPECT_EQ(AudioClip::LoadFromFile(file), nullptr);
    // Stops the test unless there is exactly one error, so the path and the reason checked below
    // must be in the same message, and the first entry exists for the failure text.
    ASSERT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, file.string()), 1) << log.Entries()[0].condition;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.reason), 1) << log.Entries()[0].condition;
  }
  log.Clear();
  EXPECT_EQ(AudioClip::LoadFromFile(dir / "missing.wav"), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "missing.wav"), 1);
}

}  // namespace
