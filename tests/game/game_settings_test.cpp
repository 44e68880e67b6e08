// GameSettings: members read from JSON over the defaults, one warning per bad member, the
// shipped asset complete and clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/resources.h"
#include "game/game_settings.h"
#include "game_test_support.h"

namespace {

using Tessellon::Common::GameSettings;
using nlohmann::json;

TEST(GameSettings, WritesEveryMemberAndReadsItBackUnchanged) {
  test::LogCapture log;
  GameSettings changed;
  changed.pools.coinPoolBatches = 3;
  changed.hero.trailTime = 0.9f;
  changed.hud.clearText = "Bravo";
  changed.board.confettiColors = {engine::Color{0.2f, 0.4f, 0.6f, 1.0f}};
  changed.camera.zoomOutCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);

  const json written = changed.ToJson();
  const GameSettings read = GameSettings::FromJson(written);
  EXPECT_EQ(read.ToJson(), written);
  EXPECT_EQ(read.pools.coinPoolBatches, 3);
  EXPECT_EQ(read.hud.clearText, "Bravo");
  EXPECT_EQ(read.camera.zoomOutCurve, changed.camera.zoomOutCurve);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

TEST(GameSettings, MissingMembersKeepTheirDefaults) {
  test::LogCapture log;
  const json partial = json::parse(R"({
    "hero": {"bodyColor": "#ff8000", "modelScale": 1.5},
    "enemies": {"warnColor": [1, 0, 0, 0.5], "effectParticles": 7},
    "camera": {"startPosition": [1, 2, 3],
               "zoomOutCurve": {"preset": "Linear", "from": [0, 0], "to": [1, 1]}},
    "hud": {"referenceResolution": [720, 1280]}
  })");
  const GameSettings settings = GameSettings::FromJson(partial);
  const GameSettings defaults;

  EXPECT_EQ(settings.hero.bodyColor, (engine::Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(settings.hero.modelScale, 1.5f);
  EXPECT_EQ(settings.enemies.warnColor, (engine::Color{1.0f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(settings.enemies.effectParticles, 7);
  EXPECT_EQ(settings.camera.startPosition, engine::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(settings.camera.zoomOutCurve.Evaluate(0.25f), 0.25f);
  EXPECT_EQ(settings.hud.referenceResolution, engine::Vector2(720.0f, 1280.0f));

  EXPECT_EQ(settings.hero.skinColor, defaults.hero.skinColor);
  EXPECT_EQ(settings.enemies.passColor, defaults.enemies.passColor);
  EXPECT_EQ(settings.pools.coinPoolBatches, defaults.pools.coinPoolBatches);
  EXPECT_EQ(settings.ToJson()["board"], defaults.ToJson()["board"]);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

struct BadMember {
  const char* json;
  const char* path;  // as named in the warning
};

class GameSettingsBadMember : public testing::TestWithParam<BadMember> {};

TEST_P(GameSettingsBadMember, WarnsOnceAndKeepsTheDefault) {
  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(json::parse(GetParam().json));

  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, std::string("\"") + GetParam().path + "\""), 1);
  EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson());
}

INSTANTIATE_TEST_SUITE_P(
    Members, GameSettingsBadMember,
    testing::Values(
        BadMember{R"({"hero": {"bodyColor": "red"}})", "hero.bodyColor"},
        BadMember{R"({"hero": {"bodyColor": [1, 2, 0]}})", "hero.bodyColor"},
        BadMember{R"({"hero": {"bodyColor": [1, 0]}})", "hero.bodyColor"},
        BadMember{R"({"hero": {"trailTime": "long"}})", "hero.trailTime"},
        BadMember{R"({"hero": {"modelScale": -1}})", "hero.modelScale"},
        BadMember{R"({"pools": {"enemyPoolCount": 2.5}})", "pools.enemyPoolCount"},
        BadMember{R"({"pools": {"coinPoolBatches": 0}})", "pools.coinPoolBatches"},
        BadMember{R"({"camera": {"startPosition": [1, 2]}})", "camera.startPosition"},
        BadMember{R"({"hud": {"panelSize": [100, 0]}})", "hud.panelSize"},
        BadMember{R"({"camera": {"zoomOutCurve": {"keys": [[0, 1], [1, 0]]}}})", "camera.zoomOutCurve"},
        BadMember{R"({"camera": {"zoomOutCurve": {"keys": "none"}}})", "camera.zoomOutCurve"},
        BadMember{R"({"hud": {"clearText": 3}})", "hud.clearText"},
        BadMember{R"({"board": {"confettiColors": []}})", "board.confettiColors"},
        BadMember{R"({"board": {"confettiColors": ["#ffffff", "nope"]}})", "board.confettiColors"},
        BadMember{R"({"light": 5})", "light"},
        BadMember{R"({"coin": {"heigth": 0.3}})", "coin.heigth"},
        BadMember{R"({"sound": {}})", "sound"}));

TEST(GameSettings, AnythingButAnObjectGivesTheDefaults) {
  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(json::array({1, 2}));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[GameSettings - Load]"), 1);
  EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson());
}

TEST(GameSettings, LoadFallsBackToTheDefaultsWithoutTheAsset) {
  test::TempDir assets;
  engine::ResourceCache resources(assets.Path());
  test::LogCapture log;
  const GameSettings settings = GameSettings::Load(resources);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "\"GameSettings\" was not found"), 1);
  EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson());
}

TEST(GameSettings, LoadReadsTheAssetAndSurvivesACorruptOne) {
  test::TempDir assets;
  engine::ResourceCache resources(assets.Path());
  test::WriteFileText(assets / "GameSettings.json", R"({"coin": {"height": 0.25}})");
  EXPECT_FLOAT_EQ(GameSettings::Load(resources).coin.height, 0.25f);

  test::TempDir broken;
  engine::ResourceCache brokenResources(broken.Path());
  test::WriteFileText(broken / "GameSettings.json", "{ \"coin\": ");
  test::LogCapture log;
  EXPECT_FLOAT_EQ(GameSettings::Load(brokenResources).coin.height, GameSettings{}.coin.height);
  EXPECT_GE(log.Count(engine::LogType::Warning, "[GameSettings - Load]"), 1);
}

TEST(GameSettings, TheShippedAssetIsCompleteAndClean) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the staged game assets are not known to this build";
  engine::ResourceCache resources(assets);
  const auto asset = resources.Load<engine::JsonAsset>(GameSettings::RESOURCE_PATH);
  ASSERT_NE(asset, nullptr);

  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(asset->data);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
  // Every member is written out: the asset documents the whole scene.
  const json complete = settings.ToJson();
  for (auto group = complete.begin(); group != complete.end(); ++group) {
    ASSERT_TRUE(asset->data.contains(group.key())) << group.key();
    const json& written = asset->data.at(group.key());
    for (auto member = group->begin(); member != group->end(); ++member) {
      EXPECT_TRUE(written.contains(member.key())) << group.key() << "." << member.key();
    }
  }
}

}  // namespace
