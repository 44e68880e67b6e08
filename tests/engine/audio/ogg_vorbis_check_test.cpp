// The Ogg Vorbis stream check: the encoder's tone passes, and streams whose pages or headers
// would make the decoder allocate on a wrong word, or write past its tables, are refused with a
// reason. Streams are built from packets here, one packet a page, so a case changes one field.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/ogg_vorbis_check.h"
#include "audio/vorbis_decoder.h"
#include "vorbis_tone_data.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Tone() { return Bytes(std::begin(test::VORBIS_TONE), std::end(test::VORBIS_TONE)); }

/// The identification and comment packets of the tone (a stereo stream at 11025 Hz).
Bytes TonePacket(std::size_t offset, std::size_t size) {
  const Bytes tone = Tone();
  return Bytes(tone.begin() + static_cast<std::ptrdiff_t>(offset),
               tone.begin() + static_cast<std::ptrdiff_t>(offset + size));
}
Bytes Identification() { return TonePacket(28, 30); }
Bytes Comments() { return TonePacket(58 + 27 + 12, 90); }

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

/// Packs bits least significant first, as the setup header is.
class BitWriter {
 public:
  BitWriter& Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++_bit) {
      if (_bit % 8 == 0) _bytes.push_back(0);
      _bytes.back() = static_cast<unsigned char>(_bytes.back() | (((value >> i) & 1u) << (_bit % 8)));
    }
    return *this;
  }
  [[nodiscard]] const std::vector<unsigned char>& Data() const { return _bytes; }

 private:
  std::vector<unsigned char> _bytes;
  int _bit = 0;
};

struct SetupShape {
  std::uint32_t entries = 2;
  std::uint32_t submaps = 1;
  std::uint32_t length = 0;  // of every codeword; 0: just the bits that number the entries
};

/// A setup header for a stereo stream with one codebook of `entries` ordered entries, one
/// floor, one residue, one mapping of `submaps` submaps and one mode.
Bytes SetupHeader(const SetupShape& shape) {
  BitWriter w;
  for (const char c : std::string("\x05vorbis", 7)) w.Put(static_cast<unsigned char>(c), 8);
  w.Put(0, 8);                                     // one codebook
  w.Put(0x564342, 24).Put(1, 16).Put(shape.entries, 24).Put(1, 1);  // sync, 1 dimension, ordered
  std::uint32_t runBits = 0;
  for (std::uint32_t n = shape.entries; n != 0; n >>= 1) ++runBits;
  const std::uint32_t length = shape.length != 0 ? shape.length : runBits;
  w.Put(length - 1, 5).Put(shape.entries, static_cast<int>(runBits));  // one run: every entry the same length
  w.Put(0, 4);                                     // no lookup table
  w.Put(0, 6).Put(0, 16);                          // one time-domain placeholder
  w.Put(0, 6).Put(1, 16).Put(0, 5).Put(0, 2).Put(4, 4);  // one floor 1 without partitions
  w.Put(0, 6).Put(0, 16).Put(0, 24).Put(0, 24).Put(0, 24).Put(0, 6).Put(0, 8).Put(0, 3).Put(0, 1);
  w.Put(0, 6).Put(0, 16);                          // one mapping
  if (shape.submaps > 1) {
    w.Put(1, 1).Put(shape.submaps - 1, 4);
  } else {
    w.Put(0, 1);
  }
  w.Put(0, 1).Put(0, 2);                           // no coupling, reserved
  if (shape.submaps > 1) w.Put(0, 4).Put(0, 4);    // both channels in submap 0
  for (std::uint32_t i = 0; i < shape.submaps; ++i) w.Put(0, 8).Put(0, 8).Put(0, 8);
  w.Put(0, 6).Put(0, 1).Put(0, 16).Put(0, 16).Put(0, 8);  // one mode
  w.Put(1, 1);                                     // framing
  return w.Data();
}

/// One page per packet, in order, with right checksums.
Bytes Stream(const std::vector<Bytes>& packets) {
  Bytes out;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Bytes& packet = packets[i];
    Bytes lacing(packet.size() / 255, 255);
    lacing.push_back(static_cast<unsigned char>(packet.size() % 255));
    Bytes page = {'O', 'g', 'g', 'S', 0, static_cast<unsigned char>(i == 0 ? 2 : 0)};
    page.resize(27, 0);
    PutU32(page, 14, 0x1234);
    PutU32(page, 18, static_cast<std::uint32_t>(i));
    page[26] = static_cast<unsigned char>(lacing.size());
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), packet.begin(), packet.end());
    out.insert(out.end(), page.begin(), page.end());
  }
  engine::ResealOggPages(out);
  return out;
}

std::string Refusal(const Bytes& bytes) {
  std::string error;
  return engine::CheckOggVorbisStream(bytes, error) ? std::string() : error;
}

