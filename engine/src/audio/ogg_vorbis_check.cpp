// Walks the pages of an Ogg stream and parses the three Vorbis header packets bit by bit, the
// way stb_vorbis will, adding up the memory its setup tables will take.
#include "ogg_vorbis_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

// The fixed part of a page header. Its last byte, at 26, gives the number of lacing bytes that
// follow, so nothing past it can be located before it is read.
constexpr std::size_t PAGE_HEADER_SIZE = 27;
constexpr std::size_t CHECKSUM_OFFSET = 22;
constexpr unsigned char FLAG_CONTINUED = 0x01;
constexpr unsigned char FLAG_FIRST = 0x02;
// At the limit a stream holds 2^27 * 8 = 2^30 bits, which is still below the 2^31 where a signed
// 32-bit count would overflow.
constexpr unsigned char FLAG_LAST = 0x04;
// Keeps every count of bits in the setup packet within the decoder's int.
constexpr std::size_t MAX_STREAM_BYTES = std::size_t{128} << 20;
// The decoder's setup tables of a real stream take tens of kilobytes; this is far above that and
// far below sizes that wrap its int arithmetic or make its allocations fail.
constexpr std::uint64_t MAX_SETUP_BYTES = std::uint64_t{32} << 20;
constexpr int MAX_CHANNELS = 2;
constexpr std::uint32_t MAX_RATE = 768000;
constexpr std::uint32_t MAX_SUBMAPS = 15;

// CRC table for polynomial 0x04C11DB7, most significant bit first, built at compile time. Entry 1
// shows the rule: 1 << 24 is shifted seven times until its bit reaches the top, and the eighth
// step drops it and leaves 0x04C11DB7.
constexpr std::array<std::uint32_t, 256> CHECKSUM_TABLE = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}();

// Advances the checksum by one byte. Bits leave at the top of the register, so a table or routine
// for the reflected CRC-32 used by zlib would give other results.
std::uint32_t Feed(std::uint32_t crc, unsigned char byte) {
  return (crc << 8) ^ CHECKSUM_TABLE[((crc >> 24) ^ byte) & 0xFFu];
}

// Little-endian whatever the host's byte order, and fine at unaligned addresses. The caller must
// have made sure that four bytes are there. The casts come before the shifts so that a high top
// byte does not land in the sign bit of an int.
std::uint32_t ReadU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A view of one page: lacing and body point into the caller's buffer and are valid only as long as
// it is. The size covers header, lacing and body, so adding it to an offset leads to the next
// page.
struct Page {
  unsigned char flags = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::span<const unsigned char> lacing;
  std::span<const unsigned char> body;
  std::size_t size = 0;
};

/// The page at the start of `bytes`, or nothing when it is not a whole page.
std::optional<Page> PageAt(std::span<const unsigned char> bytes) {
  // The length is tested in three steps, each before the bytes it covers are used: the fixed
  // header, then the lacing table whose length is in it, then the body whose length is the sum of
  // the lacing.
  if (bytes.size() < PAGE_HEADER_SIZE) return std::nullopt;
  const unsigned char* p = bytes.data();
  if (p[0] != 'O' || p[1] != 'g' || p[2] != 'g' || p[3] != 'S') return std::nullopt;
  const std::size_t segments = p[26];
  if (bytes.size() < PAGE_HEADER_SIZE + segments) return std::nullopt;
  Page page;
  page.flags = p[5];
  page.serial = ReadU32(p + 14);
  page.sequence = ReadU32(p + 18);
  page.lacing = bytes.subspan(PAGE_HEADER_SIZE, segments);
  // At most 255 segments of 255 bytes, 65025 in all, so the sum cannot overflow.
  std::size_t bodySize = 0;
  for (const unsigned char lace : page.lacing) bodySize += lace;
  if (bytes.size() < PAGE_HEADER_SIZE + segments + bodySize) return std::nullopt;
  page.body = bytes.subspan(PAGE_HEADER_SIZE + segments, bodySize);
  page.size = PAGE_HEADER_SIZE + segments + bodySize;
  return page;
}

