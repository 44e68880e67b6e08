// The check an Ogg Vorbis stream passes before stb_vorbis opens it: whole pages with good
// checksums, one logical stream, and three header packets that are well formed and ask for
// little memory. stb_vorbis trusts the sizes in the headers; when one of its allocations fails
// it frees pointers it never set, so a stream whose headers could make one fail is refused here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// Ogg's page checksum (CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0) of a whole
/// page, its checksum field counted as zero.
std::uint32_t OggPageChecksum(std::span<const unsigned char> page);

/// Writes the right checksum into every whole page that starts where the previous one ended,
/// for tools and tests that edit a stream; stops at the first thing that is not a page.
void ResealOggPages(std::span<unsigned char> bytes);

/// True when `bytes` is one Ogg Vorbis stream that the decoder can open safely: every byte is in
/// a page with a good checksum, the pages are in order, and the identification (mono or stereo,
/// a sane rate and block sizes), comment and setup headers are complete and consistent, with
/// every size they declare inside the packet and the decoder's tables within a few megabytes.
/// False, with the reason in `error`, otherwise. `frameLimit`, when given, gets the most sample
/// frames the stream's audio packets can decode to (half a long block each).
bool CheckOggVorbisStream(std::span<const unsigned char> bytes, std::string& error,
                          std::uint64_t* frameLimit = nullptr);

}  // namespace engine
