// Rich-text markup: any bytes parse into visible characters (valid code points) grouped into
// runs that cover them exactly, in order, none empty, neighbours in different styles, every
// size above 0. Markup only removes text, and a parser reused on the same text gives the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/rich_text.h"
#include "engine/text/utf8.h"
#include "fuzz_check.h"

namespace {

void CheckRuns(const engine::RichText& text) {
  std::uint32_t next = 0;
  const engine::TextRun* previous = nullptr;
  for (const engine::TextRun& run : text.Runs()) {
    FUZZ_CHECK(run.first == next, "runs follow each other");
    FUZZ_CHECK(run.count > 0, "no run is empty");
    FUZZ_CHECK(std::isfinite(run.style.size) && run.style.size > 0.0f, "sizes are above 0");
    FUZZ_CHECK(previous == nullptr || !(previous->style == run.style),
               "neighbouring runs differ in style");
    next += run.count;
    previous = &run;
  }
  FUZZ_CHECK(next == text.Text().size(), "runs cover the text");
  for (const char32_t c : text.Text()) {
    FUZZ_CHECK(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "characters are code points");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const engine::TextStyle base{};

  static engine::RichText plain;
  plain.Parse(input, base, /*markup=*/false);
  CheckRuns(plain);
  std::u32string decoded;
  engine::DecodeUtf8(input, decoded);
  FUZZ_CHECK(plain.Text() == decoded, "without markup every character is shown");
  FUZZ_CHECK(plain.Runs().size() <= 1, "without markup there is one style");

  static engine::RichText marked;
  marked.Parse(input, base);
  CheckRuns(marked);
  FUZZ_CHECK(marked.Text().size() <= plain.Text().size(), "markup only removes characters");
  const std::u32string text(marked.Text());
  const std::vector<engine::TextRun> runs(marked.Runs().begin(), marked.Runs().end());
  marked.Parse(input, base);
  FUZZ_CHECK(marked.Text() == text, "parsing again gives the same text");
  FUZZ_CHECK(marked.Runs().size() == runs.size(), "parsing again gives the same runs");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    FUZZ_CHECK(marked.Runs()[i].first == runs[i].first && marked.Runs()[i].count == runs[i].count &&
                   marked.Runs()[i].style == runs[i].style,
               "parsing again gives the same runs");
  }
  return 0;
}
