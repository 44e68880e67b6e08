// The check a JPEG passes before stb_image decodes it: its markers walked the way the decoder
// walks them, and every table a scan or the frame uses defined first. stb_image keeps its tables
// in memory it never clears, so a scan naming a Huffman table the file did not define decodes
// through whatever that memory held and reads far past the tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// True when `bytes` is a JPEG that stb_image can decode without touching a table the file left
/// undefined: a start-of-image marker, only the segments the decoder reads (quantisation and
/// Huffman tables, restart interval, application data, comments, one baseline, extended or
/// progressive 8-bit frame, scans, a line count) each whole within the file, Huffman tables of
/// at most 256 codes that fit their code lengths, a frame of 1, 3 or 4 components with sampling
/// factors the decoder can scale, scans whose components and tables are defined when the scan
/// starts, every component coded by a scan and its quantisation table defined, and an
/// end-of-image marker. False, with a one-line reason in `error`, otherwise.
bool CheckJpegImage(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
