// The JPEG check before stb_image: files from real encoders pass and load, and files that would
// make the decoder use a table they never define, write past its tables or read what it cannot
// are refused with a reason, the texture left as it was. Crafted cases each change one thing
// in an encoder's baseline file.
#include "render/jpeg_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/render/texture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs engine::CheckJpegImage and Texture2D::LoadImage over the same bytes and expects them to
// agree. ReadCorpus supplies a file, MarkerAt walks its segments to find an offset, and an edit
// then overwrites bytes there or splices in a segment built by SegmentOf or HuffmanSegment. Each
// refused file goes through the check first, and the text it gives must come back from the loader
// behind a fixed prefix. No state is shared between tests, since every case reads its own copy of
// the file.
const std::filesystem::path CORPUS =
    std::filesystem::path(TESSELLON_SOURCE_DIR) / "tests" / "corpus" / "image";

// A file that cannot be opened gives an empty vector rather than an error here, so the callers'
// own expectations have to catch it.
Bytes ReadCorpus(const char* name) {
  std::ifstream in(CORPUS / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The offset of the `nth` (from 0) marker `marker` outside coded data: the 0xFF before it.
std::size_t MarkerAt(const Bytes& bytes, std::uint8_t marker, int nth = 0) {
  // The walk starts past the two-byte start-of-image marker, which has no length field to step
  // over.
  std::size_t at = 2;
  while (at + 2 <= bytes.size()) {
    const std::uint8_t m = bytes[at + 1];
    // The count only goes down on a match, because && skips the decrement otherwise. This test
    // also comes before the one for 0xD9, so the end-of-image marker can itself be searched for.
    if (m == marker && nth-- == 0) return at;
    if (m == 0xD9 || at + 4 > bytes.size()) break;
    // The big-endian length counts its own two bytes but not the marker, so the next segment lies
    // at + 2 + length. A length of 31 puts it 33 bytes on.
    std::size_t next = at + 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    if (m == 0xDA) {  // past the coded data
      // Inside coded data 0xFF 0x00 is a stuffed data byte and 0xFF 0xD0 to 0xFF 0xD7 are restart
      // markers. Neither ends the scan, so the walk passes over both and stops at the next real
      // marker.
      while (next + 1 < bytes.size() &&
             !(bytes[next] == 0xFF && bytes[next + 1] != 0 && (bytes[next + 1] & 0xF8) != 0xD0)) {
        ++next;
      }
    }
    at = next;
  }
  // A missing marker fails the test but does not stop it: the caller goes on with offset 0.
  ADD_FAILURE() << "no marker " << int{marker};
  return 0;
}

/// A whole segment: marker, length and `body`.
Bytes SegmentOf(std::uint8_t marker, const Bytes& body) {
  // The length field includes itself, hence the 2, and leaves out the marker. A body of 22 bytes
  // gets length 24 and makes a segment of 26 bytes.
  const std::size_t length = body.size() + 2;
  Bytes out{0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Splices `what` in front of the first such marker and moves everything after it. Offsets found
// earlier for later segments no longer hold, so edits look them up again.
void InsertBefore(Bytes& bytes, std::uint8_t marker, const Bytes& what) {
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(MarkerAt(bytes, marker));
  bytes.insert(at, what.begin(), what.end());
}

/// A Huffman table segment of class `tableClass`, number 0, with `counts[i]` codes of i + 1
/// bits and symbols 0, 1, 2, ...
Bytes HuffmanSegment(int tableClass, const std::vector<int>& counts) {
  // The class goes in the high four bits and the table number in the low four, so class 1 gives
  // 0x10, which is AC 0.
  Bytes body{static_cast<std::uint8_t>(tableClass << 4)};
  int codes = 0;
  for (int i = 0; i < 16; ++i) {
    // The format always has 16 counts, so lengths the caller left out are written as 0.
    const int count = i < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(i)] : 0;
    body.push_back(static_cast<std::uint8_t>(count));
    codes += count;
  }
  // Symbols wrap at 256. That matters only to the case with 300 codes, which needs as many symbol
  // bytes as codes so that the segment's size stays consistent.
  for (int i = 0; i < codes; ++i) body.push_back(static_cast<std::uint8_t>(i));
  return SegmentOf(0xC4, body);
}

// Loads into a fresh 1×1 texture and reports the size it has afterwards, so a refused file is
// expected to leave 1×1.
bool Loads(const Bytes& bytes, int& width, int& height, std::string& error) {
  engine::Texture2D texture(1, 1);
  const bool loaded = texture.LoadImage(bytes, error);
  width = texture.Width();
  height = texture.Height();
  return loaded;
}

TEST(JpegCheck, FilesFromRealEncodersPassAndLoad) {
  // The size is checked as well as the result, so a file that loads with wrong dimensions also
  // fails.
  struct Case {
    const char* file;
    int width, height;
  };
  // libjpeg-turbo's cjpeg and Pillow, and stb's own writer: sequential and progressive,
  // subsampled 4:2:0, 4:2:2, 4:1:1 and not at all, grey, RGB, optimised tables, restarts.
  const Case cases[] = {
      {"cjpeg_baseline_420.jpg", 37, 29},          {"cjpeg_baseline_444_optimized.jpg", 37, 29},
      {"cjpeg_baseline_422_restart_rows.jpg", 37, 29}, {"cjpeg_baseline_411.jpg", 37, 29},
      {"cjpeg_baseline_rgb.jpg", 37, 29},           {"cjpeg_progressive_420.jpg", 37, 29},
      {"cjpeg_progressive_grey_restart.jpg", 37, 29}, {"pil_progressive_444_optimized.jpg", 37, 29},
      {"logo_crop.jpg", 12, 10},                    {"tiny_2x2.jpg", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes bytes = ReadCorpus(c.file);
    std::string error;
    EXPECT_TRUE(engine::CheckJpegImage(bytes, error)) << error;
    int width = 0, height = 0;
    EXPECT_TRUE(Loads(bytes, width, height, error)) << error;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }

  // stb's writer at every quality its tables change with.
  std::vector<std::uint8_t> rgb(19 * 11 * 3);
  // The step of 7 is odd, so the bytes run through all 256 values before repeating and the blocks
  // are not flat.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
  for (const int quality : {1, 50, 90, 100}) {
    SCOPED_TRACE(quality);
    Bytes jpeg;
    // The writer may hand over its output in several pieces, so each call appends. The lambda
    // captures nothing, as it must convert to a plain function pointer, and the target vector
    // travels through `context`.
    const auto append = [](void* context, void* data, int size) {
      auto* out = static_cast<Bytes*>(context);
      out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    ASSERT_NE(stbi_write_jpg_to_func(append, &jpeg, 19, 11, 3, rgb.data(), quality), 0);
    std::string error;
    EXPECT_TRUE(engine::CheckJpegImage(jpeg, error)) << error;
  }
}

TEST(JpegCheck, StrayBytesBetweenSegmentsBeforeTheFramePassAsTheDecoderSkipsThem) {
  Bytes bytes = ReadCorpus("cjpeg_baseline_420.jpg");
  // The three bytes go between APP0 and the first DQT. None of them is 0xFF, so they cannot be
  // taken for the start of a marker.
  InsertBefore(bytes, 0xDB, Bytes{0x00, 0x12, 0x34});
  std::string error;
  EXPECT_TRUE(engine::CheckJpegImage(bytes, error)) << error;
  int width = 0, height = 0;
  EXPECT_TRUE(Loads(bytes, width, height, error)) << error;
}

TEST(JpegCheck, FilesTheDecoderWouldMisreadAreRefusedWithAReason) {
  // `edit` may patch the bytes in place or replace them with another file. `reason` is only a part
  // of the expected text, which may go on to say more, such as a byte offset.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> edit;
    const char* reason;
  };
  // cjpeg_baseline_420.jpg: APP0, DQT 0, DQT 1, SOF0 (components 1 at 2×2, 2 and 3 at 1×1,
  // quantisation tables 0, 1, 1), DHT DC 0, AC 0, DC 1, AC 1, SOS (1: 0/0, 2: 1/1, 3: 1/1), EOI.
  const auto sof = [](Bytes& b) { return MarkerAt(b, 0xC0); };
  // From this offset the header has its length at 2 and 3, the component count at 4, then a number
  // and a table byte per component from 5 to 10, and the spectral start at 11. In a table byte the
  // DC number is the high four bits and the AC number the low four, so 0x21 is DC 2 with AC 1.
  const auto sos = [](Bytes& b) { return MarkerAt(b, 0xDA); };
  // Frame edits count from the 0xFF of SOF0: precision at 4, height at 5 and 6, and three bytes
  // per component from 10, being number, sampling and quantisation table. Of the crafted Huffman
  // tables, the one with 45 + 255 = 300 codes leaves code space to spare, so only its count is
  // wrong. The one with counts 1, 3, 1 is small, but its single 1-bit code leaves two 2-bit
  // patterns for three codes.
  const Case cases[] = {
      {"the find: a scan decodes with a Huffman table never defined",
       [](Bytes& b) { b = ReadCorpus("image_jpeg_huffman_reads_past_its_tables.jpg"); },
       "its scan decodes component 1 with Huffman table AC 0, which the file has not defined by then"},
      {"a scan names a DC table never defined",
       [&](Bytes& b) { b[sos(b) + 8] = 0x21; },  // component 2: DC 2, AC 1
       "its scan decodes component 2 with Huffman table DC 2, which the file has not defined by then"},
      {"the table a scan needs comes only after it",
       [&](Bytes& b) {
         // The fourth DHT is AC 1. It takes 183 bytes: 2 for the marker, 2 for the length, 1 for
         // class and number, 16 counts and 162 symbols. It is copied before being erased and goes
         // back in front of the end-of-image marker, too late for the scan.
         const std::size_t at = MarkerAt(b, 0xC4, 3);
         const Bytes table(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 183));
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 183));
         InsertBefore(b, 0xD9, table);
       },
       "its scan decodes component 2 with Huffman table AC 1, which the file has not defined by then"},
      {"a scan names table 4",
       [&](Bytes& b) { b[sos(b) + 6] = 0x04; },
       "its scan names Huffman tables DC 0 and AC 4 for component 1"},
      {"more than 256 codes, past the decoder's tables",
       [](Bytes& b) { InsertBefore(b, 0xDA, HuffmanSegment(1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45, 255})); },
       "its Huffman table AC 0 has 300 codes, more than the 256 symbols a table holds"},
      {"code lengths that over-fill the code space",
       [](Bytes& b) { InsertBefore(b, 0xDA, HuffmanSegment(0, {1, 3, 1})); },
       "its Huffman table DC 0 has more codes of 2 bits or fewer than that many bits can tell apart"},
      {"a Huffman table of class 2",
       [](Bytes& b) { b[MarkerAt(b, 0xC4) + 4] = 0x20; },
       "its Huffman table 0x20 has an unknown class or number"},
      {"a Huffman table whose symbols run past its segment",
       [](Bytes& b) { b[MarkerAt(b, 0xC4) + 3] -= 1; },  // length 31 → 30
       "its Huffman table runs past its segment"},
      {"a quantisation table of number 4",
       [](Bytes& b) { b[MarkerAt(b, 0xDB) + 4] = 0x04; },
       "its quantisation table 0x04 has an unknown precision or number"},
      {"a component whose quantisation table is never defined",
       [&](Bytes& b) { b[sof(b) + 12] = 2; },
       "its component 1 uses quantisation table 2, which the file has not defined by then"},
      {"12-bit samples", [&](Bytes& b) { b[sof(b) + 4] = 12; }, "it has 12-bit samples"},
      {"no height (given later by a line count)",
       [&](Bytes& b) { b[sof(b) + 5] = 0; b[sof(b) + 6] = 0; },
       "its frame has no size"},
      {"sampling factors of 0", [&](Bytes& b) { b[sof(b) + 14] = 0x10; },
       "its component 2 has sampling factors 1×0"},
      {"sampling that is not a whole fraction of the largest",
       [&](Bytes& b) {
         // 2 does not divide 3 horizontally, though 1 divides 2 vertically; one bad direction is
         // enough for a refusal.
         b[sof(b) + 11] = 0x32;  // component 1 at 3×2
         b[sof(b) + 14] = 0x21;  // component 2 at 2×1
       },
       "its component 2 is sampled 2×1, not a whole fraction of 3×2"},
      {"two components with one number", [&](Bytes& b) { b[sof(b) + 13] = 1; },
       "its frame has two components numbered 1"},
      {"a scan of a component the frame lacks", [&](Bytes& b) { b[sos(b) + 5] = 9; },
       "its scan codes component 9, which the frame lacks"},
      {"a component no scan codes",
       [&](Bytes& b) {
         // Drops the number and table byte of component 3, at offsets 9 and 10, and corrects
         // length and count to match, so the scan header stays well formed and only the uncoded
         // component is left to complain about.
         const std::size_t at = sos(b);
         b[at + 3] = 10;  // length 12 → 10
         b[at + 4] = 2;   // components 1 and 2 only
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(at + 9), b.begin() + static_cast<std::ptrdiff_t>(at + 11));
       },
       "its component 3 is not coded by any scan"},
      {"a sequential scan with a spectral band", [&](Bytes& b) { b[sos(b) + 11] = 1; },
       "its sequential scan has a spectral band or bit position"},
      {"an arithmetic-coded file (cjpeg -arithmetic)",
       [](Bytes& b) { b = ReadCorpus("cjpeg_arithmetic.jpg"); },
       "it has a marker 0xC9 the decoder does not read"},
      {"a scan before the frame",
       [&](Bytes& b) {
         // The frame segment is 19 bytes: the marker, then a length of 17 covering 8 fixed bytes
         // and 3 for each of 3 components.
         const std::size_t at = sof(b);
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 19));
       },
       "it has no frame header before its scans"},
      {"a second frame", [](Bytes& b) { InsertBefore(b, 0xDA, Bytes(b.begin() + 158, b.begin() + 177)); },
       "it has a marker 0xC0 the decoder does not read"},
      {"stray bytes right after the start of the image",
       [](Bytes& b) { b.insert(b.begin() + 2, 0x00); }, "it has stray data where a marker belongs (at byte 2)"},
      {"stray bytes after the frame",
       [](Bytes& b) { InsertBefore(b, 0xC4, Bytes{0x00}); }, "it has stray data where a marker belongs"},
      {"a segment longer than the file",
       [](Bytes& b) { b.resize(MarkerAt(b, 0xC4, 1) + 40); },
       "its 0xC4 segment's length 181 does not fit the file"},
      {"cut inside the coded data", [](Bytes& b) { b.resize(b.size() - 20); },
       "it ends inside a scan, before its end-of-image marker"},
      {"no start of image", [](Bytes& b) { b[1] = 0xD9; }, "it does not start with a start-of-image marker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = ReadCorpus("cjpeg_baseline_420.jpg");
    // Stops the test before any edit if the file is missing or too short, as the edits write at
    // offsets without checking them.
    ASSERT_GT(bytes.size(), 900u);
    c.edit(bytes);
    std::string error;
    EXPECT_FALSE(engine::CheckJpegImage(bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    // The loader says so in one line and keeps the texture.
    engine::Texture2D texture(3, 2);
    // A marked pixel in the far corner shows that a refusal keeps the contents as well as the
    // size.
    texture.SetPixel(2, 1, engine::Color32{9, 8, 7, 6});
    std::string loadError;
    EXPECT_FALSE(texture.LoadImage(bytes, loadError));
    // The loader has to pass on the check's own text unchanged, so rewording a reason needs a
    // change in the table above but not here.
    EXPECT_EQ(loadError, "is not a readable JPEG image: " + error);
    EXPECT_EQ(loadError.find('\n'), std::string::npos);
    EXPECT_EQ(texture.Width(), 3);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_EQ(texture.GetPixel32(2, 1), (engine::Color32{9, 8, 7, 6}));
  }
}

TEST(JpegCheck, FormatsOtherThanPngAndJpegDoNotReachTheDecoder) {
  // stb_image reads these, but the loader is for PNG and JPEG only.
  const std::uint8_t pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  Bytes bmp;
  Bytes tga;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  ASSERT_NE(stbi_write_bmp_to_func(append, &bmp, 2, 2, 3, pixels), 0);
  ASSERT_NE(stbi_write_tga_to_func(append, &tga, 2, 2, 3, pixels), 0);
  // Only a header: the signature, a size of 2×2 in little-endian order and three more bytes. It is
  // enough to recognise the format by, but it holds no picture.
  const Bytes gif{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0};
  for (const Bytes& file : {bmp, tga, gif}) {
    int width = 0, height = 0;
    std::string error;
    EXPECT_FALSE(Loads(file, width, height, error));
    EXPECT_EQ(error, "is not a readable PNG or JPEG image");
    // Still the 1×1 texture that Loads starts from.
    EXPECT_EQ(width, 1);
  }
  // The decoder itself would have read the first two.
  int width = 0, height = 0, channels = 0;
  // Shows that the refusals above come from the loader's own choice of formats and not from broken
  // test files.
  EXPECT_NE(stbi_info_from_memory(bmp.data(), static_cast<int>(bmp.size()), &width, &height, &channels), 0);
  EXPECT_NE(stbi_info_from_memory(tga.data(), static_cast<int>(tga.size()), &width, &height, &channels), 0);
}

}  // namespace
