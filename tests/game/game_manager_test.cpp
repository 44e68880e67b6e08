// The game manager: the stage rule, the scene start in a small scene of bare components, the
// choice of level asset and the stage keys across next level and retry, the missing-asset
// fallback, and failures that must not crash.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/application.h"
#include "engine/preferences.h"
#include "game/units/attack_type.h"
#include "game/board/board.h"
#include "game/units/enemy_pool.h"
#include "game/presentation/fade_ui.h"
#include "game/input_controller.h"
#include "game/level/level_file.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_manager.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"
#include "game/board/wall_pool.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;
using engine::Preferences;

// Drives the game manager from stage number to playable level: the overall stage picks a mode,
// that mode's own counter picks the level asset, the board is built, and input opens one frame
// later. The first tests call the manager directly in a bare world. The SceneFixture tests write
// level files to a temporary folder, wire a scene with Build, and let StartScene and RunNext run
// the frames. Files and stage preferences must be in place before those frames, because the
// manager reads them there.
TEST(GameManagerModeRule, BlocksOfFiveStagesAlternateMiningAndMoney) {
  // The rows fit (stage - 1) / 5, truncated toward zero, with an even result giving Mining and an
  // odd one Money. Stage 16 gives 3, Money; -3 gives -4 / 5 = 0, Mining; -4 gives -1, Money. The
  // largest int gives 429496729, Money. For the smallest int, stage - 1 does not fit an int, so
  // that row also covers the edge of the range.
  const struct {
    int stage;
    GameMode mode;
  } cases[] = {{1, GameMode::Mining},  {5, GameMode::Mining}, {6, GameMode::Money},
               {10, GameMode::Money},  {11, GameMode::Mining}, {15, GameMode::Mining},
               {16, GameMode::Money},  {0, GameMode::Mining}, {-3, GameMode::Mining},
               {-4, GameMode::Money},
               // Whatever a damaged preference file holds still yields a mode.
               {std::numeric_limits<int>::min(), GameMode::Money},
               {std::numeric_limits<int>::max(), GameMode::Money}};
  for (const auto& c : cases) {
    EXPECT_EQ(GameManager::ModeForStage(c.stage), c.mode) << "stage " << c.stage;
  }
}

TEST(GameManagerModeRule, MiningMakesTheHeroSliceAndMoneyLeavesItsAttack) {
  test::GameTestWorld world{std::filesystem::path{}};
  GameManager* manager = test::MakeGameManager(*world, GameMode::None);
  auto* board = world->CreateGameObject("Board")->AddComponent<Board>();
  auto* hero = world->CreateGameObject("Hero")->AddComponent<PlayerUnit>();
  board->SetPlayer(hero);
  manager->SetGameBoard(board);
  // Throw differs from the Slice that Mining sets, so both a kept and a changed attack can be
  // seen.
  hero->SetAttackType(AttackType::Throw);

  // Stage 7 lies in the second block of five, so it is Money; stage 12 below lies in the third, so
  // it is Mining.
  manager->Init_TempSetting(7);
  EXPECT_EQ(manager->Mode, GameMode::Money);
  EXPECT_EQ(hero->AttackType(), AttackType::Throw);
  manager->Init_TempSetting(12);
  EXPECT_EQ(manager->Mode, GameMode::Mining);
  EXPECT_EQ(hero->AttackType(), AttackType::Slice);

  manager->SetGameBoard(nullptr);
  manager->Init_TempSetting(1);  // no board: only the mode
  EXPECT_EQ(manager->Mode, GameMode::Mining);
}

