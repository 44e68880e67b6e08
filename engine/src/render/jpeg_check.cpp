// Walks a JPEG's markers as stb_image's decoder reads them (segment by segment, the scans' coded
// data up to the next marker that is not a restart), keeping which tables are defined so far.
#include "jpeg_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

// Checks the structure of a JPEG before it is decoded, and gives a readable reason when it refuses
// one. The walk has two phases: segments up to the frame header, which fixes the components, then
// scans and further tables up to the end marker. Table segments set flags, and each scan is held
// against the flags set so far, so the order of segments in the file matters. All steps share one
// read position, which moves forward only. The first failed check stores its message and ends the
// walk with false. Coded data is skipped, not decoded.
constexpr std::uint8_t SOF_BASELINE = 0xC0;
constexpr std::uint8_t SOF_EXTENDED = 0xC1;
constexpr std::uint8_t SOF_PROGRESSIVE = 0xC2;
constexpr std::uint8_t DHT = 0xC4;
constexpr std::uint8_t RST_FIRST = 0xD0;
constexpr std::uint8_t RST_LAST = 0xD7;
constexpr std::uint8_t SOI = 0xD8;
constexpr std::uint8_t EOI = 0xD9;
constexpr std::uint8_t SOS = 0xDA;
constexpr std::uint8_t DQT = 0xDB;
constexpr std::uint8_t DNL = 0xDC;
constexpr std::uint8_t DRI = 0xDD;
constexpr std::uint8_t APP_FIRST = 0xE0;
constexpr std::uint8_t APP_LAST = 0xEF;
constexpr std::uint8_t COM = 0xFE;

// The decoder's Huffman tables hold 256 symbols; more codes write past them.
constexpr int MAX_CODES = 256;
// Table numbers come from the file and index the arrays of flags, so each is compared with this
// bound before use.
constexpr std::size_t TABLES = 4;
// The decoder's limit on a side.
constexpr int MAX_SIDE = 1 << 24;

struct FrameComponent {
  int id = 0;
  int h = 1;
  int v = 1;
  std::size_t quant = 0;
  bool coded = false;
};

// Good for one walk: the flags, components and scan count build up as the file is read and are not
// reset. The bytes and the error string belong to the caller and must outlive the walker.
class JpegWalker {
 public:
  JpegWalker(std::span<const std::uint8_t> bytes, std::string& error)
      : _bytes(bytes), _error(error) {}

  bool Walk() {
    if (_bytes.size() < 2 || _bytes[0] != 0xFF || _bytes[1] != SOI) {
      return Refuse("it does not start with a start-of-image marker");
    }
    _at = 2;
    // Before the frame the decoder skips stray bytes between segments, though not right after
    // the start of the image.
    bool skipStray = false;
    for (;;) {
      std::uint8_t marker = 0;
      if (!NextMarker(skipStray, marker)) return false;
      if (marker == SOF_BASELINE || marker == SOF_EXTENDED || marker == SOF_PROGRESSIVE) {
        // Kept for the scans, whose rules differ: which tables they need, and when the
        // quantisation table must be there.
        _progressive = marker == SOF_PROGRESSIVE;
        if (!Frame()) return false;
        break;
      }
      if (!TableOrData(marker)) return false;
      skipStray = true;
    }
    // From here markers must follow one another without stray bytes. A second frame header falls
    // through to TableOrData, which refuses it.
    for (;;) {
      std::uint8_t marker = 0;
      if (!NextMarker(false, marker)) return false;
      if (marker == EOI) return Finish();
      if (marker == SOS) {
        // Order matters: Scan leaves the read position on the first coded byte, and SkipCodedData
        // takes it from there to the next marker.
        if (!Scan() || !SkipCodedData()) return false;
      } else if (marker == DNL) {
        std::span<const std::uint8_t> body;
        if (!Segment(marker, body)) return false;
        if (body.size() != 2) return Refuse("its line count segment is not 4 bytes long");
      } else if (!TableOrData(marker)) {
        return false;
      }
    }
  }

 private:
  // Returns false so that a check can store its message and fail in one statement.
  bool Refuse(std::string reason) {
    _error = std::move(reason);
    return false;
  }

