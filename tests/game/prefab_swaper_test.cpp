// Template swapping: per-mode mapping of Sabrel templates, pool lookup, and its failures.
#include "game/prefab_swaper.h"

#include <gtest/gtest.h>

#include <vector>

#include <fmt/format.h>

#include "common/log_capture.h"
#include "engine/template.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_pool.h"
#include "game/game_test_support.h"

namespace {

constexpr const char* SWAPED_KEY_NULL = "[PrefabSwaper - GetSwapObjectFromPool] Swaped Key is null";
// The gaps take the template's name and then the mode's name, so the tests format it before
// searching the log.
constexpr const char* NO_MATCH =
    "[PrefabSwaper - SwapPrefab] There is no matched Prefab with {} in {}";
constexpr const char* CANT_MATCH =
    "[PrefabSwaper - Init] Can't match Prefab List among SabrelGame and MoneyGame";

using engine::GameObject;
using engine::TemplateRef;
using namespace Tessellon::Common;

// The templates build nothing, because these tests only compare which template an object came
// from.
TemplateRef MakeEmptyTemplate(const char* name) {
  return engine::Template::Create(name, [](GameObject&) {});
}

// Two Sabrel enemies with their money and mining counterparts, both mode pools filled.
class SwaperFixture : public ::testing::Test {
 protected:
  // Fills both mode pools and gives the swapper its lists, but leaves its Init to each test, since
  // one of them changes a list beforehand. The lists are paired by position: the second Sabrel
  // template maps to the second money and the second mining one.
  SwaperFixture() {
    manager = test::MakeGameManager(*tw, GameMode::Sabrel);
    auto* money = tw->CreateGameObject("MoneyPool")->AddComponent<MoneyGamePool>();
    money->SetPoolCount(1);
    money->SetKeyPrefabs({moneyA, moneyB});
    money->Init();
    auto* mining = tw->CreateGameObject("MiningPool")->AddComponent<MiningGamePool>();
    mining->SetPoolCount(1);
    mining->SetKeyPrefabs({miningA, miningB});
    mining->Init();
    swaper = tw->CreateGameObject("Swaper")->AddComponent<PrefabSwaper>();
    swaper->SetSabrelGamePrefabs({sabrelA, sabrelB});
    swaper->SetMoneyGamePrefabs({moneyA, moneyB});
    swaper->SetMiningGamePrefabs({miningA, miningB});
  }

  test::LogCapture log;
  test::TestWorld tw;
  // Initialised before the constructor body, which already puts them into the pools and lists.
  TemplateRef sabrelA = MakeEmptyTemplate("SabrelA"), sabrelB = MakeEmptyTemplate("SabrelB");
  TemplateRef moneyA = MakeEmptyTemplate("MoneyA"), moneyB = MakeEmptyTemplate("MoneyB");
  TemplateRef miningA = MakeEmptyTemplate("MiningA"), miningB = MakeEmptyTemplate("MiningB");
  GameManager* manager = nullptr;
  PrefabSwaper* swaper = nullptr;
};

// Runs the same Sabrel template through each mode. Sabrel mode returns the template itself but
// takes no object from a pool, while Money and Mining give their counterpart and an active
// instance of it.
TEST_F(SwaperFixture, SwapsByModeAndTakesFromThatModesPool) {
  swaper->Init();
  EXPECT_EQ(PrefabSwaper::Instance(), swaper);
  struct Case {
    GameMode mode;
    TemplateRef expectedForB;  // none: no swap
    bool fromPool;
  };
  const Case cases[] = {
      {GameMode::Sabrel, sabrelB, false}, {GameMode::Money, moneyB, true},
      {GameMode::Mining, miningB, true},  {GameMode::Weapon, nullptr, false},
      {GameMode::None, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GameModeName(c.mode));
    // The mode is read at each swap, so one Init serves all the cases.
    manager->Mode = c.mode;
    EXPECT_EQ(swaper->SwapPrefab(sabrelB), c.expectedForB);
    GameObject* go = swaper->GetSwapObjectFromPool(sabrelB);
    if (c.fromPool) {
      ASSERT_NE(go, nullptr);
      EXPECT_EQ(go->SourceTemplate(), c.expectedForB);
      EXPECT_TRUE(go->ActiveSelf());
    } else {
      EXPECT_EQ(go, nullptr);
    }
  }
  // Swaps in the Weapon and None modes are silently empty; only the pool lookup reports them.
  EXPECT_EQ(log.Count(engine::LogType::Error, "[PrefabSwaper - SwapPrefab]"), 0);
  // One each from Weapon and None. The Sabrel case also gets no object, but without this message.
  EXPECT_EQ(log.Count(engine::LogType::Error, SWAPED_KEY_NULL), 2);
}

// Only the money list is shortened, to one entry against two, yet mining swaps fail as well: a
// mismatch leaves the whole map unbuilt, not just the part for that mode.
TEST_F(SwaperFixture, UnequalListsBuildNoMapAndEverySwapFailsWithItsMessages) {
  swaper->SetMoneyGamePrefabs({moneyA});
  swaper->Init();
  EXPECT_EQ(log.Count(engine::LogType::Warning, CANT_MATCH), 1);
  manager->Mode = GameMode::Money;
  EXPECT_EQ(swaper->SwapPrefab(sabrelA), nullptr);
  EXPECT_TRUE(log.Contains(fmt::format(NO_MATCH, "SabrelA", "Money")));
  manager->Mode = GameMode::Mining;
  EXPECT_EQ(swaper->GetSwapObjectFromPool(sabrelA), nullptr);
  EXPECT_TRUE(log.Contains(fmt::format(NO_MATCH, "SabrelA", "Mining")));
  // Just one, because SwapPrefab alone reports the missing match; the null key is reported only by
  // the pool lookup, which was called once.
  EXPECT_EQ(log.Count(engine::LogType::Error, SWAPED_KEY_NULL), 1);
}

// A failed lookup leaves two errors: the missing match from the swap itself, then the null key
// from the pool lookup built on it.
TEST_F(SwaperFixture, AnUnmappedTemplateIsReportedAndGetsNoInstance) {
  swaper->Init();
  const TemplateRef stranger = MakeEmptyTemplate("Stranger");
  manager->Mode = GameMode::Money;
  EXPECT_EQ(swaper->GetSwapObjectFromPool(stranger), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, fmt::format(NO_MATCH, "Stranger", "Money")), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, SWAPED_KEY_NULL), 1);
  manager->Mode = GameMode::Sabrel;  // the Sabrel mode never looks anything up
  EXPECT_EQ(swaper->SwapPrefab(stranger), stranger);
}

// Init is not called here, so these lookups have to work from the lists alone, without the map.
// Templates that are only targets of a swap are unknown, and a null template or an empty name
// finds nothing.
TEST_F(SwaperFixture, KnowsAndFindsItsSabrelTemplatesOnly) {
  EXPECT_TRUE(swaper->Knows(sabrelA));
  EXPECT_FALSE(swaper->Knows(moneyA));
  EXPECT_FALSE(swaper->Knows(nullptr));
  EXPECT_EQ(swaper->FindSabrelPrefab("SabrelB"), sabrelB);
  EXPECT_EQ(swaper->FindSabrelPrefab("MoneyB"), nullptr);
  EXPECT_EQ(swaper->FindSabrelPrefab(""), nullptr);
}

}  // namespace