/// A header packet as read from the pages.
struct Packet {
  // A copy rather than a view, because a packet may be spread over several pages with headers in
  // between.
  std::vector<unsigned char> bytes;
  std::size_t firstPage = 0;
  bool startsPage = false;  // its first segment is the first of its page
};

/// Reads bits least significant first, as Vorbis packs them.
class BitReader {
 public:
  explicit BitReader(std::span<const unsigned char> bytes) : _bytes(bytes) {}

  // Cannot wrap below zero, since Read moves the position only after checking that all the bits it
  // wants are there.
  [[nodiscard]] std::uint64_t BitsLeft() const { return _bytes.size() * 8 - _bit; }

  /// The next `count` bits (at most 32); false past the end of the packet.
  bool Read(int count, std::uint32_t& value) {
    // A read is all or nothing: on failure neither the position nor the value changes. A count of
    // 0 succeeds and gives 0, which single-entry and mono cases below depend on.
    if (static_cast<std::uint64_t>(count) > BitsLeft()) return false;
    value = 0;
    // The first bit read becomes bit 0 of the value. From the byte 0xB4 (10110100), reading 3 bits
    // gives 100, or 4, and reading 5 more gives 10110, or 22.
    for (int i = 0; i < count; ++i, ++_bit) {
      const unsigned bit = (static_cast<unsigned>(_bytes[_bit / 8]) >> (_bit % 8)) & 1u;
      value |= static_cast<std::uint32_t>(bit) << i;
    }
    return true;
  }

 private:
  std::span<const unsigned char> _bytes;
  std::size_t _bit = 0;
};

/// Bits needed for `n`: 0 for 0, 1 for 1, 2 for 2 and 3, and so on.
int BitLength(std::uint32_t n) {
  int bits = 0;
  while (n != 0) {
    ++bits;
    n >>= 1;
  }
  return bits;
}

/// The largest r with r^dimensions <= entries (both above 0).
std::uint64_t LatticeValues(std::uint32_t entries, std::uint32_t dimensions) {
  // Stops at the first power above entries, so the product stays within 64 bits and large
  // dimensions cost many rounds only for r = 1.
  const auto fits = [&](std::uint64_t r) {
    std::uint64_t power = 1;
    for (std::uint32_t d = 0; d < dimensions; ++d) {
      power *= r;
      if (power > entries) return false;
    }
    return true;
  };
  // Binary search that keeps those two facts true until the bounds meet. With 81 entries and 4
  // dimensions it ends at 3, as 3^4 = 81 and 4^4 = 256; with 80 entries it ends at 2. With 0
  // dimensions every r would fit, so callers must rule that out.
  std::uint64_t low = 1, high = std::uint64_t{entries} + 1;  // fits(low), !fits(high)
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  return low;
}

/// The decoder rounds every allocation up to eight bytes.
std::uint64_t Rounded(std::uint64_t bytes) { return (bytes + 7) & ~std::uint64_t{7}; }

/// Assigns a codebook's codewords in entry order as the decoder does, each the lowest free leaf
/// at its length or above; false once an entry finds none (the lengths over-fill the tree, and
/// the decoder gives up with a table it never frees).
class CodewordTree {
 public:
  // The length must be 1 to 31, as it indexes the table; ReadCodebook refuses longer ones before
  // calling. Two entries of length 2 and one of length 1 fill the tree, and a fourth of any length
  // gets false.
  bool Add(std::uint32_t length) {
    if (_empty) {
      // The first entry takes the all-zero codeword, which leaves one free node at each depth on
      // the way down to it.
      for (std::uint32_t i = 1; i <= length; ++i) _available[i] = 1u << (32 - i);
      _empty = false;
      return true;
    }
    // Goes up from the wanted depth to the nearest free node. Reaching 0 means that no node at
    // this depth or above is left.
    std::uint32_t z = length;
    while (z > 0 && _available[z] == 0) --z;
    if (z == 0) return false;
    const std::uint32_t taken = _available[z];
    _available[z] = 0;
    // Taking a leaf below a higher node frees one sibling at each depth passed. After a first
    // entry of length 1, one of length 3 takes 0x80000000 and leaves 0xA0000000 at depth 3 and
    // 0xC0000000 at depth 2. Those slots were empty, or the search would have stopped there, so
    // nothing is overwritten.
    for (std::uint32_t y = length; y > z; --y) _available[y] = taken + (1u << (32 - y));
    return true;
  }

