// The in-game screen: HUD labels, result panels and the buttons that reach the game manager.
#include "game/presentation/main_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <fstream>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/board/board.h"
#include "game/level/level_info.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;

/// Writes one-cell levels 1 and 2 (the hero alone) so level set-up finds every asset.
std::filesystem::path WriteTinyLevels(const test::TempDir& dir) {
  // The files go in a LevelInfos folder under the temporary directory, named Level1.json and
  // Level2.json after the loop value.
  const std::filesystem::path levels = dir.Path() / "LevelInfos";
  std::filesystem::create_directories(levels);
  for (int n : {1, 2}) {
    // Doubled braces are fmt escapes for literal ones, so the single {} takes the level number.
    // The stream is a temporary that closes at the end of the statement, so each file is complete
    // before the world reads it.
    std::ofstream(levels / fmt::format("Level{}.json", n)) << fmt::format(
        R"({{"Level": {}, "CellCount": 1, "Height": 1, "Width": 1, "LimitCount": 3,
            "CamPos": [0.5, 5, -2], "CamRotation": [55, 0, 0],
            "CamPos_Orthogonal": [0.5, 6, 0.5], "CamRotation_Orthogonal": [90, 0, 0],
            "CellInfos": [{{"CellIndex": [0, 0], "Type": 1, "KeyPrefab": null, "Level": 0,
                            "IsBoss": false}}],
            "Mesh_Vecties": [], "Mesh_UV": [], "Mesh_Triangles": []}})",
        n);
  }
  // Hands back the assets root rather than the LevelInfos folder, because the world is given the
  // root.
  return dir.Path();
}

// Wires a MainUI by hand instead of loading the game scene. The base members are built first, so
// the world already exists when the constructor body creates the objects.
struct MainUITest : ::testing::Test {
  MainUITest() {
    ui = world->CreateGameObject("MainUI")->AddComponent<MainUI>();
    engine::Transform* root = ui->GetTransform();
    clear = world->CreateGameObject("ClearPanel", root);
    fail = world->CreateGameObject("FailPanel", root);
    // Each button is a child of its result panel, so the tests below show a result before they
    // press one.
    next = world->CreateGameObject("Next", clear->GetTransform())->AddComponent<engine::Button>();
    retry = world->CreateGameObject("Retry", fail->GetTransform())->AddComponent<engine::Button>();
    stage = world->CreateGameObject("Stage", root)->AddComponent<engine::Label>();
    remain = world->CreateGameObject("Remain", root)->AddComponent<engine::Label>();
    ui->SetGO_ClearPanel(clear);
    ui->SetGO_FailPanel(fail);
    ui->SetBTN_NextLevel(next);
    ui->SetBTN_Retry(retry);
    ui->SetTMP_Stage(stage);
    ui->SetTMP_Remain(remain);
    // Binding routes a button's press to the screen. Being bound is not enough to cause an action:
    // the screen still has to recognise the button as Next or Retry, which OtherButtonsDoNothing
    // checks.
    ui->BindButton(next);
    ui->BindButton(retry);
    level.LimitCount = 12;
  }

  test::LogCapture log;
  // Must stay declared above the world: the world's initialiser writes the levels into this
  // directory, and reverse destruction ends the world first.
  test::TempDir assets;
  test::GameTestWorld world{WriteTinyLevels(assets)};
  MainUI* ui = nullptr;
  engine::GameObject* clear = nullptr;
  engine::GameObject* fail = nullptr;
  engine::Button* next = nullptr;
  engine::Button* retry = nullptr;
  engine::Label* stage = nullptr;
  engine::Label* remain = nullptr;
  LevelInfo level;
};

