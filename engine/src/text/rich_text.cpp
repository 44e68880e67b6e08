// Rich-text parsing: a tag is recognised only when it is complete and known; anything else is
// shown as typed, so a stray '<' in a label never swallows text.
#include "engine/text/rich_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/text/utf8.h"

namespace engine {
namespace {

// Longest text between '<' and '>' that is read as a tag.
constexpr std::size_t MAX_TAG_LENGTH = 64;
// These two are initial capacities, not limits; longer texts and deeper nesting make the vectors
// grow.
constexpr std::size_t RESERVED_CHARACTERS = 256;
constexpr std::size_t RESERVED_NESTING = 16;

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  }
  return true;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// Returns 0 to 15, or -1 for a character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text must be a number: "12px" fails because parsing stops at the 'p'. from_chars also
// accepts "inf" and "nan", which the finite check turns away.
std::optional<float> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float value = 0.0f;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct NamedColor {
  std::string_view name;
  Color32 color;
};

// Searched in order without regard to case. "green" is the half-bright 128, while "lime" is the
// full 255.
constexpr std::array<NamedColor, 23> NAMED_COLORS{{
    {"aqua", {0, 255, 255, 255}},     {"black", {0, 0, 0, 255}},
    {"blue", {0, 0, 255, 255}},       {"brown", {165, 42, 42, 255}},
    {"cyan", {0, 255, 255, 255}},     {"darkblue", {0, 0, 160, 255}},
    {"fuchsia", {255, 0, 255, 255}},  {"green", {0, 128, 0, 255}},
    {"grey", {128, 128, 128, 255}},   {"gray", {128, 128, 128, 255}},
    {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},
    {"magenta", {255, 0, 255, 255}},  {"maroon", {128, 0, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"olive", {128, 128, 0, 255}},
    {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},
    {"red", {255, 0, 0, 255}},        {"silver", {192, 192, 192, 255}},
    {"teal", {0, 128, 128, 255}},     {"white", {255, 255, 255, 255}},
    {"yellow", {255, 255, 0, 255}},
}};

// Strips one matching pair of quotes. The minimum size of 2 keeps a lone quote from counting as
// both the opening and the closing one.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::optional<Color> ParseMarkupColor(std::string_view value) {
  value = Unquote(value);
  if (!value.empty() && value.front() == '#') {
    const std::string_view digits = value.substr(1);
    // Other digit counts go to ColorFromHex, with the '#' still in place.
    if (digits.size() == 3 || digits.size() == 4) {
      // Short forms: each digit doubled, "#f80" is "#ff8800".
      std::array<float, 4> channels{1.0f, 1.0f, 1.0f, 1.0f};
      for (std::size_t i = 0; i < digits.size(); ++i) {
        const int digit = HexDigit(digits[i]);
        if (digit < 0) return std::nullopt;
        // Multiplying by 17 doubles a hex digit: 8 gives 136, which is 0x88, and 15 gives 255.
        // With three digits the alpha channel keeps its initial 1.
        channels[i] = static_cast<float>(digit * 17) / 255.0f;
      }
      return Color{channels[0], channels[1], channels[2], channels[3]};
    }
    return ColorFromHex(value);
  }
  for (const NamedColor& named : NAMED_COLORS) {
    if (EqualsIgnoreCase(value, named.name)) return ToColor(named.color);
  }
  return std::nullopt;
}

RichText::RichText() {
  _text.reserve(RESERVED_CHARACTERS);
  _runs.reserve(RESERVED_NESTING);
  _sizes.reserve(RESERVED_NESTING);
  _colors.reserve(RESERVED_NESTING);
}

// Starts from a clean state, so tags left open in one text do not leak into the next. Clearing the
// vectors keeps their capacity for reuse.
void RichText::Parse(std::string_view text, const TextStyle& base, bool markup) {
  _base = base;
  _text.clear();
  _runs.clear();
  _sizes.clear();
  _colors.clear();
  _bold = 0;
  _italic = 0;

  std::size_t position = 0;
  while (position < text.size()) {
    if (markup && text[position] == '<') {
      // A tag candidate ends at the first '>' before any other '<' or line break.
      const std::size_t limit = std::min(text.size(), position + 2 + MAX_TAG_LENGTH);
      // With `position` at 0 the limit is 66, so `end` stops at 65 at the latest for a '>' and the
      // tag text holds at most 64 bytes.
      std::size_t end = position + 1;
      while (end < limit && text[end] != '>' && text[end] != '<' && text[end] != '\n') ++end;
      // TryTag changes the style state, so it runs last, once the closing '>' is certain. If it
      // refuses, just the '<' is appended and scanning resumes right after it: "<<b>" shows one
      // '<' and then turns bold.
      if (end < limit && text[end] == '>' && TryTag(text.substr(position + 1, end - position - 1))) {
        position = end + 1;
        continue;
      }
    }
    // DecodeUtf8 moves `position` past the character it returns, which is what advances the loop
    // here.
    Append(DecodeUtf8(text, position));
  }
}

// Returns true when the tag is consumed. A refused tag leaves the stacks and counters untouched,
// so it can be shown as typed.
bool RichText::TryTag(std::string_view tag) {
  if (tag.empty()) return false;
  if (tag.front() == '/') {
    const std::string_view name = tag.substr(1);
    // A closing tag of a known kind is consumed even when nothing of its kind is open.
    if (EqualsIgnoreCase(name, "size")) {
      // Each kind has its own stack or counter, so tags may overlap: after "<b><i></b>" the text
      // is still italic.
      if (!_sizes.empty()) _sizes.pop_back();
    } else if (EqualsIgnoreCase(name, "color")) {
      if (!_colors.empty()) _colors.pop_back();
    } else if (EqualsIgnoreCase(name, "b")) {
      if (_bold > 0) --_bold;
    } else if (EqualsIgnoreCase(name, "i")) {
      if (_italic > 0) --_italic;
    } else {
      return false;
    }
    return true;
  }

  const std::size_t equals = tag.find('=');
  // Without an '=' the position is npos and the name is the whole tag.
  const std::string_view name = tag.substr(0, equals);
  // Only bold and italic open without a value; "<size>" and "<b=1>" are both shown as typed.
  if (equals == std::string_view::npos) {
    if (EqualsIgnoreCase(name, "b")) {
      ++_bold;
      return true;
    }
    if (EqualsIgnoreCase(name, "i")) {
      ++_italic;
      return true;
    }
    return false;
  }
  const std::string_view value = tag.substr(equals + 1);
  // Quotes are removed here for sizes, while ParseMarkupColor removes them itself.
  if (EqualsIgnoreCase(name, "size")) return OpenSize(Unquote(value));
  if (EqualsIgnoreCase(name, "color")) {
    const std::optional<Color> color = ParseMarkupColor(value);
    if (!color) return false;
    _colors.push_back(*color);
    return true;
  }
  return false;
}

// Percent and em scale the base size, not the enclosing one, so nesting does not compound: with a
// base of 20, "150%" and "1.5em" both give 30. A signed number is added to the current size, so
// "+4" inside that gives 34.
bool RichText::OpenSize(std::string_view value) {
  const float current = Current().size;
  float size = 0.0f;
  if (EndsWithIgnoreCase(value, "%")) {
    const std::optional<float> percent = ParseNumber(value.substr(0, value.size() - 1));
    if (!percent) return false;
    size = _base.size * *percent / 100.0f;
  } else if (EndsWithIgnoreCase(value, "em")) {
    const std::optional<float> em = ParseNumber(value.substr(0, value.size() - 2));
    if (!em) return false;
    size = _base.size * *em;
  } else {
    if (EndsWithIgnoreCase(value, "px")) value.remove_suffix(2);
    // Decided before the '+' is removed below. A '-' stays in place, so ParseNumber returns a
    // negative number to add.
    const bool relative = !value.empty() && (value.front() == '+' || value.front() == '-');
    // from_chars takes no leading '+'; "+-4" is not a number.
    if (!value.empty() && value.front() == '+') {
      value.remove_prefix(1);
      if (!value.empty() && value.front() == '-') return false;
    }
    const std::optional<float> number = ParseNumber(value);
    if (!number) return false;
    size = relative ? current + *number : *number;
  }
  // A relative size can drop to zero or below: "-12" at size 10 gives -2 and is refused. Scaling
  // can also overflow to infinity although the parsed number was finite.
  if (!(size > 0.0f) || !std::isfinite(size)) return false;
  _sizes.push_back(size);
  return true;
}

// The innermost open tag wins for size and colour. Bold and italic add to the base style, so
// closing tags cannot switch off what the base sets.
TextStyle RichText::Current() const {
  TextStyle style = _base;
  if (!_sizes.empty()) style.size = _sizes.back();
  if (!_colors.empty()) style.color = _colors.back();
  style.bold = _base.bold || _bold > 0;
  style.italic = _base.italic || _italic > 0;
  return style;
}

// A run starts when a character arrives with a new style, not when a tag is read. Thus "a<b></b>c"
// stays one run, no run is empty, and the runs cover the text without gaps, which the layout
// relies on to visit every character.
void RichText::Append(char32_t codepoint) {
  const TextStyle style = Current();
  if (_runs.empty() || !(_runs.back().style == style)) {
    _runs.push_back(TextRun{static_cast<std::uint32_t>(_text.size()), 0, style});
  }
  _text.push_back(codepoint);
  ++_runs.back().count;
}

}  // namespace engine