 private:
  // The free node at each depth, as a codeword aligned to the top of 32 bits. Zero can mean "none"
  // because the first entry has already taken the zero codeword. Slot 0 is not used.
  std::array<std::uint32_t, 32> _available{};
  bool _empty = true;
};

// True also guarantees at least 7 bytes, which the comment and setup parsers need to skip the tag
// without checking again.
bool HasVorbisTag(const std::vector<unsigned char>& packet, unsigned char type) {
  static constexpr unsigned char TAG[] = {'v', 'o', 'r', 'b', 'i', 's'};
  return packet.size() >= 7 && packet[0] == type && std::equal(TAG, TAG + 6, packet.begin() + 1);
}

/// Splits the pages into packets until the three headers are read, checking every page on the
/// way: order, one stream, whole, checksums.
bool ReadPages(std::span<const unsigned char> bytes, std::vector<Packet>& headers,
               std::uint64_t& packets, std::string& error) {
  std::size_t offset = 0;
  std::size_t index = 0;
  std::uint32_t serial = 0;
  bool ended = false;
  bool open = false;  // a packet continues on the next page
  while (offset < bytes.size()) {
    const std::optional<Page> page = PageAt(bytes.subspan(offset));
    if (!page) {
      error = index == 0 ? std::string("it is not an Ogg stream")
                         : fmt::format("it is truncated or damaged after page {}", index);
      return false;
    }
    const auto whole = bytes.subspan(offset, page->size);
    // The checksum is compared before the version, flags and numbering are judged, so a corrupted
    // page is reported as damaged rather than as out of order.
    const std::uint32_t stored = ReadU32(whole.data() + CHECKSUM_OFFSET);
    if (OggPageChecksum(whole) != stored) {
      error = fmt::format("page {} is damaged (its checksum does not match)", index + 1);
      return false;
    }
    if (whole[4] != 0 || (page->flags & ~(FLAG_CONTINUED | FLAG_FIRST | FLAG_LAST)) != 0) {
      error = fmt::format("page {} has an unknown version or flags", index + 1);
      return false;
    }
    if (index == 0) serial = page->serial;
    // Page numbers must run from 0 without gaps, the first-page flag must be on page 0 and nowhere
    // else, and no page may follow one flagged as last.
    if (ended || page->serial != serial || page->sequence != index ||
        ((page->flags & FLAG_FIRST) != 0) != (index == 0)) {
      error = fmt::format("page {} is out of order or from another stream", index + 1);
      return false;
    }
    if (page->lacing.empty()) {
      error = fmt::format("page {} holds no segments", index + 1);
      return false;
    }
    // The flag must agree with the previous page both ways: set when a packet was left open, clear
    // when it was not.
    if (((page->flags & FLAG_CONTINUED) != 0) != open) {
      error = fmt::format("page {} does not continue the packet before it", index + 1);
      return false;
    }
    std::size_t at = 0;
    bool firstSegment = true;
    for (const unsigned char lace : page->lacing) {
      if (headers.size() < 3 || (headers.size() == 3 && open)) {
        // Page and position are noted when a packet begins, not when it is continued, so that
        // CheckComments can tell where its packet started.
        if (!open) headers.push_back(Packet{{}, index, firstSegment});
        Packet& packet = headers.back();
        packet.bytes.insert(packet.bytes.end(), page->body.begin() + static_cast<std::ptrdiff_t>(at),
                            page->body.begin() + static_cast<std::ptrdiff_t>(at + lace));
      }
      at += lace;
      // A segment of 255 bytes means that the packet goes on; a shorter one ends it. A 300-byte
      // packet is laced 255, 45, and one of exactly 255 bytes is laced 255, 0.
      open = lace == 255;
      // Counts finished packets, the three headers included; the frame limit takes those off
      // again.
      if (!open) ++packets;
      firstSegment = false;
    }
    ended = (page->flags & FLAG_LAST) != 0;
    offset += page->size;
    ++index;
  }
  if (headers.size() < 3 || (headers.size() == 3 && open)) {
    error = "it is truncated before its headers end";
    return false;
  }
  return true;
}

