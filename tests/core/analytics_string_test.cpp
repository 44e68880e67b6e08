// The analytics vocabulary is sent by member name.
#include <gtest/gtest.h>

#include "core/analytics_string.h"

namespace {

using Corvantis::Core::AnalyticsString;

TEST(AnalyticsString, MembersAreNamedAsDeclared) {
  EXPECT_EQ(AnalyticsString::COIN, "coin");
  // The trailing underscore belongs to the member's name and is sent with it; capitals, as in
  // ThemeAdCo, are kept too.
  EXPECT_EQ(AnalyticsString::Name(AnalyticsString::AD_Placement::shopopen_cool_), "shopopen_cool_");
  EXPECT_EQ(AnalyticsString::Name(AnalyticsString::AD_Placement::ThemeAdCo), "ThemeAdCo");
  EXPECT_EQ(AnalyticsString::Name(AnalyticsString::ItemType::holiday_item), "holiday_item");
  EXPECT_EQ(AnalyticsString::Name(AnalyticsString::ItemID::BonusGame), "BonusGame");
  EXPECT_EQ(AnalyticsString::Name(AnalyticsString::FB_Placement::flag), "flag");
  EXPECT_EQ(AnalyticsString::Name(AnalyticsString::FB_Placement::app_start), "app_start");
  // A value that has no member is sent as its number in decimal, so the cast 3 gives "3" rather
  // than an empty name.
  EXPECT_EQ(AnalyticsString::Name(static_cast<AnalyticsString::ItemType>(3)), "3");
}

}  // namespace
