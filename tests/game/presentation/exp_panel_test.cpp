// The enemy's "+N" label: its text, and how it leaves its owner at death and comes back.
#include "game/presentation/exp_panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui/label.h"
#include "game/units/enemy_unit.h"

namespace {

using Tessellon::Common::EnemyUnit;
using Tessellon::Common::ExpPanel;

class ExpPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject* enemyObject = world->CreateGameObject("Enemy");
    enemyObject->GetTransform()->SetPosition({3.0f, 0.0f, 2.0f});
    enemy = enemyObject->AddComponent<EnemyUnit>();
    engine::GameObject* panelObject = world->CreateGameObject("Exp", enemyObject->GetTransform());
    panelObject->GetTransform()->SetLocalPosition({0.0f, 1.5f, 0.0f});
    panel = panelObject->AddComponent<ExpPanel>();
    canvas = world->CreateGameObject("Canvas", panelObject->GetTransform())->GetTransform();
    label = world->CreateGameObject("Text", canvas)->AddComponent<engine::Label>();
    animator = panelObject->AddComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>("Exp");
    controller->AddState("Idle", 1.0f, true);
    controller->AddState("Show", 1.0f, false);
    // The trigger bears the same name as the state it leads to, so the tests can tell from the
    // pending trigger which animation was asked for.
    controller->AddTransition("Show", "Show");
    controller->AddTransition("Idle", "Idle");
    animator->SetController(controller);
    panel->SetTMP_Level(label);
    panel->SetTF_Canvas(canvas);
    panel->SetAMT_Panel(animator);
    enemy->SetExpPanel(panel);
  }

  test::LogCapture log;
  test::TestWorld world;
  EnemyUnit* enemy = nullptr;
  ExpPanel* panel = nullptr;
  engine::Transform* canvas = nullptr;
  engine::Label* label = nullptr;
  engine::Animator* animator = nullptr;
};

TEST_F(ExpPanelTest, TextShowsOwnerLevelWithZeroAsOne) {
  struct Case {
    int level;
    const char* text;
  };
  for (const Case c : {Case{0, "+1"}, Case{1, "+1"}, Case{7, "+7"}}) {
    // Levels 0 and 1 both give "+1", so the text is emptied first; otherwise the second case would
    // pass on what the first one left.
    label->SetText("");
    enemy->Init(false, c.level);  // the enemy initialises its label
    EXPECT_EQ(label->Text(), c.text) << "level " << c.level;
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf()) << "prepared hidden";
  }
}

TEST_F(ExpPanelTest, ShowDetachesKeepingWorldPoseAndReleaseReturnsUnderOwner) {
  panel->Init(enemy, 40.0f);
  EXPECT_TRUE(engine::QuaternionsEqual(canvas->Rotation(),
                                       engine::AngleAxis(40.0f, engine::VECTOR3_RIGHT)));

  // Detaching must keep the world pose: the local offset (0, 1.5, 0) under an owner at (3, 0, 2)
  // becomes (3, 1.5, 2) without a parent.
  panel->Show();
  EXPECT_EQ(panel->GetTransform()->Parent(), nullptr);
  EXPECT_TRUE(engine::VectorsEqual(panel->GetTransform()->Position(), {3.0f, 1.5f, 2.0f}));
  EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(animator->IsTriggerSet("Show"));

  // The owner moves on (pooled elsewhere); the detached label stays where it popped up.
  enemy->GetTransform()->SetPosition({5.0f, 0.0f, 6.0f});
  world.driver->RunFrame();
  EXPECT_TRUE(engine::VectorsEqual(panel->GetTransform()->Position(), {3.0f, 1.5f, 2.0f}));

  // The owner now stands at (5, 0, 6), so the check is on the local position: the label must take
  // up its old offset again, not keep the place where it popped up.
  panel->Release();
  EXPECT_EQ(panel->GetTransform()->Parent(), enemy->GetTransform());
  EXPECT_TRUE(engine::VectorsEqual(panel->GetTransform()->LocalPosition(), {0.0f, 1.5f, 0.0f}));
  EXPECT_TRUE(animator->IsTriggerSet("Idle"));
  EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
}

TEST_F(ExpPanelTest, ReleaseAfterOwnerIsGoneLogsAndHides) {
  panel->Init(enemy, 0.0f);
  panel->Show();
  // The panel outlives its owner only because Show has already taken it out from under the enemy;
  // as a child it would be destroyed too.
  world->DestroyImmediate(enemy->GetGameObject());
  // Cleared here so that the count below covers the warning from Release alone.
  log.Clear();
  panel->Release();
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[ExpPanel - Release]"), 1);
  EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
}

}  // namespace
