// The script's text form and its playing into ScriptedInput.
#include "editor/editor_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>

namespace tessellon::editor {
namespace {

using engine::KeyCode;
using Kind = EditorScript::Step::Kind;

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The words are views into `text`, not copies, so the characters behind it must outlive the
// result.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Succeeds only when the whole text is one number: "3" passes, while "3x", " 3" and "" fail.
// std::from_chars ignores the locale, so the decimal sign is always a point.
bool Number(std::string_view text, float& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

// "R,C" or "X,Y".
bool Pair(std::string_view text, engine::Vector2& out) {
  // Splits at the first comma, so "2,3" gives x = 2 and y = 3, and "1,2,3" fails because "2,3" is
  // not one number. For a cell, x therefore holds the row and y the column. `out.x` may already be
  // written when the result is false.
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && Number(text.substr(0, comma), out.x) &&
         Number(text.substr(comma + 1), out.y);
}

// The pointer moves this many frames between two cells of a drag.
constexpr int DRAG_FRAMES_PER_CELL = 2;

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
  const std::string key = Lower(name);
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= '0' && c <= '9') {
      // Relies on the digit codes following Alpha0 in order: '3' becomes Alpha0 + 3.
      return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    switch (c) {
      case '-': return KeyCode::Minus;
      case '=':
      case '+': return KeyCode::Equals;
      case '[': return KeyCode::LeftBracket;
      case ']': return KeyCode::RightBracket;
      case ',': return KeyCode::Comma;
      case '.': return KeyCode::Period;
      default: break;
    }
    // Spelled out letter by letter, so the lookup does not depend on how the enum orders its
    // letters.
    static constexpr KeyCode LETTERS[26] = {
        KeyCode::A, KeyCode::B, KeyCode::C, KeyCode::D, KeyCode::E, KeyCode::F, KeyCode::G,
        KeyCode::H, KeyCode::I, KeyCode::J, KeyCode::K, KeyCode::L, KeyCode::M, KeyCode::N,
        KeyCode::O, KeyCode::P, KeyCode::Q, KeyCode::R, KeyCode::S, KeyCode::T, KeyCode::U,
        KeyCode::V, KeyCode::W, KeyCode::X, KeyCode::Y, KeyCode::Z};
    if (c >= 'a' && c <= 'z') return LETTERS[c - 'a'];
    return KeyCode::None;
  }
  // A lone "f" was already taken as a letter above. Here digits must fill the rest of the name;
  // anything else, "f13" included, falls through to the named keys and ends as None.
  if (key.size() >= 2 && key[0] == 'f') {
    int n = 0;
    const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
    if (error == std::errc{} && end == key.data() + key.size()) {
      // F1 to F3 and F4 to F12 are counted from separate bases, so only the codes within each run
      // need to be consecutive: "f5" becomes F4 + 1.
      if (n >= 1 && n <= 3) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
      if (n >= 4 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F4) + n - 4);
    }
  }
  static constexpr struct {
    std::string_view name;
    KeyCode code;
  } NAMED[] = {{"left", KeyCode::LeftArrow},   {"right", KeyCode::RightArrow},
               {"up", KeyCode::UpArrow},       {"down", KeyCode::DownArrow},
               {"space", KeyCode::Space},      {"enter", KeyCode::Return},
               {"return", KeyCode::Return},    {"escape", KeyCode::Escape},
               {"esc", KeyCode::Escape},       {"backspace", KeyCode::Backspace},
               {"tab", KeyCode::Tab},          {"delete", KeyCode::Delete},
               {"del", KeyCode::Delete},       {"minus", KeyCode::Minus},
               {"plus", KeyCode::Equals},      {"equals", KeyCode::Equals},
               {"pageup", KeyCode::PageUp},    {"pagedown", KeyCode::PageDown},
               {"home", KeyCode::Home},        {"end", KeyCode::End},
               {"comma", KeyCode::Comma},      {"period", KeyCode::Period}};
  for (const auto& named : NAMED) {
    if (named.name == key) return named.code;
  }
  return KeyCode::None;
}