TEST(GameManagerRegistration, FirstManagerStaysAndTheBusIsClearedForTheBoard) {
  test::GameTestWorld world{std::filesystem::path{}};
  GameManager* first = test::MakeGameManager(*world, GameMode::Money);
  auto* money = world->CreateGameObject("Money")->AddComponent<MoneyGameManager>();
  first->SetMoneyGameManager(money);
  first->Init_Vars();
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_EQ(GameManager::CurrentMode(), GameMode::Money);
  EXPECT_EQ(MoneyGameManager::Instance(), money);

  int calls = 0;
  first->InputEventBus()->Regist(
      InputEvent::Swipe_Up,
      EventBus<InputEvent>::Handler::FromCallable([&calls](const std::any&) { ++calls; }));
  // The flag is static and says that the board's handlers are registered. It is set by hand here,
  // as no board exists in this world.
  Board::isInitEvent = true;
  first->Init_Vars();
  // The handler was registered before the second Init_Vars, so a call now would mean that the bus
  // had kept it.
  first->InputEventBus()->DoEvent(InputEvent::Swipe_Up, std::any());
  EXPECT_EQ(calls, 0) << "registrations are cleared";
  EXPECT_FALSE(Board::isInitEvent) << "so the board registers its handlers again";

  Board::isInitEvent = true;
  // The second manager gets a bus of its own but does not become the instance. The first manager's
  // bus was not cleared, so the flag must stay set or the board would register twice.
  GameManager* second = test::MakeGameManager(*world, GameMode::Mining, "Second");
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_NE(second->InputEventBus(), nullptr);
  EXPECT_TRUE(Board::isInitEvent) << "a manager that is not registered leaves the board's flag";

  // With the instance destroyed the mode reads None, even though the second manager exists; that
  // one takes over only when its Init_Vars runs.
  world->DestroyImmediate(first->GetGameObject());
  EXPECT_EQ(GameManager::CurrentMode(), GameMode::None);
  second->Init_Vars();
  EXPECT_EQ(GameManager::Instance(), second) << "a destroyed instance is replaced";
}

// A game scene of bare components: pools without templates, a swapper knowing "Enemy" and
// "Boss", a board without scene parts, and level files written into a temporary assets folder.
struct SceneFixture : testing::Test {
  test::LogCapture log;  // the bare board reports its missing parts; keep them off the output
  test::TempDir assets;
  // Declared after the log and the folder, so it is destroyed first and the level files outlive
  // the scene that reads them.
  std::unique_ptr<test::GameTestWorld> world;
  GameManager* manager = nullptr;
  Board* board = nullptr;

  // A 2-column level whose `Level` field tells which asset was read.
  static LevelInfo Level(int number, int width = 2) {
    LevelInfo info;
    info.Level = number;
    info.Width = width;
    info.Height = 3;
    info.CellCount = width * 3;
    info.LimitCount = 3;
    for (int i = 0; i < info.CellCount; ++i) {
      CellInfo cell;
      // The hero stands in cell 0, since a level needs exactly one Player tile. The wall is cell
      // 3: row 1, column 1 at width 2, or row 1, column 0 at width 3.
      cell.Init({static_cast<float>(i / width), static_cast<float>(i % width)},
                i == 0 ? TileKeyType::Player : (i == 3 ? TileKeyType::Wall : TileKeyType::None),
                nullptr);
      info.CellInfos.push_back(cell);
    }
    return info;
  }
  void WriteLevels(int count) {
    // Gives each file its own number as Level, so LoadedLevel tells which file was read.
    for (int n = 1; n <= count; ++n) WriteLevel(n, Level(n));
  }
  void WriteLevel(int n, const LevelInfo& info) {
    ASSERT_TRUE(LevelFile::Write(assets / fmt::format("LevelInfos/Level{}.json", n), info));
  }

