// Bests through the engine's preferences, saved with them at the end of the frame.
#include "game/par_record.h"

#include <cstddef>
#include <string_view>

#include <fmt/format.h>

#include "engine/preferences.h"

namespace Tessellon::Common {

namespace {

// A key formatted on the stack: a clear reads and writes the record without a heap call.
class Key {
 public:
  Key(const char* format, int level) {
    // Writes at most 48 characters and adds no terminator. end.out points just past the last one
    // stored, so the length stays within the buffer even when the key is cut short.
    const auto end = fmt::format_to_n(_text, sizeof(_text), fmt::runtime(format), level);
    _length = static_cast<std::size_t>(end.out - _text);
  }
  // The view points into this object, so it must not outlive the Key; a temporary lasts until the
  // end of the call it is passed to.
  [[nodiscard]] std::string_view View() const { return {_text, _length}; }

 private:
  char _text[48];
  std::size_t _length = 0;
};

}  // namespace

std::string ParRecord::SwipesKey(int level) { return fmt::format(fmt::runtime(SWIPES_KEY_FORMAT), level); }

std::string ParRecord::HintsKey(int level) { return fmt::format(fmt::runtime(HINTS_KEY_FORMAT), level); }

std::optional<ParRecord::Best> ParRecord::Load(int level) {
  if (level < 1) return std::nullopt;
  const int swipes = engine::Preferences::GetInt(Key(SWIPES_KEY_FORMAT, level).View(), 0);
  // A missing entry reads as 0, so fewer than 1 swipe means that no best is stored.
  if (swipes < 1) return std::nullopt;
  const int hints = engine::Preferences::GetInt(Key(HINTS_KEY_FORMAT, level).View(), 0);
  return Best{swipes, hints < 0 ? 0 : hints};
}

ParRecord::Outcome ParRecord::Offer(int level, int swipes, int hints) {
  Outcome outcome;
  const Best clear{swipes, hints};
  outcome.best = clear;
  if (level < 1) return outcome;
  // Loaded before anything is written, so the outcome still carries the old best after a new one
  // replaces it.
  outcome.previous = Load(level);
  const std::optional<Best>& previous = outcome.previous;
  // Fewer swipes win and hints only break ties. Against a best of 5 swipes and 2 hints, 4 with 9
  // and 5 with 1 improve it; an equal 5 with 2 does not.
  outcome.improved = !previous || swipes < previous->swipes ||
                     (swipes == previous->swipes && hints < previous->hints);
  if (!outcome.improved) {
    outcome.best = *previous;
    return outcome;
  }
  engine::Preferences::SetInt(Key(SWIPES_KEY_FORMAT, level).View(), swipes);
  engine::Preferences::SetInt(Key(HINTS_KEY_FORMAT, level).View(), hints);
  return outcome;
}

}  // namespace Tessellon::Common
