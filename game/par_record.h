// The best clear of each level of the series, kept in the preferences under keys of its own:
// the fewest swipes, and the hints used in that clear.
#pragma once

#include <optional>
#include <string>

namespace Tessellon::Common {

class ParRecord {
 public:
  /// Preference keys of level n's best ("level{n}_best_swipes", "level{n}_best_hints").
  static constexpr const char* SWIPES_KEY_FORMAT = "level{}_best_swipes";
  static constexpr const char* HINTS_KEY_FORMAT = "level{}_best_hints";

  struct Best {
    int swipes = 0;
    int hints = 0;
    friend bool operator==(const Best&, const Best&) = default;
  };

  struct Outcome {
    /// The best before this clear; nullopt for a first clear.
    std::optional<Best> previous;
    /// The best after it.
    Best best;
    /// This clear is the new best: the first, or fewer swipes, or as few with fewer hints.
    bool improved = false;
  };

  /// Level n's best, or nullopt when it was never cleared (or what is stored is not a count
  /// of swipes, which the next clear then replaces).
  [[nodiscard]] static std::optional<Best> Load(int level);
  /// Records a clear of level n in `swipes` swipes with `hints` hints; stores it when it is the
  /// new best. Levels below 1 (a level file played on its own) are not kept: the outcome then
  /// holds this clear, not improved.
  static Outcome Offer(int level, int swipes, int hints);

  [[nodiscard]] static std::string SwipesKey(int level);
  [[nodiscard]] static std::string HintsKey(int level);
};

}  // namespace Tessellon::Common