// Cuts the text at each ';' and turns every piece into one Step, stopping at the first bad one;
// `steps` then still holds those parsed before it. Empty text is a valid script with no steps.
bool EditorScript::Parse(std::string_view text, std::vector<Step>& steps, std::string& error) {
  steps.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without another ';', find returns npos and min cuts it to the text's end; `start` then lands
    // one past the size and ends the loop. For "a;b" the ends are 1 and 3, the next starts 2 and
    // 4.
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view raw = Trim(text.substr(start, end - start));
    start = end + 1;
    // Allows a trailing or doubled ';', and guarantees that words[0] below exists.
    if (raw.empty()) continue;
    const std::vector<std::string_view> words = Words(raw);
    const std::string verb = Lower(words[0]);
    auto bad = [&](std::string_view why) {
      error = fmt::format("--script: '{}': {}", raw, why);
      return false;
    };
    Step step;
    if (verb == "click" || verb == "hover" || verb == "tap") {
      if (words.size() != 2 || !Pair(words[1], step.from)) return bad("needs one point as A,B");
      step.kind = verb == "click" ? Kind::Click : verb == "hover" ? Kind::Hover : Kind::Tap;
    } else if (verb == "drag") {
      if (words.size() != 3 || !Pair(words[1], step.from) || !Pair(words[2], step.to)) {
        return bad("needs two cells as R,C R,C");
      }
      step.kind = Kind::Drag;
    } else if (verb == "key") {
      if (words.size() != 2) return bad("needs one key, e.g. ctrl+s");
      std::string chord = Lower(words[1]);
      // Strips modifiers in whatever order they come. The length tests leave at least one
      // character for the key, so "ctrl++" is Control with "+", while a bare "ctrl+" stays whole
      // and is refused as an unknown key.
      for (;;) {
        if (chord.starts_with("ctrl+") && chord.size() > 5) {
          step.control = true;
          chord.erase(0, 5);
        } else if (chord.starts_with("shift+") && chord.size() > 6) {
          step.shift = true;
          chord.erase(0, 6);
        } else {
          break;
        }
      }
      step.key = KeyCodeFromName(chord);
      if (step.key == KeyCode::None) return bad("unknown key '" + chord + "'");
      step.kind = Kind::Key;
    } else if (verb == "swipe") {
      // A wrong word count becomes an empty direction, which matches no branch and ends in the
      // same error.
      const std::string way = words.size() == 2 ? Lower(words[1]) : "";
      if (way == "r") step.from = {1.0f, 0.0f};
      else if (way == "l") step.from = {-1.0f, 0.0f};
      else if (way == "u") step.from = {0.0f, 1.0f};
      else if (way == "d") step.from = {0.0f, -1.0f};
      else return bad("needs one of R, U, L, D");
      step.kind = Kind::Swipe;
    } else if (verb == "wait") {
      float frames = 0.0f;
      if (words.size() != 2 || !Number(words[1], frames) || frames < 0.0f || frames > 100000.0f) {
        return bad("needs a number of frames");
      }
      step.kind = Kind::Wait;
      // Drops a fraction: "wait 2.5" waits 2 frames.
      step.frames = static_cast<int>(frames);
    } else {
      return bad("unknown step (click, hover, drag, tap, key, swipe, wait)");
    }
    steps.push_back(step);
  }
  return true;
}

void EditorScript::AfterFrame(bool ready, engine::ScriptedInput& input,
                              const CellToScreen& cellToScreen, engine::Vector2 screenSize) {
  // Queues at most one step per call, and only once the input is idle, so steps never overlap.
  // After a failure nothing more is queued.
  if (_failed || _next >= _steps.size() || !input.Idle() || !ready) return;
  const Step& step = _steps[_next];
  auto cell = [&](engine::Vector2 at) -> std::optional<engine::Vector2> {
    // A fraction in a cell is cut off before the lookup, so 2.7 asks for row 2.
    const std::optional<engine::Vector2> point =
        cellToScreen(static_cast<int>(at.x), static_cast<int>(at.y));
    if (!point) {
      _failed = true;
      _failure = fmt::format("cell {},{} is not on the editor's board", at.x, at.y);
    }
    return point;
  };
  switch (step.kind) {
    case Kind::Click: {
      const std::optional<engine::Vector2> point = cell(step.from);
      if (!point) return;
      input.Move(*point);
      input.Press(*point);
      input.Release();
      break;
    }
    case Kind::Hover: {
      const std::optional<engine::Vector2> point = cell(step.from);
      if (!point) return;
      input.Move(*point);
      break;
    }
    case Kind::Drag: {
      const std::optional<engine::Vector2> from = cell(step.from);
      const std::optional<engine::Vector2> to = cell(step.to);
      // Both ends are looked up before anything is queued, so a drag with one end off the board
      // sends no input. If both are off, the message names the second.
      if (!from || !to) return;
      // The longer of the two distances sets the pace: from 1,1 to 3,6 is 5 cells, hence 10
      // frames. A drag within one cell would give 0 and is raised to 1.
      const float cells = std::max(std::abs(step.to.x - step.from.x), std::abs(step.to.y - step.from.y));
      input.Move(*from);
      input.Drag(*from, *to, std::max(1, static_cast<int>(cells) * DRAG_FRAMES_PER_CELL));
      break;
    }
    case Kind::Tap:
      input.Move(step.from);
      input.Press(step.from);
      input.Release();
      break;
    case Kind::Key:
      // The modifiers go down before the key and come up after it, in reverse order, so the key
      // press falls inside the chord.
      if (step.control) input.HoldKey(KeyCode::Control);
      if (step.shift) input.HoldKey(KeyCode::Shift);
      input.PressKey(step.key);
      if (step.shift) input.ReleaseKey(KeyCode::Shift);
      if (step.control) input.ReleaseKey(KeyCode::Control);
      break;
    case Kind::Swipe: {
      const engine::Vector2 centre = screenSize * 0.5f;
      // A quarter of the shorter side keeps the end point on the screen in each direction. On 540
      // × 960 the swipe starts at 270,480 and travels 135, so "swipe r" ends at 405,480.
      const float travel = std::min(screenSize.x, screenSize.y) * 0.25f;
      input.Drag(centre, centre + step.from * travel, 4);
      break;
    }
    case Kind::Wait:
      // "wait 0" still queues one frame.
      input.Wait(std::max(step.frames, 1));
      break;
  }
  // Reached only when the step was queued; a cell that could not be mapped returns earlier and
  // leaves `_next` on the failed step.
  ++_next;
}

}  // namespace tessellon::editor
