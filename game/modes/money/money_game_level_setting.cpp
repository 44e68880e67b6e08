// Level-to-coin scaling of the money mode.
#include "game/modes/money/money_game_level_setting.h"

// Turns a unit level into a coin count, shrinking it only once the shared maximum reaches
// MAX_STACK.
int MoneyGameLevelSetting::MaxUnitLevel = 0;

int MoneyGameLevelSetting::RelativeStack(int stack) {
  if (MaxUnitLevel < MAX_STACK) return stack;
  // The check above keeps the divisor at 25 or more. With MaxUnitLevel 50, level 25 gives 12.5, so
  // 12 coins, and level 1 gives 0.
  const float scaled = static_cast<float>(stack) / static_cast<float>(MaxUnitLevel) *
                       static_cast<float>(MAX_STACK);
  return static_cast<int>(scaled);
}