TEST(OggVorbisCheck, PassesEncodedAndBuiltStreams) {
  EXPECT_EQ(Refusal(Tone()), "");
  EXPECT_EQ(Refusal(Stream({Identification(), Comments(), SetupHeader({})})), "");
  EXPECT_EQ(Refusal(Stream({Identification(), Comments(), SetupHeader({.submaps = 15})})), "");
}

// The length is the last page's granule position; the decoder's output is sized by it before
// a packet is decoded, so a length its packets cannot hold is refused.
TEST(OggVorbisCheck, BoundsTheLengthByThePackets) {
  std::uint64_t limit = 0;
  std::string error;
  ASSERT_TRUE(engine::CheckOggVorbisStream(Tone(), error, &limit)) << error;
  EXPECT_GE(limit, std::uint64_t{test::VORBIS_TONE_FRAMES});
  EXPECT_LT(limit, std::uint64_t{test::VORBIS_TONE_FRAMES} * 2);

  Bytes inflated = Tone();
  const std::size_t lastPage = 2830;
  ASSERT_EQ(inflated[lastPage], 'O');
  PutU32(inflated, lastPage + 6, 0x7FFFFFF0u);
  engine::ResealOggPages(inflated);
  engine::VorbisInfo info;
  EXPECT_FALSE(engine::ReadVorbisInfo(inflated, info, error));
  EXPECT_NE(error.find("more than its packets hold"), std::string::npos) << error;
}

struct RefusalCase {
  const char* name;
  std::function<Bytes()> make;
  const char* reason;  // part of the refusal
};

const RefusalCase CASES[] = {
    {"damaged audio page", [] { Bytes b = Tone(); b.back() ^= 1; return b; },
     "page 3 is damaged"},
    {"cut inside a page", [] { Bytes b = Tone(); b.erase(b.end() - 9, b.end()); return b; },
     "truncated or damaged after page 2"},
    {"bytes after the last page", [] { Bytes b = Tone(); b.push_back('x'); return b; },
     "after page 3"},
    {"pages swapped", [] { return Stream({Comments(), Identification(), SetupHeader({})}); },
     "first page is not a Vorbis header"},
    {"no setup", [] { return Stream({Identification(), Comments()}); }, "before its headers end"},
    {"three channels",
     [] { Bytes id = Identification(); id[11] = 3; return Stream({id, Comments(), SetupHeader({})}); },
     "it has 3 channels"},
    {"no rate",
     [] { Bytes id = Identification(); PutU32(id, 12, 0); return Stream({id, Comments(), SetupHeader({})}); },
     "sample rate 0 Hz"},
    {"long block of 2^14",
     [] { Bytes id = Identification(); id[28] = 0xE8; return Stream({id, Comments(), SetupHeader({})}); },
     "identification header is invalid"},
    // The decoder allocates what these lengths say; a failed allocation in its comment list
    // left the rest of the list unset, and its cleanup freed those pointers.
    {"vendor longer than the packet",
     [] { Bytes c = Comments(); PutU32(c, 7, 0xFFFFFF00u); return Stream({Identification(), c, SetupHeader({})}); },
     "comment header is invalid"},
    {"more comments than bytes",
     [] { Bytes c = Comments(); PutU32(c, 7 + 4 + 0x34, 0x40000000u); return Stream({Identification(), c, SetupHeader({})}); },
     "comment header is invalid"},
    {"comment longer than the packet",
     [] { Bytes c = Comments(); PutU32(c, 7 + 4 + 0x34 + 4, 0x7FFFFFFFu); return Stream({Identification(), c, SetupHeader({})}); },
     "comment header is invalid"},
    {"comments without framing bit",
     [] { Bytes c = Comments(); c.back() = 0; return Stream({Identification(), c, SetupHeader({})}); },
     "comment header is invalid"},
    {"setup cut short",
     [] { Bytes s = SetupHeader({}); s.erase(s.end() - 3, s.end()); return Stream({Identification(), Comments(), s}); },
     "codec setup is invalid"},
    {"sixteen submaps",
     [] { return Stream({Identification(), Comments(), SetupHeader({.submaps = 16})}); },
     "codec setup is invalid"},
    // The decoder keeps a table it never frees when the lengths over-fill the codeword tree.
    {"three codewords of one bit",
     [] { return Stream({Identification(), Comments(), SetupHeader({.entries = 3, .length = 1})}); },
     "codec setup is invalid"},
    {"codebook of 2^24 entries",
     [] { return Stream({Identification(), Comments(), SetupHeader({.entries = (1u << 24) - 1})}); },
     "codec setup asks for"},
};

class OggVorbisRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OggVorbisRefusal, SaysWhy) {
  EXPECT_NE(Refusal(GetParam().make()).find(GetParam().reason), std::string::npos)
      << Refusal(GetParam().make());
}

INSTANTIATE_TEST_SUITE_P(Streams, OggVorbisRefusal, ::testing::ValuesIn(CASES),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
