// The game scene: built from the staged assets it starts the stored stage's level, wires the
// board, walls and pools as the game expects, and plays a level to its end from real swipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/log_capture.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/main_ui.h"
#include "game/player_unit.h"
#include "game/walls.h"
#include "game_test_support.h"

namespace {

using Tessellon::Common::Board;
using Tessellon::Common::GameManager;
using Tessellon::Common::GameMode;
using Tessellon::Common::GameState;

class GameSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    if (test::GameAssetsDir().empty()) GTEST_SKIP() << "the staged game assets are not known";
  }

  // Loads the game scene at `stage` (playing `levelFile` when given) and runs frames until the
  // game waits for the first swipe.
  void StartAt(int stage, const std::filesystem::path& levelFile = {}) {
    engine::World& world = *game.world;
    world.GetPreferences().SetInt("last_stage", stage);
    Tessellon::Common::RegisterGameScene(world);
    ASSERT_TRUE(world.GetScenes().LoadScene(Tessellon::Common::GAME_SCENE_BUILD_INDEX));
    if (!levelFile.empty()) {
      world.FindObjectOfType<GameManager>(true)->SetLevelFileOverride(levelFile);
    }
    ASSERT_TRUE(game.driver->RunUntil(
        [] { return GameManager::Instance() != nullptr &&
                    GameManager::Instance()->State() == GameState::InGame; },
        600));
  }

  // Swipes with a real pointer drag and waits until the board takes input again or ends.
  void Swipe(engine::Vector2 direction) {
    const engine::Vector2 from(540.0f, 900.0f);
    game.driver->Input().Drag(from, from + direction * 300.0f, 4);
    game.driver->RunFrames(6);
    game.driver->RunUntil(
        [] { return GameManager::Instance()->State() != GameState::Wait; }, 60 * 30);
  }

  test::LogCapture log;
  test::GameTestWorld game;

  void ExpectNoComplaint() {
    for (const auto& entry : log.Entries()) {
      EXPECT_LT(entry.type, engine::LogType::Warning) << entry.condition;
    }
  }
};

int ActiveChildren(const engine::Transform* parent) {
  int active = 0;
  for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
    if (parent->GetChild(i)->GetGameObject()->ActiveSelf()) ++active;
  }
  return active;
}

TEST_F(GameSceneTest, StartsTheStoredStageWithTheModesSurroundings) {
  StartAt(1);
  GameManager* manager = GameManager::Instance();
  EXPECT_EQ(manager->Mode, GameMode::Mining);
  Board* board = manager->GameBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_NE(board->Player(), nullptr);
  EXPECT_GT(board->RemainEnemyCount(), 0);
  EXPECT_NE(game.world->GetResources().Load<engine::Template>("Enemy"), nullptr);
  EXPECT_NE(game.world->GetResources().Load<engine::Template>("Boss"), nullptr);

  // The mining walls are up with the board carved out of the grid; the normal ones are off.
  const engine::Transform* walls = game.world->Find("Board")->GetTransform()->Find("Walls");
  ASSERT_NE(walls, nullptr);
  const engine::Transform* mining = walls->Find("Inside_Mining");
  ASSERT_EQ(mining->ChildCount(), 400u);
  const int open = 400 - ActiveChildren(mining);
  EXPECT_GT(open, 0);
  EXPECT_LE(open, board->BoardWidth() * board->BoardHeight());
  EXPECT_EQ(ActiveChildren(walls->Find("Inside_Normal")), 0);
  EXPECT_EQ(ActiveChildren(walls->Find("Outside_Normal")), 0);
  EXPECT_EQ(ActiveChildren(walls->Find("Outside_Mining")),
            static_cast<int>(walls->Find("Outside_Mining")->ChildCount()));
  ExpectNoComplaint();
}

// Swipes for "U R D L" letters.
engine::Vector2 Direction(char letter) {
  switch (letter) {
    case 'U': return {0.0f, 1.0f};
    case 'D': return {0.0f, -1.0f};
    case 'L': return {-1.0f, 0.0f};
    default: return {1.0f, 0.0f};
  }
}

class GameScenePlay : public GameSceneTest, public testing::WithParamInterface<int> {};

TEST_P(GameScenePlay, ClearsALevelFromSwipesAndMovesOnWithTheNextButton) {
  const int stage = GetParam();
  StartAt(stage);
  for (char letter : std::string("UR")) Swipe(Direction(letter));
  game.driver->RunSeconds(3.0);

  GameManager* manager = GameManager::Instance();
  ASSERT_EQ(manager->State(), GameState::EndGame);
  Tessellon::Common::MainUI* hud = game.world->FindObjectOfType<Tessellon::Common::MainUI>();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->IsClearShown());
  EXPECT_EQ(manager->GameBoard()->RemainEnemyCount(), 0);

  // The clear panel's button, tapped where it shows on the screen.
  engine::GameObject* button = game.world->Find("ClearPanel")->GetTransform()->Find("Button")->GetGameObject();
  const engine::Rect rect = button->GetComponent<engine::RectTransform>()->ScreenRect();
  game.driver->Input().Tap(rect.Center());
  ASSERT_TRUE(game.driver->RunUntil([&] { return manager->State() == GameState::InGame; }, 120));
  EXPECT_EQ(GameManager::Stage(), stage + 1);
  EXPECT_FALSE(hud->IsClearShown());
  ExpectNoComplaint();
}

INSTANTIATE_TEST_SUITE_P(MiningAndMoney, GameScenePlay, testing::Values(1, 6));

}  // namespace