bool CheckIdentification(const Packet& packet, std::string& error) {
  // The exact size of 30 is tested before any field is read, so the fixed indexes here and in
  // CheckOggVorbisStream stay inside the packet.
  const std::vector<unsigned char>& p = packet.bytes;
  // The decoder wants the first page to hold exactly this 30-byte packet.
  if (packet.firstPage != 0 || p.size() != 30 || !HasVorbisTag(p, 1) || ReadU32(&p[7]) != 0) {
    error = "its first page is not a Vorbis header";
    return false;
  }
  const int channels = p[11];
  if (channels < 1 || channels > MAX_CHANNELS) {
    error = fmt::format("it has {} channels; only mono and stereo are supported", channels);
    return false;
  }
  const std::uint32_t rate = ReadU32(&p[12]);
  if (rate == 0 || rate > MAX_RATE) {
    error = fmt::format("its sample rate {} Hz is out of range", rate);
    return false;
  }
  // One byte holds both block sizes as powers of two, the short one in the low half. 0xB8 means
  // 2^8 = 256 and 2^11 = 2048. The accepted range is 64 to 8192, and the last byte must have its
  // framing bit set.
  const int shortBlock = p[28] & 15, longBlock = p[28] >> 4;
  if (shortBlock < 6 || longBlock > 13 || shortBlock > longBlock || (p[29] & 1) == 0) {
    error = "its identification header is invalid";
    return false;
  }
  return true;
}

bool CheckComments(const Packet& packet, std::string& error) {
  const std::vector<unsigned char>& p = packet.bytes;
  // Set in advance so that each early return below reports it, and cleared once the packet has
  // passed.
  error = "its comment header is invalid";
  if (packet.firstPage != 1 || !packet.startsPage || !HasVorbisTag(p, 3)) return false;
  // Just past the tag. From here on, at never exceeds the packet size, so the subtractions from it
  // cannot wrap.
  std::size_t at = 7;
  // Every length must fit in what is left of the packet, or the decoder allocates on its word.
  const auto text = [&]() {
    if (p.size() - at < 4) return false;
    const std::uint32_t length = ReadU32(&p[at]);
    at += 4;
    // Compared with what is left instead of adding to at, so a huge length cannot overflow the
    // sum.
    if (length > p.size() - at) return false;
    at += length;
    return true;
  };
  // The vendor string comes first, then the number of comments.
  if (!text() || p.size() - at < 4) return false;
  const std::uint32_t count = ReadU32(&p[at]);
  at += 4;
  // Each comment needs at least its 4-byte length, so with 10 bytes left a count above 2 is
  // already impossible. This also bounds the loop.
  if (count > (p.size() - at) / 4) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!text()) return false;
  if (at >= p.size() || (p[at] & 1) == 0) return false;
  error.clear();
  return true;
}

/// Parses the setup header as the decoder does; `memory` gets what its tables will take.
class SetupReader {
 public:
  SetupReader(std::span<const unsigned char> bytes, int channels)
      : _bits(bytes.subspan(7)), _channels(static_cast<std::uint32_t>(channels)) {}

