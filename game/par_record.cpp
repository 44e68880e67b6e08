// Bests through the engine's preferences, saved with them at the end of the frame.
#include "game/par_record.h"

#include <fmt/format.h>

#include "engine/preferences.h"

namespace Tessellon::Common {

std::string ParRecord::SwipesKey(int level) { return fmt::format(fmt::runtime(SWIPES_KEY_FORMAT), level); }

std::string ParRecord::HintsKey(int level) { return fmt::format(fmt::runtime(HINTS_KEY_FORMAT), level); }

std::optional<ParRecord::Best> ParRecord::Load(int level) {
  if (level < 1) return std::nullopt;
  const int swipes = engine::Preferences::GetInt(SwipesKey(level), 0);
  if (swipes < 1) return std::nullopt;
  const int hints = engine::Preferences::GetInt(HintsKey(level), 0);
  return Best{swipes, hints < 0 ? 0 : hints};
}

ParRecord::Outcome ParRecord::Offer(int level, int swipes, int hints) {
  Outcome outcome;
  const Best clear{swipes, hints};
  outcome.best = clear;
  if (level < 1) return outcome;
  outcome.previous = Load(level);
  const std::optional<Best>& previous = outcome.previous;
  outcome.improved = !previous || swipes < previous->swipes ||
                     (swipes == previous->swipes && hints < previous->hints);
  if (!outcome.improved) {
    outcome.best = *previous;
    return outcome;
  }
  engine::Preferences::SetInt(SwipesKey(level), swipes);
  engine::Preferences::SetInt(HintsKey(level), hints);
  return outcome;
}

}  // namespace Tessellon::Common
