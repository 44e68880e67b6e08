// Analytics start-up: the build number, the first-open event once per installation across
// restarts, and the NEW/OLD version dimension with its "C_V" record.
#include <gtest/gtest.h>

#include "analytics_test_access.h"

namespace {

using Corvantis::Core::Analytics;
using test::CallList;

class AnalyticsInit : public test::AnalyticsFixture {};

TEST_F(AnalyticsInit, FirstRunSendsFirstOpenAndRecordsTheVersionAsNew) {
  Analytics::Init();
  EXPECT_EQ(Take(), (CallList{"product: SetBuild 1.4.0", "product: Initialize",
                              "product: Design Tutorial:Firstopen:Start",
                              "product: Dimension01 NEW"}));
  EXPECT_EQ(engine::Preferences::GetString("C_V"), "1.4.0");
  EXPECT_EQ(engine::Preferences::GetInt("Firstopen"), 1);
}

TEST_F(AnalyticsInit, LaterRunsSkipFirstOpenAndReportOldOnceTheVersionChanges) {
  Analytics::Init();
  Restart();
  Take();

  Analytics::Init();  // same version: still new, no second first-open
  EXPECT_EQ(Take(), (CallList{"product: SetBuild 1.4.0", "product: Initialize",
                              "product: Dimension01 NEW"}));

  info.version = "1.5.0";
  Restart();
  Analytics::Init();
  EXPECT_EQ(Take(), (CallList{"product: SetBuild 1.5.0", "product: Initialize",
                              "product: Dimension01 OLD"}));
  EXPECT_EQ(engine::Preferences::GetString("C_V"), "1.4.0") << "keeps the first run's version";

  Restart();
  Analytics::Init();
  EXPECT_EQ(Take().back(), "product: Dimension01 OLD");
}

TEST_F(AnalyticsInit, FirstTapOnAFreshInstallSendsTheFirstOpenDesignEventOnceAcrossRestarts) {
  Analytics::EVENT_FirstTap();
  EXPECT_EQ(Take(), (CallList{"product: Design Tutorial:Firstopen:Start", "backend: f_first_tap"}));
  Analytics::EVENT_FirstTap();
  Restart();
  Analytics::EVENT_FirstTap();
  EXPECT_TRUE(Take().empty());
  // The first tap's flag is its own: the first open still goes out once.
  Analytics::Init();
  EXPECT_EQ(Take().at(2), "product: Design Tutorial:Firstopen:Start");
}

}  // namespace