  // The sections are read in packet order and each depends on those before it: floors and residues
  // look up codebooks, mappings use the floor and residue counts, and modes the mapping count.
  // Reading uses up the bits, so this works once per object.
  bool Check(std::string& error) {
    const bool parsed =
        Codebooks() && TimeDomain() && Floors() && Residues() && Mappings() && Modes();
    // Codebooks also returns false when the memory limit is passed, so that case is left for the
    // message about size below.
    if (!parsed && !TooLarge()) {
      error = _floorZero ? "it uses floor type 0, which is not supported"
                         : "its codec setup is invalid";
      return false;
    }
    if (TooLarge()) {
      error = fmt::format("its codec setup asks for {} MiB", _memory >> 20);
      return false;
    }
    return true;
  }

 private:
  struct Codebook {
    std::uint32_t dimensions = 0;
    std::uint32_t entries = 0;
  };

  bool Bits(int count, std::uint32_t& value) { return _bits.Read(count, value); }
  [[nodiscard]] bool TooLarge() const { return _memory > MAX_SETUP_BYTES; }

  bool Codebooks() {
    std::uint32_t count = 0;
    if (!Bits(8, count)) return false;
    // Counts like this one are stored less one: 0 means 1 codebook and 255 means 256.
    _codebooks.resize(count + 1);
    for (Codebook& book : _codebooks)
      if (!ReadCodebook(book)) return false;
    return true;
  }

  bool ReadCodebook(Codebook& book) {
    std::uint32_t sync = 0, ordered = 0, sparse = 0;
    // The bytes "BCV", which give this number when read least significant bit first.
    if (!Bits(24, sync) || sync != 0x564342u) return false;
    if (!Bits(16, book.dimensions) || !Bits(24, book.entries) || !Bits(1, ordered)) return false;
    // Keeps LatticeValues from being called with 0 dimensions.
    if (book.dimensions == 0 && book.entries != 0) return false;
    const std::uint64_t entries = book.entries;
    // Lengths, codewords, and the sorted codewords and values with their sentinels. Counted
    // first, so that the codewords below are assigned only for books of a bearable size.
    _memory += Rounded(entries) + Rounded(4 * entries) + 2 * Rounded(4 * (entries + 1));
    // For 100 entries the sum is 104 + 400 + 2 * 408 = 1320 bytes. At about 13 bytes an entry, a
    // book of more than some 2.58 million entries stops here.
    if (TooLarge()) return false;
    CodewordTree tree;
    if (ordered != 0) {
      // Runs of entries of one length each, the length growing by one per run.
      std::uint32_t length = 0;
      if (!Bits(5, length)) return false;
      for (std::uint32_t current = 0; current < book.entries; ++length) {
        std::uint32_t run = 0;
        // The width of a run shrinks with the entries still to come: with 8 left it takes 4 bits,
        // and after a run of 2 the next takes 3.
        if (!Bits(BitLength(book.entries - current), run)) return false;
        // Tested before the codewords are assigned, which keeps the tree's index at 31 or less. It
        // also ends the loop when runs are empty, since those raise the length without using up
        // entries.
        if (length + 1 >= 32 || run > book.entries - current) return false;
        for (std::uint32_t i = 0; i < run; ++i)
          if (!tree.Add(length + 1)) return false;
        current += run;
      }
    } else {
      if (!Bits(1, sparse)) return false;
      if (entries > _bits.BitsLeft()) return false;  // at least a bit per entry follows
      for (std::uint32_t i = 0; i < book.entries; ++i) {
        std::uint32_t present = 1, length = 0;
        if (sparse != 0 && !Bits(1, present)) return false;
        // Lengths are stored less one, so 31 would mean 32, beyond the tree's table. An entry
        // marked absent has no length and takes no codeword.
        if (present != 0 && (!Bits(5, length) || length == 31 || !tree.Add(length + 1)))
          return false;
      }
    }

    std::uint32_t lookup = 0;
    if (!Bits(4, lookup) || lookup > 2) return false;
    if (lookup == 0) return true;
    std::uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
    if (!Bits(32, minimum) || !Bits(32, delta) || !Bits(4, valueBits) || !Bits(1, sequence))
      return false;
    ++valueBits;
    // A lookup table needs entries, and LatticeValues must not get 0.
    if (book.entries == 0) return false;
    // At most 24 bits times 16 bits, so neither this nor the products below overflow 64 bits.
    const std::uint64_t cells = entries * book.dimensions;
    // With 81 entries of 4 dimensions, type 1 stores just 3 values shared by all dimensions, while
    // type 2 stores 81 * 4 = 324.
    const std::uint64_t values =
        lookup == 1 ? LatticeValues(book.entries, book.dimensions) : cells;
    if (values * valueBits > _bits.BitsLeft()) return false;
    // The values themselves do not matter here; they are read to bring the position to the next
    // codebook.
    for (std::uint64_t i = 0; i < values; ++i) {
      std::uint32_t value = 0;
      if (!Bits(static_cast<int>(valueBits), value)) return false;
    }
    // The multiplicands (a lattice is expanded to every entry) and the raw values read first.
    _memory += Rounded(4 * (lookup == 1 ? cells : values)) + Rounded(2 * values);
    return true;
  }

