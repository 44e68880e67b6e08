// The idle purchase block, its plate and the table of purchased objects.
#include "game/modes/money/acade_idle_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/template.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/modes/money/acade_idle_info.h"
#include "game/modes/money/money_game_manager.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;

// The builders are empty because the tests only compare which template was picked. The order
// matters: expected indices 0, 1 and 2 refer to it.
std::vector<engine::TemplateRef> PurchasedTemplates() {
  std::vector<engine::TemplateRef> templates;
  for (const char* name : {"Car", "House", "Ship"}) {
    templates.push_back(engine::Template::Create(name, [](engine::GameObject&) {}));
  }
  return templates;
}

struct AcadeIdleBlockTest : ::testing::Test {
  // The members' initialisers have run before this body, so the templates are ready for the
  // manager. The manager is set up first because a block's Init takes its purchase from the
  // registered manager; the block then gets its plate, the parent for purchases and the effect.
  AcadeIdleBlockTest() {
    manager = world->CreateGameObject("MoneyGameManager")->AddComponent<::MoneyGameManager>();
    manager->SetPurchasedPrefabs(templates);
    manager->Init();

    engine::GameObject* blockGO = world->CreateGameObject("AcadeIdleBlock");
    block = blockGO->AddComponent<AcadeIdleBlock>();
    auto* info = world->CreateGameObject("Plate", blockGO->GetTransform())
                     ->AddComponent<AcadeIdleInfo>();
    text = world->CreateGameObject("Text", info->GetTransform())->AddComponent<engine::Label>();
    bar = world->CreateGameObject("Bar", info->GetTransform())->AddComponent<engine::Image>();
    info->SetTMP_Progress(text);
    info->SetIMG_Frame(bar);
    block->SetInfo(info);
    purchased = world->CreateGameObject("Purchased", blockGO->GetTransform());
    effect = world->CreateGameObject("Effect", blockGO->GetTransform());
    block->SetPurchasedGO(purchased);
    block->SetAppearEffect(effect);
  }

  test::LogCapture log;
  test::GameTestWorld world{{}};
  std::vector<engine::TemplateRef> templates = PurchasedTemplates();
  ::MoneyGameManager* manager = nullptr;
  AcadeIdleBlock* block = nullptr;
  engine::Label* text = nullptr;
  engine::Image* bar = nullptr;
  engine::GameObject* purchased = nullptr;
  engine::GameObject* effect = nullptr;
};

// The list wraps around: the index is (level - 1) modulo the number of templates. Level 4 of three
// gives 3 mod 3 = 0, level 6 gives 5 mod 3 = 2.
TEST_F(AcadeIdleBlockTest, PurchasedObjectsRepeatThroughTheLevels) {
  const struct {
    int level;
    std::size_t index;
  } cases[] = {{1, 0}, {4, 0}, {7, 0}, {2, 1}, {5, 1}, {3, 2}, {6, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(manager->GetPurchasedPrefab(c.level), templates[c.index]) << "level " << c.level;
  }

  // An empty list has no length to wrap by, so the answer must be null with one error.
  manager->SetPurchasedPrefabs({});
  EXPECT_EQ(manager->GetPurchasedPrefab(1), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "[MoneyGameManager - GetPurchasedPrefab]"), 1);

  // A hole in the scene's list is named, not passed on silently.
  log.Clear();
  manager->SetPurchasedPrefabs({templates[0], nullptr});
  // Level 2 of two falls on index 1, the null slot, and the message has to name that index.
  block->Init(2, 10);
  EXPECT_EQ(block->CurPurchase(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "_purchasedPrefabs[1] is null"), 1);
}

// A second manager's Init does not replace the first. When the first is destroyed the registration
// becomes empty rather than passing on, so the second has to call Init again to take it.
TEST_F(AcadeIdleBlockTest, TheFirstManagerStaysRegisteredUntilItIsGone) {
  auto* second = world->CreateGameObject("Second")->AddComponent<::MoneyGameManager>();
  second->Init();
  EXPECT_EQ(::MoneyGameManager::Instance(), manager);
  world->DestroyImmediate(manager->GetGameObject());
  EXPECT_EQ(::MoneyGameManager::Instance(), nullptr);
  second->Init();
  EXPECT_EQ(::MoneyGameManager::Instance(), second);
}