  /// Builds the scene; `skip` names a reference left unset. Frames are not run yet.
  void Build(std::string_view skip = {}) {
    world = std::make_unique<test::GameTestWorld>(assets.Path());
    engine::GameObject* root = world->world->CreateGameObject("GameManager");
    // Kept inactive while it is wired, so that the start routine does not run before the
    // references are set.
    root->SetActive(false);
    manager = root->AddComponent<GameManager>();
    auto child = [&](const char* name) { return world->world->CreateGameObject(name); };
    auto* swaper = child("Swaper")->AddComponent<PrefabSwaper>();
    // The templates are empty because only their names matter: a level file's KeyPrefab is looked
    // up by name.
    const auto tpl = [](const char* name) {
      return engine::Template::Create(name, [](engine::GameObject&) {});
    };
    swaper->SetSabrelGamePrefabs({tpl("Enemy"), tpl("Boss")});
    swaper->SetMoneyGamePrefabs({tpl("Enemy_Money"), tpl("Boss_Money")});
    swaper->SetMiningGamePrefabs({tpl("Enemy_Mining"), tpl("Boss_Mining")});
    board = child("Board")->AddComponent<Board>();
    GameManagerDef def{.enemyPool = child("EnemyPool")->AddComponent<EnemyPool>(),
                       .wallPool = child("WallPool")->AddComponent<WallPool>(),
                       .moneyGamePool = child("MoneyPool")->AddComponent<MoneyGamePool>(),
                       .miningGamePool = child("MiningPool")->AddComponent<MiningGamePool>(),
                       .swaper = swaper,
                       .gameBoard = board,
                       .inputController = child("Input")->AddComponent<InputController>(),
                       .moneyGameManager = child("Money")->AddComponent<MoneyGameManager>(),
                       .fadeUI = child("Fade")->AddComponent<FadeUI>()};
    // Only these two names have an effect; any other value, the empty default included, leaves the
    // scene complete.
    if (skip == "_enemyPool") def.enemyPool = nullptr;
    if (skip == "_gameBoard") def.gameBoard = nullptr;
    manager->Wire(def);
  }
  /// Activates the manager: its start routine runs in the next frame, InGame one frame later.
  void StartScene() {
    manager->GetGameObject()->SetActive(true);
    world->driver->RunFrames(2);
  }
  // The caller sets EndGame first. Retry and NextLevel only ask for the rebuild, which happens in
  // the frames run here; after a failed load the state therefore stays EndGame.
  void RunNext(bool retry) {
    if (retry) {
      manager->Retry();
    } else {
      manager->NextLevel();
    }
    EXPECT_EQ(manager->State(), GameState::EndGame) << "unchanged until the level is rebuilt";
    world->driver->RunFrames(2);
  }
  [[nodiscard]] int LoadedLevel() const {
    const LevelInfo* info = manager->CurrentLevelInfo();
    // -1 stands for no level, which no written level uses as its number.
    return info != nullptr ? info->Level : -1;
  }
  // Counts the warnings logged when a series asset could not be used, one for each fallback. The
  // count adds up over a test unless the log is cleared.
  [[nodiscard]] int NullLines() const {
    return log.Count(engine::LogType::Warning, "[GameManager - Start] LevelInfo is null");
  }
};

TEST_F(SceneFixture, FreshInstallPlaysMiningLevelOneAndOpensInputAFrameLater) {
  WriteLevels(3);
  Build();
  manager->GetGameObject()->SetActive(true);
  world->driver->RunFrame();
  EXPECT_EQ(manager->Mode, GameMode::Mining);
  EXPECT_EQ(LoadedLevel(), 1);
  EXPECT_EQ(board->BoardWidth(), 2) << "the board got the level";
  // The level is already on the board, but the state stays None for this frame, so play has not
  // opened yet.
  EXPECT_EQ(manager->State(), GameState::None);
  EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
  world->driver->RunFrame();
  EXPECT_EQ(manager->State(), GameState::InGame);
  // Exactly one handler: none would mean that the board skipped registration, two that an old one
  // survived.
  EXPECT_EQ(manager->InputEventBus()->HandlerCount(InputEvent::Swipe_Right), 1u)
      << "the board registered its handlers on the cleared bus";
  EXPECT_EQ(NullLines(), 0);

  manager->SetState(GameState::EndGame);
  RunNext(false);
  // No preferences were set, so the stage and both counters start at 1; clearing a Mining level
  // advances the stage and the Mining counter only.
  EXPECT_EQ(GameManager::Stage(), 2);
  EXPECT_EQ(GameManager::MiningModeStage(), 2);
  EXPECT_EQ(GameManager::MoneyModeStage(), 1);
  EXPECT_EQ(LoadedLevel(), 2);
  EXPECT_EQ(manager->State(), GameState::InGame);
}

