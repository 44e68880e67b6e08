// The game's stage keys and the reduced-motion choice are preferences that analytics' once-only records must never write.
#include <gtest/gtest.h>

#include "core/analytics.h"
#include "game/game_manager.h"
#include "game/presentation/reduced_motion.h"

namespace {

TEST(PreferenceKeys, StageKeysAreReservedFromAnalyticsRecords) {
  using Tessellon::Common::GameManager;
  for (const std::string_view key : {GameManager::STAGE_KEY, GameManager::MONEY_MODE_STAGE_KEY,
                                     GameManager::MINING_MODE_STAGE_KEY,
                                     Tessellon::Common::ReducedMotion::PREF_KEY}) {
    EXPECT_TRUE(Corvantis::Core::Analytics::IsReservedPreferenceKey(key)) << key;
  }
}

}  // namespace