TEST_F(MainUITest, InitShowsTheStageAndSwipesOutsideTheMoneyMode) {
  const struct {
    GameMode mode;
    bool stageShown;
    const char* stageText;
    const char* remainText;
  } cases[] = {
      {GameMode::Mining, true, "等级 7", "remain : 12"},
      {GameMode::None, true, "等级 7", "remain : 12"},
      {GameMode::Money, false, "old", "old"},  // hidden stage, remain left as it was
  };
  // A null manager stands for GameMode::None, so that row runs Init with no manager in the world.
  GameManager* manager = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(GameModeName(c.mode));
    // The previous row's manager goes at once, before the next is made, so two never exist
    // together.
    if (manager != nullptr) world->DestroyImmediate(manager->GetGameObject());
    manager = c.mode != GameMode::None ? test::MakeGameManager(*world, c.mode) : nullptr;
    // The marker text tells a label Init wrote from one it left alone, and both panels are shown
    // so that Init has to hide them.
    stage->SetText("old");
    remain->SetText("old");
    clear->SetActive(true);
    fail->SetActive(true);
    // The stage text takes its 7 from this argument, while the 12 in the remain text is
    // level.LimitCount.
    ui->Init(level, 7);
    EXPECT_FALSE(ui->IsClearShown());
    EXPECT_FALSE(ui->IsFailShown());
    EXPECT_EQ(stage->GetGameObject()->ActiveSelf(), c.stageShown);
    EXPECT_EQ(stage->Text(), c.stageText);
    EXPECT_EQ(remain->Text(), c.remainText);
  }
  // The Money manager from the last row is still alive here, so the remain label can be written
  // directly even in the mode where Init leaves it as it was.
  ui->SetRemainCount(3);
  EXPECT_EQ(remain->Text(), "remain : 3");
}

TEST_F(MainUITest, ResultPanelsAddUpUntilRelease) {
  // No Init runs in this test, so this call puts the panels in their hidden starting state.
  ui->Release();
  EXPECT_FALSE(ui->IsFailShown());
  ui->SetResultUI(false);
  EXPECT_TRUE(ui->IsFailShown());
  EXPECT_FALSE(ui->IsClearShown());
  // Showing the second result does not take the first away; only Release hides them.
  ui->SetResultUI(true);
  EXPECT_TRUE(ui->IsFailShown());
  EXPECT_TRUE(ui->IsClearShown());
  ui->Release();
  EXPECT_FALSE(ui->IsFailShown());
  EXPECT_FALSE(ui->IsClearShown());
}

/// A real game manager whose scene start never runs: its behaviour is disabled before its
/// object is shown, so routines can start on it. Its board (asleep) hands the release to the
/// screen, which is how a finished routine shows.
struct MainUIButtonTest : MainUITest {
  MainUIButtonTest() {
    manager = test::MakeGameManager(*world, GameMode::Money);
    manager->SetEnabled(false);
    manager->GetGameObject()->SetActive(true);
    engine::GameObject* boardGO = world->CreateGameObject("Board");
    // Put to sleep before the component is added, so Board never sits on an active object.
    boardGO->SetActive(false);
    auto* board = boardGO->AddComponent<Board>();
    board->SetMainUI(ui);
    manager->SetGameBoard(board);
    // The starting values differ from what a finished routine leaves: EndGame has to become
    // InGame, and Next has to turn stage 6 and counter 1 into 7 and 2. Setting them here also
    // keeps one test's static values out of the next.
    manager->SetState(GameState::EndGame);
    GameManager::SetStage(6);
    GameManager::SetMoneyModeStage(1);
  }

  GameManager* manager = nullptr;
};

TEST_F(MainUIButtonTest, NextLevelAdvancesTheStageAndTheModeCounter) {
  ui->SetResultUI(true);
  next->Press();
  // The press only starts a routine, so its effects are read after a few frames.
  world.driver->RunFrames(3);
  EXPECT_EQ(GameManager::Stage(), 7);
  EXPECT_EQ(GameManager::MoneyModeStage(), 2);
  EXPECT_FALSE(ui->IsClearShown());  // the board was released
  EXPECT_EQ(manager->State(), GameState::InGame);
}

TEST_F(MainUIButtonTest, RetryRebuildsTheSameLevel) {
  ui->SetResultUI(false);
  retry->Press();
  world.driver->RunFrames(3);
  EXPECT_EQ(GameManager::Stage(), 6);
  EXPECT_EQ(GameManager::MoneyModeStage(), 1);
  EXPECT_FALSE(ui->IsFailShown());  // the board was released
  EXPECT_EQ(manager->State(), GameState::InGame);
}

TEST_F(MainUIButtonTest, OtherButtonsDoNothing) {
  auto* other = world->CreateGameObject("Other")->AddComponent<engine::Button>();
  ui->BindButton(other);
  ui->SetResultUI(true);
  other->Press();
  // A null button is the second case that must be ignored, next to a bound button that is neither
  // Next nor Retry.
  ui->OnButtonEvent(nullptr);
  world.driver->RunFrames(3);
  EXPECT_EQ(GameManager::Stage(), 6);
  EXPECT_TRUE(ui->IsClearShown());
  EXPECT_EQ(manager->State(), GameState::EndGame);
}

}  // namespace