TEST_F(SceneFixture, StageKeysAcrossTheModeChangeAndARetry) {
  WriteLevels(4);
  Build();
  // Stage 5 is the last of a Mining block, and the Mining counter of 3 picks Level3. The overall
  // stage picks the mode, not the file.
  Preferences::SetInt("last_stage", 5);
  Preferences::SetInt("mining_mode_stage", 3);
  Preferences::SetInt("money_mode_stage", 2);
  StartScene();
  EXPECT_EQ(manager->Mode, GameMode::Mining);
  EXPECT_EQ(LoadedLevel(), 3);

  manager->SetState(GameState::EndGame);
  RunNext(false);  // stage 5 cleared: stage 6 is money, from the money counter
  EXPECT_EQ(GameManager::Stage(), 6);
  EXPECT_EQ(GameManager::MiningModeStage(), 4) << "the mode just played advances";
  EXPECT_EQ(GameManager::MoneyModeStage(), 2);
  EXPECT_EQ(manager->Mode, GameMode::Money);
  // Both modes read the same numbered files, so the Money counter of 2 gives Level2.
  EXPECT_EQ(LoadedLevel(), 2);

  manager->SetState(GameState::EndGame);
  RunNext(true);  // a retry changes no key and loads the same asset
  EXPECT_EQ(GameManager::Stage(), 6);
  EXPECT_EQ(GameManager::MiningModeStage(), 4);
  EXPECT_EQ(GameManager::MoneyModeStage(), 2);
  EXPECT_EQ(LoadedLevel(), 2);
  EXPECT_EQ(manager->State(), GameState::InGame);

  manager->SetState(GameState::EndGame);
  RunNext(false);
  // Stage 6 was a Money stage, so this time the Money counter moves from 2 to 3 and the Mining one
  // stays at 4.
  EXPECT_EQ(GameManager::MoneyModeStage(), 3);
  EXPECT_EQ(GameManager::MiningModeStage(), 4);
  EXPECT_EQ(NullLines(), 0);
}

TEST_F(SceneFixture, AMissingOrBrokenAssetFallsBackToLevelOne) {
  WriteLevels(2);
  LevelInfo broken = Level(7);
  // The enemy names a template that the swapper does not know, which makes the loader reject the
  // whole file.
  broken.CellInfos[1].Init({0.0f, 1.0f}, TileKeyType::Enemy,
                           engine::Template::Create("Orc", [](engine::GameObject&) {}));
  WriteLevel(7, broken);
  Build();
  // There is no Level40, so the manager warns once, puts the Mining counter back to 1 and loads
  // Level1.
  Preferences::SetInt("mining_mode_stage", 40);
  StartScene();
  EXPECT_EQ(NullLines(), 1);
  EXPECT_EQ(GameManager::MiningModeStage(), 1);
  EXPECT_EQ(LoadedLevel(), 1);
  EXPECT_EQ(manager->State(), GameState::InGame);
  manager->SetState(GameState::EndGame);
  RunNext(false);
  // Counting goes on from the reset value, 1 to 2, and not from 40.
  EXPECT_EQ(GameManager::MiningModeStage(), 2);

  // A file that breaks a rule counts as missing, after its own line naming it.
  Preferences::SetInt("mining_mode_stage", 7);
  manager->SetState(GameState::EndGame);
  // A retry changes no counter before loading, so the 7 set above is what gets read.
  RunNext(true);
  EXPECT_EQ(NullLines(), 2);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Level7.json: CellInfos[1].KeyPrefab names an "
                                              "unknown template 'Orc'"),
            1);
  EXPECT_EQ(LoadedLevel(), 1);
  // Only the mode's counter was reset. The one NextLevel took the stage from 1 to 2, and the
  // fallbacks did not touch it.
  EXPECT_EQ(GameManager::Stage(), 2) << "the overall stage keeps counting";
}

