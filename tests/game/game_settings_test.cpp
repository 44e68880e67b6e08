// GameSettings: members read from JSON over the defaults, one warning per bad member, the
// shipped asset complete and clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/resources.h"
#include "game/game_settings.h"
#include "game/game_test_support.h"

namespace {

using Tessellon::Common::GameSettings;
using nlohmann::json;

// Several groups get a value of a different kind (whole number, fraction, text, colour list,
// curve, switch), so each of these conversions is taken to JSON and back.
TEST(GameSettings, WritesEveryMemberAndReadsItBackUnchanged) {
  test::LogCapture log;
  GameSettings changed;
  changed.pools.coinPoolBatches = 3;
  changed.hero.trailTime = 0.9f;
  changed.hud.clearText = "Bravo";
  changed.board.confettiColors = {engine::Color{0.2f, 0.4f, 0.6f, 1.0f}};
  changed.camera.zoomOutCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  changed.hint.enabled = false;

  const json written = changed.ToJson();
  const GameSettings read = GameSettings::FromJson(written);
  // Comparing the two documents covers whatever ToJson writes, but it would still hold if a member
  // were dropped on the way out. The checks of single members below close that gap for the values
  // changed above.
  EXPECT_EQ(read.ToJson(), written);
  EXPECT_EQ(read.pools.coinPoolBatches, 3);
  EXPECT_EQ(read.hud.clearText, "Bravo");
  EXPECT_EQ(read.camera.zoomOutCurve, changed.camera.zoomOutCurve);
  EXPECT_FALSE(read.hint.enabled);
  // The hint switch was turned off and this one was not, so a switch stored under the wrong group
  // would show here.
  EXPECT_TRUE(read.par.enabled);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

// Defaults apply to single members, not to whole groups: a group that is present but incomplete
// keeps the default of each member it leaves out. Leaving members out is normal use and logs no
// warning.
TEST(GameSettings, MissingMembersKeepTheirDefaults) {
  test::LogCapture log;
  const json partial = json::parse(R"({
    "hero": {"bodyColor": "#ff8000", "modelScale": 1.5},
    "enemies": {"warnColor": [1, 0, 0, 0.5], "effectParticles": 7},
    "camera": {"startPosition": [1, 2, 3],
               "zoomOutCurve": {"preset": "Linear", "from": [0, 0], "to": [1, 1]}},
    "hud": {"referenceResolution": [720, 1280]},
    "moneyConfetti": {"shape": "Sphere", "speed": [1, 2]}
  })");
  const GameSettings settings = GameSettings::FromJson(partial);
  const GameSettings defaults;

  // In "#ff8000" the green byte 80 is 128 in decimal, hence 128/255. Six digits carry no alpha,
  // which then reads as 1.
  EXPECT_EQ(settings.hero.bodyColor, (engine::Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(settings.hero.modelScale, 1.5f);
  EXPECT_EQ(settings.enemies.warnColor, (engine::Color{1.0f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(settings.enemies.effectParticles, 7);
  EXPECT_EQ(settings.camera.startPosition, engine::Vector3(1.0f, 2.0f, 3.0f));
  // A straight line from (0, 0) to (1, 1) returns its input, so 0.25 gives 0.25.
  EXPECT_FLOAT_EQ(settings.camera.zoomOutCurve.Evaluate(0.25f), 0.25f);
  EXPECT_EQ(settings.hud.referenceResolution, engine::Vector2(720.0f, 1280.0f));
  EXPECT_EQ(settings.moneyConfetti.shape, engine::ParticleShape::Sphere);
  // One JSON member fills two fields: "speed": [1, 2] sets speedMin to 1 and speedMax to 2.
  EXPECT_FLOAT_EQ(settings.moneyConfetti.speedMin, 1.0f);
  EXPECT_FLOAT_EQ(settings.moneyConfetti.speedMax, 2.0f);
  EXPECT_FLOAT_EQ(settings.moneyConfetti.lifetimeMax, defaults.moneyConfetti.lifetimeMax);
  // This group also has a "speed" member, so the comparison shows that the value given for
  // moneyConfetti stays in its own group.
  EXPECT_EQ(settings.ToJson()["sliceEffect"], defaults.ToJson()["sliceEffect"]);

  EXPECT_EQ(settings.hero.skinColor, defaults.hero.skinColor);
  EXPECT_EQ(settings.enemies.passColor, defaults.enemies.passColor);
  EXPECT_EQ(settings.pools.coinPoolBatches, defaults.pools.coinPoolBatches);
  EXPECT_EQ(settings.ToJson()["board"], defaults.ToJson()["board"]);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

// Both limits are inclusive: 1 and 16384 for a side, -16384 and 16384 for an offset. The
// bad-member cases with 0.5 and 16385 test the other side of the same limits.
TEST(GameSettings, SizesAndOffsetsAtTheEndsOfTheirRangeAreKept) {
  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(json::parse(R"({
    "hud": {"referenceResolution": [1, 16384], "stageTop": -16384, "hintBottom": 16384}
  })"));
  EXPECT_EQ(settings.hud.referenceResolution, engine::Vector2(1.0f, 16384.0f));
  EXPECT_FLOAT_EQ(settings.hud.stageTop, -16384.0f);
  EXPECT_FLOAT_EQ(settings.hud.hintBottom, 16384.0f);
  EXPECT_TRUE(log.Entries().empty());
}

// One case of the parameterised test below. GoogleTest needs the name to be unique within the
// suite and made of letters and digits, or registering the tests fails.
struct BadMember {
  const char* name;  // the case's name in the test list
  // A whole settings document in which nothing but the one member is wrong.
  const char* json;
  const char* path;  // as named in the warning
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as BadMember. Without it, a failing case would be printed as raw bytes.
void PrintTo(const BadMember& bad, std::ostream* out) { *out << bad.json; }

class GameSettingsBadMember : public testing::TestWithParam<BadMember> {};

TEST_P(GameSettingsBadMember, WarnsOnceAndKeepsTheDefault) {
  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(json::parse(GetParam().json));

  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
  // The quotes are part of the search, so the whole path has to match: "light" in quotes is not
  // found inside a longer path such as one that starts with light and a dot.
  EXPECT_EQ(log.Count(engine::LogType::Warning, std::string("\"") + GetParam().path + "\""), 1);
  // Counts lines of all types, so an extra error or info line beside the warning fails too.
  EXPECT_EQ(log.Entries().size(), 1u);
  // The whole object is compared because a refused member must leave nothing behind: the reversed
  // range [5, 2] may change neither the lower nor the upper speed.
  EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson());
}

// Some cases are wrong only in one respect. 1e39 is a valid double but exceeds the largest float,
// about 3.4e38. 18446744073709551615 is 2^64 - 1, which a careless cast to a signed type turns
// into -1. The overshooting curve starts at 0 and ends at 1 but falls from 1.5 to 0.2 between.
// Crossed clip planes give one warning, named after nearClip, yet both planes return to their
// defaults. A wrong or unknown group is reported by its own name, without a member.
INSTANTIATE_TEST_SUITE_P(
    Members, GameSettingsBadMember,
    testing::Values(
        BadMember{"ColourName", R"({"hero": {"bodyColor": "red"}})", "hero.bodyColor"},
        BadMember{"ColourChannelAboveOne", R"({"hero": {"bodyColor": [1, 2, 0]}})", "hero.bodyColor"},
        BadMember{"ColourOfTwoChannels", R"({"hero": {"bodyColor": [1, 0]}})", "hero.bodyColor"},
        BadMember{"NumberAsText", R"({"hero": {"trailTime": "long"}})", "hero.trailTime"},
        BadMember{"NegativeScale", R"({"hero": {"modelScale": -1}})", "hero.modelScale"},
        BadMember{"NumberBeyondAFloat", R"({"hero": {"trailWidth": 1e39}})", "hero.trailWidth"},
        BadMember{"FractionalPoolCount", R"({"pools": {"enemyPoolCount": 2.5}})", "pools.enemyPoolCount"},
        BadMember{"NegativePoolCount", R"({"pools": {"moneyPoolCount": -3}})", "pools.moneyPoolCount"},
        BadMember{"HugePoolCount", R"({"pools": {"miningPoolCount": 100000}})", "pools.miningPoolCount"},
        BadMember{"PoolCountBeyond64Bits", R"({"pools": {"wallPoolCount": 18446744073709551615}})",
                  "pools.wallPoolCount"},
        BadMember{"NoCoinBatches", R"({"pools": {"coinPoolBatches": 0}})", "pools.coinPoolBatches"},
        BadMember{"NegativeParticleCount", R"({"enemies": {"effectParticles": -1}})", "enemies.effectParticles"},
        BadMember{"VectorOfTwo", R"({"camera": {"startPosition": [1, 2]}})", "camera.startPosition"},
        BadMember{"EmptySize", R"({"hud": {"panelSize": [100, 0]}})", "hud.panelSize"},
        // Sizes are pixels, 1 to 16384 a side: beyond that the layout's sums overflow a float.
        BadMember{"HugeReferenceResolution", R"({"hud": {"referenceResolution": [3.4e38, 3.4e38]}})",
                  "hud.referenceResolution"},
        BadMember{"TinyReferenceResolution", R"({"hud": {"referenceResolution": [1e-38, 1e-38]}})",
                  "hud.referenceResolution"},
        BadMember{"ReferenceResolutionBelowAPixel", R"({"hud": {"referenceResolution": [0.5, 1920]}})",
                  "hud.referenceResolution"},
        BadMember{"ReferenceResolutionBeyondTheLargestSide",
                  R"({"hud": {"referenceResolution": [1080, 16385]}})", "hud.referenceResolution"},
        BadMember{"HugeButton", R"({"hud": {"buttonSize": [1e30, 150]}})", "hud.buttonSize"},
        BadMember{"TinyPlate", R"({"panels": {"plateSize": [170, 1e-30]}})", "panels.plateSize"},
        BadMember{"HugeHudOffset", R"({"hud": {"stageTop": 3.4e38}})", "hud.stageTop"},
        BadMember{"SpeedRangeReversed", R"({"sliceEffect": {"speed": [5, 2]}})", "sliceEffect.speed"},
        BadMember{"LifetimeBeyondItsRange", R"({"miningEffect": {"lifetime": [0.2, 100]}})",
                  "miningEffect.lifetime"},
        BadMember{"RangeOfOneNumber", R"({"appearEffect": {"speed": [4]}})", "appearEffect.speed"},
        BadMember{"UnknownParticleShape", R"({"throwEffect": {"shape": "Cube"}})", "throwEffect.shape"},
        BadMember{"NegativeParticleSize", R"({"moneyConfetti": {"endSize": -0.1}})", "moneyConfetti.endSize"},
        BadMember{"FallingCurve", R"({"camera": {"zoomOutCurve": {"keys": [[0, 1], [1, 0]]}}})",
                  "camera.zoomOutCurve"},
        BadMember{"CurveNotStartingAtZero", R"({"camera": {"zoomOutCurve": {"keys": [[0, 0.5], [1, 1]]}}})",
                  "camera.zoomOutCurve"},
        BadMember{"CurveOvershootingBack",
                  R"({"camera": {"zoomOutCurve": {"keys": [[0, 0], [0.5, 1.5], [0.7, 0.2], [1, 1]]}}})",
                  "camera.zoomOutCurve"},
        BadMember{"CurveWithoutKeys", R"({"camera": {"zoomOutCurve": {"keys": "none"}}})", "camera.zoomOutCurve"},
        BadMember{"ClipPlanesCrossed", R"({"camera": {"nearClip": 50, "farClip": 10}})", "camera.nearClip"},
        BadMember{"TextAsNumber", R"({"hud": {"clearText": 3}})", "hud.clearText"},
        BadMember{"SwitchAsNumber", R"({"hint": {"enabled": 1}})", "hint.enabled"},
        BadMember{"SwitchAsText", R"({"bossSymbol": {"enabled": "false"}})", "bossSymbol.enabled"},
        BadMember{"NoConfettiColours", R"({"board": {"confettiColors": []}})", "board.confettiColors"},
        BadMember{"BadConfettiColour", R"({"board": {"confettiColors": ["#ffffff", "nope"]}})",
                  "board.confettiColors"},
        BadMember{"GroupNotAnObject", R"({"light": 5})", "light"},
        BadMember{"MisspeltMember", R"({"coin": {"heigth": 0.3}})", "coin.heigth"},
        BadMember{"UnknownGroup", R"({"sound": {}})", "sound"}),
    [](const testing::TestParamInfo<BadMember>& param) { return std::string(param.param.name); });

// Values that no member accepts, whatever its kind; NaN and infinity can only come from code.
TEST(GameSettings, EveryMemberRefusesAValueOfNoKindWithOneWarning) {
  // The empty object is aimed at members that do take an object, such as a curve, and the array
  // holding null at those that take a list. -1e39 is finite as a double but lies below the lowest
  // float.
  const json refused[] = {nullptr,
                          true,
                          json::object(),
                          json::array({nullptr}),
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -1e39};
  // The members to test come from ToJson, so a new member is covered as soon as it is written
  // there, with no list to maintain here.
  const json defaults = GameSettings{}.ToJson();
  int members = 0;
  for (auto group = defaults.begin(); group != defaults.end(); ++group) {
    for (auto member = group->begin(); member != group->end(); ++member) {
      ++members;
      const std::string path = group.key() + "." + member.key();
      for (const json& value : refused) {
        // A switch takes true; every other value of the list is still refused by it.
        if (value.is_boolean() && member->is_boolean()) continue;
        // Each document holds a single member, so any line logged can only be about that one.
        json asset = json::object();
        asset[group.key()][member.key()] = value;
        // Created anew for each value, so the counts below start from zero.
        test::LogCapture log;
        const GameSettings settings = GameSettings::FromJson(asset);
        // dump() writes NaN and infinity as null, so a failure message ending in "= null" can mean
        // any of these three values.
        EXPECT_EQ(log.Entries().size(), 1u) << path << " = " << value.dump();
        EXPECT_EQ(log.Count(engine::LogType::Warning, "\"" + path + "\""), 1)
            << path << " = " << value.dump();
        EXPECT_EQ(settings.ToJson(), defaults) << path << " = " << value.dump();
      }
    }
  }
  // Guards the loops themselves: if ToJson returned few groups or none, the checks above would
  // pass without testing much.
  EXPECT_GT(members, 100);
}

// With no object at the root there is no member to name, so the warning is looked up by its load
// tag instead of a path.
TEST(GameSettings, AnythingButAnObjectGivesTheDefaults) {
  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(json::array({1, 2}));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[GameSettings - Load]"), 1);
  EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson());
}

// The directory is empty, so the lookup fails. The warning names the resource without its
// extension, though the file on disk is GameSettings.json.
TEST(GameSettings, LoadFallsBackToTheDefaultsWithoutTheAsset) {
  test::TempDir assets;
  engine::ResourceCache resources(assets.Path());
  test::LogCapture log;
  const GameSettings settings = GameSettings::Load(resources);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "\"GameSettings\" was not found"), 1);
  EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson());
}

TEST(GameSettings, LoadReadsTheAssetAndSurvivesABrokenOneWithOneLine) {
  test::TempDir assets;
  engine::ResourceCache resources(assets.Path());
  // A good file comes first, to prove that Load really reads this file name from the cache's
  // directory before the broken ones are tried.
  test::WriteFileText(assets / "GameSettings.json", R"({"coin": {"height": 0.25}})");
  EXPECT_FLOAT_EQ(GameSettings::Load(resources).coin.height, 0.25f);

  struct Broken {
    const char* text;
    const char* says;
  };
  // 1e400 is too large even for a double, so the parser rejects the whole file, unlike 1e39 above,
  // which costs only its own member. [1, 2] is valid JSON with the wrong root, and the last text
  // is a sound document with one bad member.
  for (const Broken broken : {Broken{"{ \"coin\": ", "is not valid JSON"}, Broken{"", "is not valid JSON"},
                              Broken{"{\"hero\": {\"trailWidth\": 1e400}}", "is not valid JSON"},
                              Broken{"[1, 2]", "not a JSON object"},
                              Broken{"{\"pools\": {\"enemyPoolCount\": -1}}", "pools.enemyPoolCount"}}) {
    // A fresh directory and cache for each text, so no asset loaded earlier can stand in for the
    // new one.
    test::TempDir dir;
    engine::ResourceCache brokenResources(dir.Path());
    test::WriteFileText(dir / "GameSettings.json", broken.text);
    test::LogCapture log;
    const GameSettings settings = GameSettings::Load(brokenResources);
    EXPECT_EQ(settings.ToJson(), GameSettings{}.ToJson()) << broken.text;
    // Has to be an ASSERT, since the next lines read the first entry and an empty log has none.
    ASSERT_EQ(log.Entries().size(), 1u) << broken.text;
    EXPECT_EQ(log.Entries()[0].type, engine::LogType::Warning);
    EXPECT_TRUE(log.Contains(broken.says)) << log.Entries()[0].condition;
    EXPECT_TRUE(log.Contains("[GameSettings - Load]")) << log.Entries()[0].condition;
  }
}

TEST(GameSettings, TheShippedAssetIsCompleteAndClean) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the staged game assets are not known to this build";
  engine::ResourceCache resources(assets);
  // Loaded directly instead of through GameSettings::Load, because the raw data is needed below:
  // finished settings can't tell a member that was written from one that fell back to its default.
  const auto asset = resources.Load<engine::JsonAsset>(GameSettings::RESOURCE_PATH);
  ASSERT_NE(asset, nullptr);

  // Starts after the asset is loaded, so it records only what FromJson reports. Misspelt and
  // unknown names warn as well, so a count of zero also rules those out.
  test::LogCapture log;
  const GameSettings settings = GameSettings::FromJson(asset->data);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
  // Every member is written out: the asset documents the whole scene.
  const json complete = settings.ToJson();
  // Only the names are compared, since the asset is free to hold values other than the defaults.
  for (auto group = complete.begin(); group != complete.end(); ++group) {
    // Stops here if a group is absent, because at() below throws for a missing key. Members use
    // EXPECT, so one run lists all those missing from the groups it reaches.
    ASSERT_TRUE(asset->data.contains(group.key())) << group.key();
    const json& written = asset->data.at(group.key());
    for (auto member = group->begin(); member != group->end(); ++member) {
      EXPECT_TRUE(written.contains(member.key())) << group.key() << "." << member.key();
    }
  }
}

}  // namespace