  bool TimeDomain() {
    std::uint32_t count = 0;
    if (!Bits(6, count)) return false;
    for (std::uint32_t i = 0; i <= count; ++i) {
      std::uint32_t placeholder = 0;
      if (!Bits(16, placeholder) || placeholder != 0) return false;
    }
    return true;
  }

  [[nodiscard]] bool IsBook(std::uint32_t index) const { return index < _codebooks.size(); }

  bool Floors() {
    if (!Bits(6, _floorCount)) return false;
    ++_floorCount;
    for (std::uint32_t i = 0; i < _floorCount; ++i) {
      std::uint32_t type = 0;
      if (!Bits(16, type) || type > 1) return false;
      if (type == 0) {
        // Lets Check tell this unsupported type from a broken setup.
        _floorZero = true;
        return false;
      }
      std::uint32_t partitions = 0;
      if (!Bits(5, partitions)) return false;
      std::array<std::uint32_t, 31> partitionClass{};
      std::uint32_t classes = 0;
      for (std::uint32_t j = 0; j < partitions; ++j) {
        if (!Bits(4, partitionClass[j])) return false;
        // One more than the highest class in use. Classes below it are described in the packet
        // even if no partition names them, so they all have to be read.
        classes = std::max(classes, partitionClass[j] + 1);
      }
      std::array<std::uint32_t, 16> classDimensions{};
      for (std::uint32_t j = 0; j < classes; ++j) {
        std::uint32_t subclasses = 0, master = 0;
        if (!Bits(3, classDimensions[j]) || !Bits(2, subclasses)) return false;
        ++classDimensions[j];
        if (subclasses != 0 && (!Bits(8, master) || !IsBook(master))) return false;
        for (std::uint32_t k = 0; k < (1u << subclasses); ++k) {
          std::uint32_t book = 0;
          // Stored plus one, with 0 for no book.
          if (!Bits(8, book) || (book != 0 && !IsBook(book - 1))) return false;
        }
      }
      std::uint32_t multiplier = 0, rangeBits = 0;
      if (!Bits(2, multiplier) || !Bits(4, rangeBits)) return false;
      // The two end points are implied, not stored. A stored x is always below the upper one, but
      // it can repeat 0 or another point.
      std::vector<std::uint32_t> xs = {0, 1u << rangeBits};
      for (std::uint32_t j = 0; j < partitions; ++j) {
        for (std::uint32_t k = 0; k < classDimensions[partitionClass[j]]; ++k) {
          std::uint32_t x = 0;
          if (!Bits(static_cast<int>(rangeBits), x)) return false;
          xs.push_back(x);
        }
      }
      // Sorting brings equal points together for the check; their order in the packet is not
      // needed afterwards.
      std::sort(xs.begin(), xs.end());
      if (std::adjacent_find(xs.begin(), xs.end()) != xs.end()) return false;
    }
    return true;
  }