TEST_F(SceneFixture, ANumberBeyondADoubleIsALoadErrorAndTheSeriesFallsBackToLevelOne) {
  WriteLevels(1);
  // The bad number is put into the text by hand, because a level in memory cannot hold 1E400 for
  // the writer to write.
  const std::string level3 = LevelFile::Serialize(Level(3));
  const std::size_t camPos = level3.find("\"CamPos\": ");
  ASSERT_NE(camPos, std::string::npos);
  // Keeps the text before CamPos, puts in a new CamPos, and goes on after the end of the old line.
  // This relies on the writer keeping CamPos on a single line.
  test::WriteFileText(assets / "LevelInfos/Level3.json",
                      level3.substr(0, camPos) + "\"CamPos\": [1.5, 8.07, 1E400]," +
                          level3.substr(level3.find('\n', camPos) + 1));
  // A wall naming a template is no broken file: it plays and keeps the counter.
  LevelInfo namedWall = Level(4);
  // Cell 3 is the wall that Level() places.
  namedWall.CellInfos[3].KeyPrefab = engine::Template::Create("Orc", [](engine::GameObject&) {});
  WriteLevel(4, namedWall);
  Build();
  Preferences::SetInt("mining_mode_stage", 3);
  StartScene();
  EXPECT_EQ(log.Count(engine::LogType::Error,
                      "Level3.json: a number is out of range (number overflow parsing '1E400')"),
            1);
  EXPECT_EQ(NullLines(), 1);
  // A fallback that loads is no failure; the flag is for the case where Level1 cannot be loaded
  // either.
  EXPECT_FALSE(manager->LevelLoadFailed());
  EXPECT_EQ(LoadedLevel(), 1);
  EXPECT_EQ(GameManager::MiningModeStage(), 1);
  EXPECT_EQ(manager->State(), GameState::InGame);

  Preferences::SetInt("mining_mode_stage", 4);
  manager->SetState(GameState::EndGame);
  RunNext(true);
  EXPECT_EQ(LoadedLevel(), 4);
  EXPECT_EQ(GameManager::MiningModeStage(), 4);
  EXPECT_EQ(NullLines(), 1);
  EXPECT_EQ(manager->State(), GameState::InGame);
}

TEST_F(SceneFixture, StageKeysAtTheLargestIntStayThere) {
  constexpr int LAST = std::numeric_limits<int>::max();
  WriteLevels(1);
  // The file's name carries the largest int while its Level is 5, so loading 5 proves that the
  // counter was used unchanged.
  WriteLevel(LAST, Level(5));
  Build();
  Preferences::SetInt("last_stage", LAST);
  Preferences::SetInt("money_mode_stage", LAST);
  StartScene();
  EXPECT_EQ(manager->Mode, GameMode::Money);
  EXPECT_EQ(LoadedLevel(), 5);

  manager->SetState(GameState::EndGame);
  // Adding 1 to the largest int would overflow, so both keys must stop at that value instead of
  // wrapping to a negative stage.
  RunNext(false);
  EXPECT_EQ(GameManager::Stage(), LAST);
  EXPECT_EQ(GameManager::MoneyModeStage(), LAST);
  EXPECT_EQ(LoadedLevel(), 5) << "the same asset again, no fallback";
  EXPECT_EQ(NullLines(), 0);
}

TEST_F(SceneFixture, WithoutAnyLoadableLevelTheBoardIsNotBuiltAndInputStaysClosed) {
  Build();  // no level files at all
  // Level1 is itself the fallback, so with no file there is nothing left to try and the start ends
  // with an error.
  StartScene();
  EXPECT_TRUE(manager->LevelLoadFailed());
  EXPECT_NE(manager->LevelLoadError().find("LevelInfos/Level1"), std::string::npos)
      << manager->LevelLoadError();
  // The stored error and the logged line have the same text, and it is logged once.
  EXPECT_EQ(log.Count(engine::LogType::Error, manager->LevelLoadError()), 1);
  EXPECT_EQ(manager->CurrentLevelInfo(), nullptr);
  EXPECT_EQ(board->BoardWidth(), 0) << "Board::Init was not called";
  EXPECT_EQ(manager->State(), GameState::None);

  // A broken first level is reported with the loader's line.
  LevelInfo noHero = Level(1);
  // Takes away the only Player tile, so the file parses but breaks the rule of exactly one hero.
  noHero.CellInfos[0].Type = TileKeyType::None;
  WriteLevel(1, noHero);
  manager->SetState(GameState::EndGame);
  // The retry reads the assets again, so the error changes from a missing file to the broken rule.
  RunNext(true);
  EXPECT_TRUE(manager->LevelLoadFailed());
  EXPECT_NE(manager->LevelLoadError().find("exactly one Player tile"), std::string::npos)
      << manager->LevelLoadError();
  EXPECT_EQ(manager->State(), GameState::EndGame);
}

