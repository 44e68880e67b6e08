// BuildSetting: the asset's members, the platform's advertising ids, defaults for a missing or
// odd asset, and secrets kept out of the asset.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app_test_access.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"

namespace {

using Corvantis::BuildTools::BuildSetting;

class BuildSettingTest : public test::BootstrapTest {};

// Every getter has to cope with the asset being absent. Five reads follow and just one error may
// be logged, so the failure is remembered rather than reported on each read.
TEST_F(BuildSettingTest, AMissingAssetGivesOneErrorAndReleaseDefaults) {
  test::TempDir assets;
  test::TestWorld world(1.0 / 60.0, assets.Path());
  test::LogCapture log;
  EXPECT_FALSE(BuildSetting::IS_DEV());
  // This is the one default here that is not false or empty: without an asset, calls are recorded.
  EXPECT_TRUE(BuildSetting::RECORD_CALLS());
  EXPECT_EQ(BuildSetting::SLACK(), "");
  EXPECT_EQ(BuildSetting::CODE(), "");
  EXPECT_EQ(BuildSetting::BANNER_AD_ID(), "");
  EXPECT_EQ(log.Count(engine::LogType::Error, "Corvantis/BuildSetting"), 1);
  EXPECT_EQ(log.Entries().size(), 1u);

  // Found later (another world with the asset): read, and a later loss is reported again.
  test::WriteBuildSetting(assets.Path(), {{"_dev", true}, {"_slack", "#errors"}});
  // The asset is written before the second world is made. The values read then come from it, so
  // the earlier defaults are not kept for the rest of the process.
  test::TestWorld second(1.0 / 60.0, assets.Path());
  EXPECT_TRUE(BuildSetting::IS_DEV());
  EXPECT_EQ(BuildSetting::SLACK(), "#errors");
}

// Every member gets a value of its own, so a getter that reads the wrong key returns a visibly
// wrong string. _record_calls is set to false because true is already its default and would prove
// nothing.
TEST_F(BuildSettingTest, ReadsEveryMemberAndThePlatformsAdIds) {
  test::TempDir assets;
  test::WriteBuildSetting(
      assets.Path(),
      {{"_dev", true}, {"_url", "https://backend.example"}, {"_code", "tsl"}, {"_adjust", "adj"},
       {"_slack", "C0123"}, {"_interstitial_aos", "ia"}, {"_banner_aos", "ba"},
       {"_rewardedVideo_aos", "ra"}, {"_appopen_ads_aos", "oa"}, {"_appopen_ads_ios", "oi"},
       {"_interstitial_ios", "ii"}, {"_banner_ios", "bi"}, {"_rewardedVideo_ios", "ri"},
       {"_record_calls", false}});
  test::TestWorld world(1.0 / 60.0, assets.Path());
  test::LogCapture log;
  EXPECT_TRUE(BuildSetting::IS_DEV());
  EXPECT_EQ(BuildSetting::FIREBASE_URL(), "https://backend.example");
  EXPECT_EQ(BuildSetting::CODE(), "tsl");
  EXPECT_EQ(BuildSetting::ADJUST_KEY(), "adj");
  EXPECT_EQ(BuildSetting::SLACK(), "C0123");
  EXPECT_FALSE(BuildSetting::RECORD_CALLS());
  // Both sets of ids are in the asset and the running platform selects one: Android takes the _aos
  // members, any other platform the _ios ones.
  const bool android = engine::CurrentPlatform() == engine::RuntimePlatform::Android;
  EXPECT_EQ(BuildSetting::INTERSTITIAL_AD_ID(), android ? "ia" : "ii");
  EXPECT_EQ(BuildSetting::BANNER_AD_ID(), android ? "ba" : "bi");
  EXPECT_EQ(BuildSetting::REWARDED_AD_ID(), android ? "ra" : "ri");
  EXPECT_EQ(BuildSetting::APPOPEN_AD_ID(), android ? "oa" : "oi");
  EXPECT_TRUE(log.Entries().empty());

  // The override wins over the asset, which says true. Passing nullopt removes it and the asset's
  // value shows again, so the override never replaces the stored setting.
  BuildSetting::SetDevOverride(false);
  EXPECT_FALSE(BuildSetting::IS_DEV());
  BuildSetting::SetDevOverride(std::nullopt);
  EXPECT_TRUE(BuildSetting::IS_DEV());
}

// One bad member does not spoil the asset: _dev as text and _code as a number each fall back to
// their default with a warning, while _slack beside them is read normally.
TEST_F(BuildSettingTest, AMemberOfTheWrongTypeKeepsItsDefaultAndAShippedSecretIsNotUsed) {
  test::TempDir assets;
  test::WriteBuildSetting(assets.Path(), {{"_dev", "yes"}, {"_code", 7}, {"_slack", "#ok"},
                                          {"_adjust_secret", "shipped-secret-value"}});
  test::TestWorld world(1.0 / 60.0, assets.Path());
  test::LogCapture log;
  EXPECT_FALSE(BuildSetting::IS_DEV());
  EXPECT_EQ(BuildSetting::CODE(), "");
  EXPECT_EQ(BuildSetting::SLACK(), "#ok");
  // A secret found in the asset is ignored and reported by its member name. Its value must not
  // appear in the log, which the last check on the capture confirms.
  EXPECT_EQ(BuildSetting::ADJUST_SECRET(), "");
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_dev"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_code"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_adjust_secret"), 1);
  EXPECT_FALSE(log.Contains("shipped-secret-value"));

  // The secret is taken from a file in the world's data directory instead. It is written after the
  // first read returned an empty string, so that empty result must not be remembered.
  test::WriteFileText(world.dataDir / "local-settings.json", R"({"adjust_secret": "from-file"})");
  EXPECT_EQ(BuildSetting::ADJUST_SECRET(), "from-file");
}

}  // namespace
