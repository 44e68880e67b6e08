// The token settings asset: the shipped table, a missing asset and a malformed one.
#include "ui/ui_generator_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"

namespace {

using Corvantis::UIv2::UIGeneratorSettings;

/// The authored assets folder of the source tree.
std::filesystem::path SourceAssets() {
  return std::filesystem::path(TESSELLON_SOURCE_DIR) / "assets";
}

// The folder is created first because an output stream does not create missing directories. The
// stream is a temporary that closes at the end of its statement, so the text is written out before
// the caller loads it.
void WriteSettings(const std::filesystem::path& root, const std::string& text) {
  std::filesystem::create_directories(root / "UIv2");
  std::ofstream(root / "UIv2" / "UIGeneratorSettings.json") << text;
}

// The instance outlives a single test, so it is reset on both sides: a table loaded from one
// assets folder must not be seen by a test that uses another.
struct UIGeneratorSettingsTest : ::testing::Test {
  void SetUp() override { UIGeneratorSettings::ResetInstance(); }
  void TearDown() override { UIGeneratorSettings::ResetInstance(); }
};

TEST_F(UIGeneratorSettingsTest, TheShippedAssetNamesEveryWidgetPrefix) {
  test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, SourceAssets());
  const UIGeneratorSettings* settings = UIGeneratorSettings::Instance();
  ASSERT_NE(settings, nullptr);
  std::vector<std::string> keys;
  for (const auto& token : settings->TokenDataList()) keys.push_back(token.Key);
  // Comparing whole vectors fixes the order of the keys as well as their spelling, so a change to
  // the shipped table needs a change here.
  EXPECT_EQ(keys, (std::vector<std::string>{"BTN_", "GO_", "IMG_", "TMP_", "TF_", "AMT_"}));
  EXPECT_FALSE(settings->IgnoreTokenList().empty());
  // The lookup takes a full field name and finds the entry whose key starts it: "BTN_NextLevel"
  // leads to "BTN_". A name with none of the prefixes gives null, as "_plainField" does below.
  const auto* button = settings->FindToken("BTN_NextLevel");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->ClassName, "Button");
  EXPECT_EQ(settings->FindToken("_plainField"), nullptr);
  EXPECT_EQ(UIGeneratorSettings::Instance(), settings);  // loaded once
}

TEST_F(UIGeneratorSettingsTest, AMissingAssetIsReportedAndLoadedOnTheNextUse) {
  test::TempDir assets;
  // The temporary folder is declared before the world, so it is destroyed after it.
  test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
  test::LogCapture log;
  EXPECT_EQ(UIGeneratorSettings::Instance(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "[SkinSettings] ."), 1);

  WriteSettings(assets.Path(),
                R"({"tokenDataList": [{"Key": "BTN_", "ClassName": "Button"}],
                    "ignoreTokenList": ["TEMP_"]})");
  // There is no reset between the two calls, so this succeeds only if the earlier failure was not
  // kept as the result.
  const UIGeneratorSettings* settings = UIGeneratorSettings::Instance();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(settings->TokenDataList().size(), 1u);
  EXPECT_EQ(settings->TokenDataList()[0].Namespace, "");  // absent fields stay empty
  EXPECT_EQ(settings->IgnoreTokenList(), std::vector<std::string>{"TEMP_"});
}

TEST_F(UIGeneratorSettingsTest, AMalformedAssetGivesNone) {
  // In turn: an object where a list belongs, a number as a key, a number as an ignore token, a
  // list at the top level, and text that breaks off.
  const char* const cases[] = {
      R"({"tokenDataList": {"Key": "BTN_"}})",
      R"({"tokenDataList": [{"Key": 3}]})",
      R"({"ignoreTokenList": [1]})",
      R"([1, 2])",
      R"({"tokenDataList": [)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // SetUp runs once for the whole test, not for each pass of the loop, so every case needs its
    // own reset.
    UIGeneratorSettings::ResetInstance();
    test::TempDir assets;
    WriteSettings(assets.Path(), text);
    test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());
    test::LogCapture log;
    EXPECT_EQ(UIGeneratorSettings::Instance(), nullptr);
    // Only the presence of an error is required; its wording and the number of messages are left
    // open, unlike for the missing asset.
    EXPECT_GE(log.Count(engine::LogType::Error), 1);
  }
}

}  // namespace