TEST_F(AcadeIdleBlockTest, InitPreparesAHiddenPurchaseThatAppearsAndIsPutAwayOnRelease) {
  // Switched on beforehand, so that finding it off later proves that Init hides it.
  effect->SetActive(true);
  block->Init(5, 12);
  EXPECT_EQ(block->MaxCoin(), 12);
  EXPECT_EQ(text->Text(), "0/12");
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
  EXPECT_FALSE(purchased->ActiveSelf());
  EXPECT_FALSE(effect->ActiveSelf());
  engine::GameObject* clone = block->CurPurchase();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->SourceTemplate(), templates[1]);  // level 5 of three
  EXPECT_EQ(clone->GetTransform()->Parent(), purchased->GetTransform());
  // The clone is hidden through its switched-off parent, which is why AppearPurchase can reveal it
  // by switching the parent on.
  EXPECT_FALSE(clone->ActiveInHierarchy());

  block->AppearPurchase();
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_TRUE(clone->ActiveInHierarchy());

  // A second Init puts the clone away and shows the next level's; Release puts that away too.
  const engine::Ref<engine::GameObject> first(clone);
  block->Init(6, 12);
  const engine::Ref<engine::GameObject> second(block->CurPurchase());
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->SourceTemplate(), templates[2]);
  EXPECT_FALSE(first->ActiveSelf());
  block->Release();
  EXPECT_EQ(block->CurPurchase(), nullptr);
  // Gives a deferred destruction time to take effect: both refs must still hold, because clones
  // are put away and kept for reuse, not destroyed.
  world.driver->RunFrame();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->ActiveSelf());

  // Buying the same thing again shows the clone made before instead of making another.
  block->Init(2, 12);
  // Levels 2 and 5 both map to index 1, so the clone made for level 5 comes back. Two children
  // remain in total, one for each template used so far.
  EXPECT_EQ(block->CurPurchase(), first.Get());
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(purchased->GetTransform()->ChildCount(), 2u);

  // A clone destroyed behind the block's back is made again.
  block->Release();
  world->DestroyImmediate(first.Get());
  block->Init(5, 12);
  ASSERT_NE(block->CurPurchase(), nullptr);
  EXPECT_EQ(block->CurPurchase()->SourceTemplate(), templates[1]);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

// The price share is cut to whole coins first and the bar follows the cut number: 0.25 of 10 is
// 2.5, shown as 2/10 with a fill of 0.2, not 0.25.
TEST_F(AcadeIdleBlockTest, ProgressShowsTheTruncatedShareOfThePrice) {
  block->Init(1, 10);
  const struct {
    float progress;
    const char* text;
    float fill;
  } cases[] = {{0.25f, "2/10", 0.2f}, {0.5f, "5/10", 0.5f}, {0.75f, "7/10", 0.7f},
               {1.0f, "10/10", 1.0f}, {1.0f / 3.0f, "3/10", 0.3f}};
  for (const auto& c : cases) {
    block->ChangeProgress(c.progress);
    EXPECT_EQ(text->Text(), c.text);
    EXPECT_FLOAT_EQ(bar->FillAmount(), c.fill);
  }
}

TEST_F(AcadeIdleBlockTest, MissingPartsAreReportedWithoutACrash) {
  world->DestroyImmediate(manager->GetGameObject());
  block->Init(1, 10);
  EXPECT_EQ(block->CurPurchase(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "[AcadeIdleBlock - Init]"), 1);

  // A block with no parts set must get through all four calls, reporting each missing part once in
  // total and not once per call.
  auto* bare = world->CreateGameObject("Bare")->AddComponent<AcadeIdleBlock>();
  bare->Init(1, 10);
  bare->ChangeProgress(0.5f);
  bare->AppearPurchase();
  bare->Release();
  EXPECT_EQ(log.Count(engine::LogType::Error, "_info is null"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "_purchasedGO is null"), 1);
}

}  // namespace
