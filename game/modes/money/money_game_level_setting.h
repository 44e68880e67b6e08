// The money mode's rule that scales unit levels to coin counts.
#pragma once

/// Scales levels so that no coin stack needs more than MAX_STACK coins for the strongest unit
/// of the level. Process-wide: the board sets MaxUnitLevel at money-level set-up.
class MoneyGameLevelSetting {
 public:
  MoneyGameLevelSetting() = delete;

  static constexpr int MAX_STACK = 25;
  /// The highest Level among the cell records of the current level asset.
  static int MaxUnitLevel;

  /// The number of coins for a unit of level `stack`: the level itself while MaxUnitLevel is
  /// below MAX_STACK, else stack / MaxUnitLevel × MAX_STACK in single precision, truncated.
  [[nodiscard]] static int RelativeStack(int stack);
};
