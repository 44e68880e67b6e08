// The framing the level tools fit poses with matches the game it frames for: the scene camera's
// field of view, the coin height and the money mode's coin stacks.
#include <gtest/gtest.h>

#include "game/game_settings.h"
#include "game/game_test_support.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/rules/level_framing.h"

namespace {

using namespace Tessellon::Common;

TEST(LevelFraming, ItsViewIsTheGameScenesCameraAndCoinStacks) {
  test::GameTestWorld world;
  const GameSettings settings = GameSettings::Load(world->GetResources());
  const LevelFraming::View view;
  EXPECT_FLOAT_EQ(static_cast<float>(view.fieldOfView), settings.camera.fieldOfView);
  EXPECT_FLOAT_EQ(static_cast<float>(view.coinHeight), settings.coin.height);
  EXPECT_EQ(view.maxStack, MoneyGameLevelSetting::MAX_STACK);
  const int saved = MoneyGameLevelSetting::MaxUnitLevel;
  for (const int maxLevel : {3, 24, 25, 66, 1000}) {
    MoneyGameLevelSetting::MaxUnitLevel = maxLevel;
    for (const int level : {0, 1, 2, 7, 24, 66}) {
      if (level > maxLevel) continue;
      EXPECT_EQ(LevelFraming::Stack(level, maxLevel, view.maxStack),
                MoneyGameLevelSetting::RelativeStack(level))
          << level << " of " << maxLevel;
    }
  }
  MoneyGameLevelSetting::MaxUnitLevel = saved;
}

}  // namespace