  bool Residues() {
    if (!Bits(6, _residueCount)) return false;
    ++_residueCount;
    for (std::uint32_t i = 0; i < _residueCount; ++i) {
      std::uint32_t type = 0, begin = 0, end = 0, partSize = 0, classifications = 0, classbook = 0;
      // Each call moves the reader on, so the order of these conditions is the order of the fields
      // and must not be changed.
      if (!Bits(16, type) || type > 2 || !Bits(24, begin) || !Bits(24, end) || end < begin ||
          !Bits(24, partSize) || !Bits(6, classifications) || !Bits(8, classbook) ||
          !IsBook(classbook))
        return false;
      ++classifications;
      std::array<std::uint32_t, 64> cascade{};
      for (std::uint32_t j = 0; j < classifications; ++j) {
        std::uint32_t low = 0, flag = 0, high = 0;
        if (!Bits(3, low) || !Bits(1, flag) || (flag != 0 && !Bits(5, high))) return false;
        // One bit for each of 8 passes that has a book. A low part of 5 and a high part of 1 give
        // 13, or 1101, so books follow for passes 0, 2 and 3.
        cascade[j] = high * 8 + low;
      }
      // A second loop because the masks of all classifications come before the first book number.
      for (std::uint32_t j = 0; j < classifications; ++j) {
        for (int k = 0; k < 8; ++k) {
          std::uint32_t book = 0;
          if ((cascade[j] & (1u << k)) != 0 && (!Bits(8, book) || !IsBook(book))) return false;
        }
      }
      // The books per classification, and a row of class numbers for every entry of the
      // classbook, each its own allocation.
      const Codebook& book = _codebooks[classbook];
      // With 10 classifications and a classbook of 100 entries in 2 dimensions this adds 160 + 800
      // + 100 * (8 + 16) = 3360 bytes. Check compares the total after parsing; the limit already
      // applied to codebooks keeps these sums far from 64 bits.
      _memory += Rounded(16 * std::uint64_t{classifications}) + Rounded(8 * std::uint64_t{book.entries}) +
                 std::uint64_t{book.entries} * (Rounded(book.dimensions) + 16);
    }
    return true;
  }

  bool Mappings() {
    if (!Bits(6, _mappingCount)) return false;
    ++_mappingCount;
    // 0 bits for mono and 1 for stereo. In mono both coupled channels therefore read as 0, and
    // being equal they are refused.
    const int channelBits = BitLength(_channels - 1);
    for (std::uint32_t i = 0; i < _mappingCount; ++i) {
      std::uint32_t type = 0, hasSubmaps = 0, submaps = 0, coupled = 0, steps = 0, reserved = 0;
      if (!Bits(16, type) || type != 0 || !Bits(1, hasSubmaps)) return false;
      if (hasSubmaps != 0 && !Bits(4, submaps)) return false;
      ++submaps;
      // The format allows 16 submaps; the decoder keeps room for 15 and writes the 16th over
      // the first residue number.
      if (submaps > MAX_SUBMAPS) return false;
      if (!Bits(1, coupled)) return false;
      if (coupled != 0) {
        // The step count is stored less one and is raised here, within the condition, before it is
        // compared.
        if (!Bits(8, steps) || ++steps > _channels) return false;
        for (std::uint32_t k = 0; k < steps; ++k) {
          std::uint32_t magnitude = 0, angle = 0;
          if (!Bits(channelBits, magnitude) || !Bits(channelBits, angle) ||
              magnitude >= _channels || angle >= _channels || magnitude == angle)
            return false;
        }
      }
      if (!Bits(2, reserved) || reserved != 0) return false;
      // With a single submap the packet holds no channel assignments, so reading them would shift
      // all that follows.
      if (submaps > 1) {
        for (std::uint32_t c = 0; c < _channels; ++c) {
          std::uint32_t mux = 0;
          if (!Bits(4, mux) || mux >= submaps) return false;
        }
      }
      for (std::uint32_t j = 0; j < submaps; ++j) {
        std::uint32_t unused = 0, floor = 0, residue = 0;
        if (!Bits(8, unused) || !Bits(8, floor) || floor >= _floorCount || !Bits(8, residue) ||
            residue >= _residueCount)
          return false;
      }
    }
    return true;
  }

