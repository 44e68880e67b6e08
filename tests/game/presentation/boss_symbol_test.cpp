// The boss symbol: on a boss's panel in the game scene a drawn cross while the boss is too
// strong and a drawn check once the hero can beat it, in step with the warn and pass colours,
// in every mode; with its switch off the panels carry none.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/game_settings.h"
#include "game/presentation/level_panel.h"
#include "game/templates/coin_template.h"
#include "game/templates/enemy_templates.h"
#include "game/units/enemy_unit.h"
#include "game/presentation/scene_play.h"

namespace {

namespace tc = Tessellon::Common;

tc::EnemyUnit* TheBoss() {
  for (const engine::Ref<tc::EnemyUnit>& pawn : tc::GameManager::Instance()->GameBoard()->EnemyPawns()) {
    if (pawn.Get() != nullptr && pawn.Get()->IsBoss()) return pawn.Get();
  }
  return nullptr;
}

// The symbol image's picture and the plate's colour of `panel`.
struct PanelLook {
  std::optional<bool> symbol;
  std::string picture;
  engine::Color plate;
};

PanelLook LookOf(const tc::LevelPanel& panel) {
  PanelLook look;
  look.symbol = panel.BossSymbol();
  const engine::Transform* symbol = panel.GetTransform()->FindDeep("Symbol");
  if (symbol != nullptr && symbol->GetGameObject()->ActiveInHierarchy()) {
    const auto& texture = symbol->GetComponent<engine::Image>()->Sprite().texture;
    if (texture != nullptr) look.picture = texture->name.substr(0, texture->name.find_first_of("0123456789"));
  }
  look.plate = panel.GetTransform()->FindDeep("Plate")->GetComponent<engine::Image>()->Color();
  return look;
}

class BossSymbolPlay : public test::ScenePlay, public testing::WithParamInterface<int> {};

TEST_P(BossSymbolPlay, CrossWhileTooStrongThenCheckInStepWithTheColours) {
  // The boss (level 2) stands above the hero; the enemy to its right brings the hero to 2.
  game.world->GetPreferences().SetInt(tc::GameManager::STAGE_KEY, GetParam());
  StartRows({"P e1 . #", "b2 . . ."});
  tc::EnemyUnit* boss = TheBoss();
  ASSERT_NE(boss, nullptr);
  ASSERT_NE(boss->GetLevelPanel(), nullptr);
  game.driver->RunFrames(2);

  const PanelLook before = LookOf(*boss->GetLevelPanel());
  EXPECT_EQ(before.symbol, false);
  EXPECT_EQ(before.picture, "CrossBadge");
  EXPECT_EQ(before.plate, boss->WarnColor());

  Swipe(tc::SwipeRule::Direction::Right);
  ASSERT_EQ(State(), tc::GameState::InGame);
  const PanelLook after = LookOf(*boss->GetLevelPanel());
  EXPECT_EQ(after.symbol, true);
  EXPECT_EQ(after.picture, "CheckBadge");
  EXPECT_EQ(after.plate, boss->PassColor());
}

// Stage 1 plays the mining mode (boss stones), stage 6 the money mode (bags).
INSTANTIATE_TEST_SUITE_P(Modes, BossSymbolPlay, testing::Values(1, 6));

TEST(BossSymbol, TheSwitchOffBuildsBossesWithoutIt) {
  test::LogCapture log;
  test::GameTestWorld tw;
  for (const bool enabled : {true, false}) {
    tc::GameSettings settings;
    settings.bossSymbol.enabled = enabled;
    const tc::EnemyTemplates::Set templates =
        tc::EnemyTemplates::Create(settings, tc::CoinTemplate::Create(settings));
    for (const engine::TemplateRef& boss : {templates.boss, templates.bossMoney, templates.bossMining}) {
      engine::GameObject* object = boss->InstantiateIn(*tw.world, nullptr);
      ASSERT_NE(object, nullptr);
      tc::LevelPanel* panel = object->GetComponent<tc::EnemyUnit>()->GetLevelPanel();
      ASSERT_NE(panel, nullptr);
      panel->Init(0.0f, 5);
      panel->ShowBossSymbol(false);
      EXPECT_EQ(panel->BossSymbol(), enabled ? std::optional<bool>(false) : std::nullopt) << boss->Name();
      panel->Release();
      EXPECT_EQ(panel->BossSymbol(), std::nullopt);
    }
  }
}

}  // namespace