TEST_F(SceneFixture, AnOverrideFileReplacesTheSeriesAssetWithTheSameChecks) {
  WriteLevels(1);
  const auto file = assets / "custom.json";
  // Number 77 and width 3 appear in no series file here, so they show that the override was
  // loaded.
  ASSERT_TRUE(LevelFile::Write(file, Level(77, 3)));
  Build();
  // Must come before StartScene, since the first load already has to use it.
  manager->SetLevelFileOverride(file);
  StartScene();
  EXPECT_EQ(LoadedLevel(), 77);
  EXPECT_EQ(board->BoardWidth(), 3);
  // The override leaves the series counter alone.
  EXPECT_EQ(GameManager::MiningModeStage(), 1);
  EXPECT_EQ(manager->State(), GameState::InGame);

  // A retry of the unchanged file plays the level already parsed; an edited file is read again.
  const LevelInfo* parsed = manager->CurrentLevelInfo();
  manager->SetState(GameState::EndGame);
  RunNext(true);
  // Compares pointers, not contents: the level object must be the same one, not an equal copy
  // parsed again.
  EXPECT_EQ(manager->CurrentLevelInfo(), parsed);
  EXPECT_EQ(manager->State(), GameState::InGame);

  // The new text differs from the parsed file, so the retry must read it again and not reuse the
  // old level.
  test::WriteFileText(file, "{ not json");
  manager->SetState(GameState::EndGame);
  RunNext(true);
  EXPECT_TRUE(manager->LevelLoadFailed());
  EXPECT_NE(manager->LevelLoadError().find("custom.json: not valid JSON"), std::string::npos);
  EXPECT_EQ(NullLines(), 0) << "an override does not fall back to the series";
}

TEST_F(SceneFixture, AMissingReferenceIsNamedAndStopsTheStart) {
  WriteLevels(1);
  for (const char* field : {"_gameBoard", "_enemyPool"}) {
    // Each pass expects exactly one error line, so the lines of the previous scene must go first.
    log.Clear();
    Build(field);
    StartScene();
    EXPECT_EQ(log.Count(engine::LogType::Error, fmt::format("[GameManager - Start] {} is not set",
                                                            field)),
              1);
    // The check of references comes before any work, so there is no level, no state change and not
    // even a bus.
    EXPECT_EQ(manager->CurrentLevelInfo(), nullptr);
    EXPECT_EQ(manager->State(), GameState::None);
    EXPECT_EQ(manager->InputEventBus(), nullptr) << "stopped before anything was set up";
  }
}

TEST_F(SceneFixture, ASecondSceneLoadRegistersTheBoardHandlersAgain) {
  WriteLevels(1);
  Build();
  StartScene();
  ASSERT_EQ(manager->InputEventBus()->HandlerCount(InputEvent::Swipe_Left), 1u);
  // The board's static flag outlives the scene. Unless the new manager clears it, the new board
  // takes its handlers as registered and the fresh bus stays empty, giving a count of 0 below.
  world.reset();  // the scene is gone with its bus
  Build();
  StartScene();
  EXPECT_EQ(manager->InputEventBus()->HandlerCount(InputEvent::Swipe_Left), 1u);
  // A second direction is checked too, so that a partial registration would show.
  EXPECT_EQ(manager->InputEventBus()->HandlerCount(InputEvent::Swipe_Down), 1u);
}

}  // namespace
