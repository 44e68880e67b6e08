// The attribution tokens asset: every field read by name, the shipped asset complete, malformed
// assets refused, and the cache read again once the resources let the asset go.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "common/test_world.h"
#include "core/adjust_events.h"

namespace {

using Corvantis::Core::AdjustEvents;

// The checked positions pin the order on both sides of each change of step: level_4_end to
// level_10_end sit at 7 to 13, one level apart, then level_20_end to level_100_end at 14 to 22,
// ten apart.
TEST(AdjustEvents, FieldsAreTheMomentsInOrder) {
  const auto fields = AdjustEvents::Fields();
  ASSERT_EQ(fields.size(), 38u);
  EXPECT_EQ(fields.front().name, "first_open");
  EXPECT_EQ(fields[7].name, "level_4_end");
  EXPECT_EQ(fields[13].name, "level_10_end");
  EXPECT_EQ(fields[14].name, "level_20_end");
  EXPECT_EQ(fields[22].name, "level_100_end");
  EXPECT_EQ(fields[23].name, "ad_impression_1");
  EXPECT_EQ(fields[26].name, "ad_impression_10");
  EXPECT_EQ(fields[35].name, "ad_impression_100");
  EXPECT_EQ(fields.back().name, "first_shop_ad_reward");
  // The set drops duplicates, so equal sizes mean that no two fields share a name.
  std::set<std::string_view> names;
  for (const auto& field : fields) names.insert(field.name);
  EXPECT_EQ(names.size(), fields.size());
}

#ifdef TESSELLON_GAME_ASSETS
TEST(AdjustEvents, ShippedAssetNamesEveryFieldAndNothingElse) {
  test::LogCapture log;
  test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, TESSELLON_GAME_ASSETS);
  const auto asset = world->GetResources().Load<engine::JsonAsset>(AdjustEvents::RESOURCE_PATH);
  ASSERT_NE(asset, nullptr);
  // Comparing whole sets catches both a field the asset lacks and a member that no field reads.
  std::set<std::string> members;
  for (const auto& [key, value] : asset->data.items()) members.insert(key);
  std::set<std::string> fields;
  for (const auto& field : AdjustEvents::Fields()) fields.emplace(field.name);
  EXPECT_EQ(members, fields);
  EXPECT_NE(AdjustEvents::singleton(), nullptr);
}
#endif

// The member "unknown" is ignored although it holds a number, and a field absent from the JSON
// stays an empty string.
TEST(AdjustEvents, ReadsFieldsByNameAndRefusesWrongTypes) {
  std::string error;
  const auto events = AdjustEvents::FromJson(
      nlohmann::json{{"level_30_end", "abc123"}, {"first_open", "x1"}, {"unknown", 5}}, error);
  ASSERT_NE(events, nullptr) << error;
  EXPECT_EQ(events->level_30_end, "abc123");
  EXPECT_EQ(events->first_open, "x1");
  EXPECT_EQ(events->ad_impression_3, "");

  // A known field of the wrong type refuses the whole object, and the error names that field. A
  // top-level array is refused as well.
  EXPECT_EQ(AdjustEvents::FromJson(nlohmann::json{{"first_visit_shop", 3}}, error), nullptr);
  EXPECT_EQ(error, "\"first_visit_shop\" is not a string");
  EXPECT_EQ(AdjustEvents::FromJson(nlohmann::json::array(), error), nullptr);
}

TEST(AdjustEvents, SingletonIsCachedAndReloadedOnceTheResourcesDropIt) {
  test::LogCapture log;
  test::TempDir assets;
  std::filesystem::create_directories(assets / "Corvantis");
  test::WriteFileText(assets / "Corvantis/AdjustEvents.json", R"({"first_open":"one"})");
  test::TestWorld world(engine::HeadlessDriver::DEFAULT_STEP, assets.Path());

  const auto first = AdjustEvents::singleton();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->first_open, "one");
  test::WriteFileText(assets / "Corvantis/AdjustEvents.json", R"({"first_open":"two"})");
  // The file already says "two" here; getting the same pointer shows that it was not read again.
  EXPECT_EQ(AdjustEvents::singleton(), first) << "cached while the resources hold it";

  // After the unload the next call reads the file afresh, even though `first` is still in scope.
  world->GetResources().UnloadAll();
  const auto second = AdjustEvents::singleton();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->first_open, "two");

  test::WriteFileText(assets / "Corvantis/AdjustEvents.json", R"({"first_open":7})");
  world->GetResources().UnloadAll();
  // A failed reload gives null instead of falling back on the earlier "two", and logs one error
  // that names the field.
  EXPECT_EQ(AdjustEvents::singleton(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "first_open"), 1);

  // With the file gone the failure is a different one: the resource is reported as not found,
  // again once.
  std::filesystem::remove(assets / "Corvantis/AdjustEvents.json");
  world->GetResources().UnloadAll();
  EXPECT_EQ(AdjustEvents::singleton(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "리소스를 찾을 수 없습니다: Corvantis/AdjustEvents"), 1);
}

}  // namespace