  /// Reads the marker at the read position (after any fill bytes 0xFF), or, with `skipStray`,
  /// at the first 0xFF from there.
  bool NextMarker(bool skipStray, std::uint8_t& marker) {
    if (skipStray) {
      while (_at < _bytes.size() && _bytes[_at] != 0xFF) ++_at;
    }
    if (_at >= _bytes.size()) return Refuse("it ends before its end-of-image marker");
    if (_bytes[_at] != 0xFF) {
      return Refuse(fmt::format("it has stray data where a marker belongs (at byte {})", _at));
    }
    while (_at < _bytes.size() && _bytes[_at] == 0xFF) ++_at;
    if (_at >= _bytes.size()) return Refuse("it ends before its end-of-image marker");
    // The position ends just past the marker code, where Segment expects the length.
    marker = _bytes[_at++];
    return true;
  }

  /// The body of the segment at the read position (after its length), which must lie whole
  /// within the file; the read position moves past it.
  bool Segment(std::uint8_t marker, std::span<const std::uint8_t>& body) {
    // The read position never passes the end of the file, so this unsigned subtraction cannot
    // wrap.
    if (_bytes.size() - _at < 2) return Refuse(fmt::format("its 0x{:02X} segment is cut short", marker));
    // The length is big-endian and counts its own two bytes, hence the minimum of 2. Bytes 00 43
    // mean 67, a body of 65: just enough for one 8-bit quantisation table.
    const std::size_t length = std::size_t{_bytes[_at]} << 8 | _bytes[_at + 1];
    if (length < 2 || length > _bytes.size() - _at) {
      return Refuse(fmt::format("its 0x{:02X} segment's length {} does not fit the file", marker, length));
    }
    body = _bytes.subspan(_at + 2, length - 2);
    _at += length;
    return true;
  }

  /// A segment the decoder reads both before and after the frame.
  bool TableOrData(std::uint8_t marker) {
    if (marker == DHT || marker == DQT || marker == DRI || marker == COM ||
        (marker >= APP_FIRST && marker <= APP_LAST)) {
      std::span<const std::uint8_t> body;
      if (!Segment(marker, body)) return false;
      if (marker == DHT) return HuffmanTables(body);
      if (marker == DQT) return QuantTables(body);
      if (marker == DRI && body.size() != 2) {
        return Refuse("its restart interval segment is not 4 bytes long");
      }
      return true;
    }
    // Walk handles both markers itself once it has the frame, so they reach this line only before
    // it.
    if (marker == EOI || marker == SOS) return Refuse("it has no frame header before its scans");
    return Refuse(fmt::format("it has a marker 0x{:02X} the decoder does not read "
                              "(arithmetic, lossless, hierarchical or misplaced)",
                              marker));
  }

  // A segment may hold several tables back to back. The upper half of the first byte is the
  // precision, the lower half the table number; the 64 entries take one byte each at precision 0
  // and two at 1. Their values are not examined, only that they are present.
  bool QuantTables(std::span<const std::uint8_t> body) {
    std::size_t at = 0;
    while (at < body.size()) {
      const int precision = body[at] >> 4;
      const std::size_t id = body[at] & 15u;
      if (precision > 1 || id >= TABLES) {
        return Refuse(fmt::format("its quantisation table 0x{:02X} has an unknown precision or number", body[at]));
      }
      const std::size_t size = 1 + (precision == 0 ? 64 : 128);
      if (size > body.size() - at) return Refuse("its quantisation table runs past its segment");
      _quantDefined[id] = true;
      at += size;
    }
    return true;
  }

  // Each table is a byte with class and number, 16 counts of codes by length, then one symbol byte
  // per code. As the counts decide the table's size, its end is checked twice: before reading them
  // and after adding them up.
  bool HuffmanTables(std::span<const std::uint8_t> body) {
    std::size_t at = 0;
    while (at < body.size()) {
      const int tableClass = body[at] >> 4;
      const std::size_t id = body[at] & 15u;
      if (tableClass > 1 || id >= TABLES) {
        return Refuse(fmt::format("its Huffman table 0x{:02X} has an unknown class or number", body[at]));
      }
      const char* name = tableClass == 0 ? "DC" : "AC";
      if (body.size() - at < 17) return Refuse("its Huffman table runs past its segment");
      // Codes are given out in order of length: after the codes of length n, at most 2^n may
      // have been used.
      int codes = 0;
      std::uint32_t code = 0;
      for (int length = 1; length <= 16; ++length) {
        const int count = body[at + static_cast<std::size_t>(length)];
        codes += count;
        code += static_cast<std::uint32_t>(count);
        // One code of 1 bit leaves code at 1, doubled to 2 for the next length. Three codes of 2
        // bits then make 5, more than the 4 patterns of 2 bits, so the table is refused.
        if (code > (std::uint32_t{1} << length)) {
          return Refuse(fmt::format("its Huffman table {} {} has more codes of {} bits or fewer "
                                    "than that many bits can tell apart",
                                    name, id, length));
        }
        code <<= 1;
      }
      // The check by length does not cover this: 255 codes of 15 bits and 255 of 16 can be told
      // apart, yet make 510.
      if (codes > MAX_CODES) {
        return Refuse(fmt::format("its Huffman table {} {} has {} codes, more than the {} symbols "
                                  "a table holds",
                                  name, id, codes, MAX_CODES));
      }
      const std::size_t size = 17 + static_cast<std::size_t>(codes);
      if (size > body.size() - at) return Refuse("its Huffman table runs past its segment");
      (tableClass == 0 ? _dcDefined : _acDefined)[id] = true;
      at += size;
    }
    return true;
  }