  bool Modes() {
    std::uint32_t count = 0;
    if (!Bits(6, count)) return false;
    for (std::uint32_t i = 0; i <= count; ++i) {
      std::uint32_t blockFlag = 0, window = 0, transform = 0, mapping = 0;
      if (!Bits(1, blockFlag) || !Bits(16, window) || window != 0 || !Bits(16, transform) ||
          transform != 0 || !Bits(8, mapping) || mapping >= _mappingCount)
        return false;
    }
    return true;
  }

  BitReader _bits;
  std::uint32_t _channels;
  std::vector<Codebook> _codebooks;
  // These three hold real counts, already raised by one, and serve as exclusive upper limits for
  // the indexes read later.
  std::uint32_t _floorCount = 0;
  std::uint32_t _residueCount = 0;
  std::uint32_t _mappingCount = 0;
  std::uint64_t _memory = 0;
  bool _floorZero = false;
};

}  // namespace

std::uint32_t OggPageChecksum(std::span<const unsigned char> page) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    // The checksum is defined over the page with its own field as zeros. A page therefore gives
    // the same result before and after it is sealed.
    const bool inField = i >= CHECKSUM_OFFSET && i < CHECKSUM_OFFSET + 4;
    crc = Feed(crc, inField ? 0 : page[i]);
  }
  return crc;
}

void ResealOggPages(std::span<unsigned char> bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const std::optional<Page> page = PageAt(bytes.subspan(offset));
    // Stops at the first bytes that are not a whole page and leaves them as they are; pages before
    // them have been resealed.
    if (!page) return;
    const auto whole = bytes.subspan(offset, page->size);
    const std::uint32_t crc = OggPageChecksum(whole);
    for (int i = 0; i < 4; ++i)
      whole[CHECKSUM_OFFSET + static_cast<std::size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
    offset += page->size;
  }
}

bool CheckOggVorbisStream(std::span<const unsigned char> bytes, std::string& error,
                          std::uint64_t* frameLimit) {
  // Comes before any parsing, because the bit counts further on rely on this limit.
  if (bytes.size() > MAX_STREAM_BYTES) {
    error = "it is too large to decode";
    return false;
  }
  std::vector<Packet> headers;
  std::uint64_t packets = 0;
  if (!ReadPages(bytes, headers, packets, error)) return false;
  // The identification packet must pass before its channel count and block size are used below.
  if (!CheckIdentification(headers[0], error) || !CheckComments(headers[1], error)) return false;
  if (!HasVorbisTag(headers[2].bytes, 5)) {
    error = "its codec setup is invalid";
    return false;
  }
  SetupReader setup(headers[2].bytes, headers[0].bytes[11]);
  if (!setup.Check(error)) return false;
  if (frameLimit != nullptr) {
    // No packet yields more than half a long block. With long blocks of 2048 and 103 packets the
    // limit is 100 * 1024 = 102400 frames. ReadPages has made sure of three finished packets, so
    // the subtraction cannot wrap. The limit is written only on success.
    const std::uint64_t longBlock = std::uint64_t{1} << (headers[0].bytes[28] >> 4);
    *frameLimit = (packets - 3) * (longBlock / 2);
  }
  return true;
}

}  // namespace engine