  bool Frame() {
    std::span<const std::uint8_t> body;
    if (!Segment(SOF_BASELINE, body)) return false;
    // Six fixed bytes come first: sample precision, two each for height and width, and the
    // component count. Three more follow per component, so a three-component frame has a body of
    // exactly 15.
    if (body.size() < 6) return Refuse("its frame header is cut short");
    if (body[0] != 8) return Refuse(fmt::format("it has {}-bit samples (the decoder reads 8)", body[0]));
    const int height = body[1] << 8 | body[2];
    const int width = body[3] << 8 | body[4];
    if (height == 0 || width == 0) {
      return Refuse("its frame has no size (a height given later is not supported)");
    }
    if (height > MAX_SIDE || width > MAX_SIDE) return Refuse("its frame is too large");
    const int count = body[5];
    if (count != 1 && count != 3 && count != 4) {
      return Refuse(fmt::format("its frame has {} components (1, 3 or 4 are read)", count));
    }
    if (body.size() != 6 + 3 * static_cast<std::size_t>(count)) {
      return Refuse("its frame header's length does not match its components");
    }
    int hMax = 1;
    int vMax = 1;
    for (int i = 0; i < count; ++i) {
      const std::size_t at = 6 + 3 * static_cast<std::size_t>(i);
      FrameComponent component;
      component.id = body[at];
      component.h = body[at + 1] >> 4;
      component.v = body[at + 1] & 15;
      component.quant = body[at + 2];
      if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4) {
        return Refuse(fmt::format("its component {} has sampling factors {}×{} (1 to 4 are read)",
                                  component.id, component.h, component.v));
      }
      if (component.quant >= TABLES) {
        return Refuse(fmt::format("its component {} names quantisation table {}", component.id,
                                  component.quant));
      }
      // Scans name components by this number, so a duplicate would make the lookup in Scan
      // ambiguous.
      for (const FrameComponent& other : _components) {
        if (other.id == component.id) {
          return Refuse(fmt::format("its frame has two components numbered {}", component.id));
        }
      }
      hMax = std::max(hMax, component.h);
      vMax = std::max(vMax, component.v);
      _components.push_back(component);
    }
    // This takes a second pass because the largest factors are known only after all components are
    // read. With a maximum of 4, a factor of 2 passes and 3 does not.
    for (const FrameComponent& component : _components) {
      if (hMax % component.h != 0 || vMax % component.v != 0) {
        return Refuse(fmt::format("its component {} is sampled {}×{}, not a whole fraction of {}×{}",
                                  component.id, component.h, component.v, hMax, vMax));
      }
    }
    return true;
  }

  bool Scan() {
    std::span<const std::uint8_t> body;
    if (!Segment(SOS, body)) return false;
    if (body.empty()) return Refuse("its scan header is cut short");
    const std::size_t count = body[0];
    if (count < 1 || count > _components.size()) {
      return Refuse(fmt::format("its scan codes {} components of the frame's {}", count,
                                _components.size()));
    }
    // One count byte, two bytes per component, then three for the band and bit positions: 10 for
    // three components. The fixed offsets below rely on this.
    if (body.size() != 1 + 2 * count + 3) return Refuse("its scan header's length does not match its components");
    const int start = body[1 + 2 * count];
    const int end = body[2 + 2 * count];
    const int high = body[3 + 2 * count] >> 4;
    const int low = body[3 + 2 * count] & 15;
    if (_progressive) {
      if (start > 63 || end > 63 || start > end || high > 13 || low > 13) {
        return Refuse("its progressive scan has a spectral band or bit position out of range");
      }
    } else if (start != 0 || high != 0 || low != 0) {
      return Refuse("its sequential scan has a spectral band or bit position");
    }
    // The tables the decoder reads for this scan: both for a sequential scan; a progressive scan
    // reads the DC table for the first pass over the DC coefficients, none to refine them, and
    // the AC table for an AC band.
    const bool usesDc = !_progressive || (start == 0 && high == 0);
    const bool usesAc = !_progressive || start > 0;
    for (std::size_t i = 0; i < count; ++i) {
      const int id = body[1 + 2 * i];
      const std::size_t dc = body[2 + 2 * i] >> 4;
      const std::size_t ac = body[2 + 2 * i] & 15u;
      FrameComponent* component = nullptr;
      for (FrameComponent& candidate : _components) {
        if (candidate.id == id) component = &candidate;
      }
      if (component == nullptr) return Refuse(fmt::format("its scan codes component {}, which the frame lacks", id));
      // Both numbers must be in range even when the scan does not use one of the tables.
      if (dc >= TABLES || ac >= TABLES) {
        return Refuse(fmt::format("its scan names Huffman tables DC {} and AC {} for component {}", dc, ac, id));
      }
      if (usesDc && !_dcDefined[dc]) {
        return Refuse(fmt::format("its scan decodes component {} with Huffman table DC {}, which the "
                                  "file has not defined by then",
                                  id, dc));
      }
      if (usesAc && !_acDefined[ac]) {
        return Refuse(fmt::format("its scan decodes component {} with Huffman table AC {}, which the "
                                  "file has not defined by then",
                                  id, ac));
      }
      // A sequential scan scales with the quantisation table as it decodes, a progressive image
      // once at its end.
      if (!_progressive && !_quantDefined[component->quant]) return UndefinedQuant(*component);
      // AC scans alone do not count as coding a component; Finish refuses one that never had a
      // first DC pass.
      if (usesDc) component->coded = true;
    }
    ++_scans;
    return true;
  }

  /// Moves the read position past a scan's coded data to the next marker, restarts included.
  bool SkipCodedData() {
    for (;;) {
      while (_at < _bytes.size() && _bytes[_at] != 0xFF) ++_at;
      // Looks ahead past a run of 0xFF without moving the read position, so that on a real marker
      // NextMarker still finds the 0xFF before it. A following 00 is a data byte 0xFF escaped by
      // the coder, and D0 to D7 are restarts; both are stepped over.
      std::size_t next = _at;
      while (next < _bytes.size() && _bytes[next] == 0xFF) ++next;
      if (next >= _bytes.size()) return Refuse("it ends inside a scan, before its end-of-image marker");
      const std::uint8_t after = _bytes[next];
      if (after != 0x00 && (after < RST_FIRST || after > RST_LAST)) return true;  // at the 0xFF
      _at = next + 1;
    }
  }

  bool UndefinedQuant(const FrameComponent& component) {
    return Refuse(fmt::format("its component {} uses quantisation table {}, which the file has "
                              "not defined by then",
                              component.id, component.quant));
  }

  // Runs at the end-of-image marker; bytes after it are not looked at. A progressive file may
  // define its quantisation tables after its scans, so they are checked here.
  bool Finish() {
    if (_scans == 0) return Refuse("it has no scan");
    for (const FrameComponent& component : _components) {
      if (!component.coded) {
        return Refuse(fmt::format("its component {} is not coded by any scan", component.id));
      }
      if (_progressive && !_quantDefined[component.quant]) return UndefinedQuant(component);
    }
    return true;
  }

  std::span<const std::uint8_t> _bytes;
  std::string& _error;
  // Offset of the next unread byte, at most the file's size; the bounds checks subtract it from
  // that size.
  std::size_t _at = 0;
  bool _progressive = false;
  int _scans = 0;
  std::vector<FrameComponent> _components;
  std::array<bool, TABLES> _dcDefined{};
  std::array<bool, TABLES> _acDefined{};
  std::array<bool, TABLES> _quantDefined{};
};

}  // namespace

// The error string is written only on refusal; on success it keeps whatever it held.
bool CheckJpegImage(std::span<const std::uint8_t> bytes, std::string& error) {
  return JpegWalker(bytes, error).Walk();
}

}  // namespace engine
