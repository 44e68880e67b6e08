// The game scene: built from the staged assets it starts the stored stage's level, wires the
// board, walls and pools as the game expects, and plays a level to its end from real swipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/headless_devices.h"
#include "common/log_capture.h"
#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/trail_renderer.h"
#include "engine/resources.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_pool.h"
#include "game/units/enemy_unit.h"
#include "game/presentation/exp_panel.h"
#include "game/presentation/level_panel.h"
#include "game/modes/mining/mining_energy.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/game_settings.h"
#include "game/presentation/main_ui.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_manager.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"
#include "game/templates/coin_template.h"
#include "game/board/wall_pool.h"
#include "game/board/walls.h"
#include "game/game_test_support.h"

namespace Tessellon::Common {
namespace {

// A list counts as wired when it has entries and none of them is gone.
template <class List>
bool AllWired(const List& list) {
  return !list.empty() &&
         std::all_of(list.begin(), list.end(), [](const auto& r) { return r.Get() != nullptr; });
}

}  // namespace

// The references of a unit's field table that are left unwired. These are the only
// definitions of the units' test access in the game tests: a second one elsewhere must be
// this one, moved to a shared header.
struct PlayerUnitTestAccess {
  static std::vector<std::string> Unwired(const PlayerUnit& hero) {
    std::vector<std::string> missing;
    auto need = [&missing](bool wired, const char* field) {
      if (!wired) missing.emplace_back(field);
    };
    need(hero.GetLevelPanel() != nullptr, "_levelPanel");
    need(hero.GetBoard() != nullptr, "_board");
    need(hero.GetAnimator() != nullptr, "_animator");
    need(hero._mainCamera.Get() != nullptr, "_mainCamera");
    need(hero._trailRenderer.Get() != nullptr, "_trailRenderer");
    need(hero._coin_KeyPrefab != nullptr, "_coin_KeyPrefab");
    need(hero._modelRigid.Get() != nullptr, "_modelRigid");
    need(hero._modelCol.Get() != nullptr, "_modelCol");
    need(hero._coinParent.Get() != nullptr, "_coinParent");
    need(AllWired(hero._offModelsForMoneyGame), "_offModelsForMoneyGame");
    need(hero._baseMesh.Get() != nullptr, "_baseMesh");
    need(hero._sabrelGO.Get() != nullptr, "_sabrelGO");
    need(hero._moneyBagGO.Get() != nullptr, "_moneyBagGO");
    need(hero._weaponModel.Get() != nullptr, "_weaponModel");
    need(AllWired(hero._offModelsForWeaponGame), "_offModelsForWeaponGame");
    need(hero._weaponAnimator.Get() != nullptr, "_weaponAnimator");
    need(hero._drillModel.Get() != nullptr, "_drillModel");
    need(hero._drillRagdoll.Get() != nullptr, "_drillRagdoll");
    need(AllWired(hero._offModelsForMiningGame), "_offModelsForMiningGame");
    need(AllWired(hero._flyAwayFragments), "_flyAwayFragments");
    need(hero._drillHead.Get() != nullptr, "_drillHead");
    need(hero._drillAnimator.Get() != nullptr, "_drillAnimator");
    need(AllWired(hero._beingRedMesh), "_beingRedMesh");
    return missing;
  }
  static engine::Camera* MainCamera(const PlayerUnit& hero) { return hero._mainCamera.Get(); }
  static engine::TemplateRef CoinKey(const PlayerUnit& hero) { return hero._coin_KeyPrefab; }
  static engine::Color BaseMeshColor(const PlayerUnit& hero) { return hero._baseMeshColor; }
};

struct EnemyUnitTestAccess {
  // Only the fields whose table allows none may be none, and only where the template's mode
  // has no use for them.
  static std::vector<std::string> Unwired(const EnemyUnit& enemy, bool money, bool mining) {
    std::vector<std::string> missing;
    auto need = [&missing](bool wired, const char* field) {
      if (!wired) missing.emplace_back(field);
    };
    need(enemy.GetLevelPanel() != nullptr, "_levelPanel");
    need(enemy.GetAnimator() != nullptr, "_animator");
    need(enemy._model.Get() != nullptr, "_model");
    need(enemy._particle_Slice.Get() != nullptr, "_particle_Slice");
    need(enemy._throwMat != nullptr, "_throwMat");
    need(enemy._throwChangedMesh.Get() != nullptr, "_throwChangedMesh");
    need(enemy._particle_Throw.Get() != nullptr, "_particle_Throw");
    need(enemy._effectParent.Get() != nullptr, "_effectParent");
    need(enemy._expPanel.Get() != nullptr, "_expPanel");
    need(enemy._stackedCoin_KeyPrefab != nullptr, "_stackedCoin_KeyPrefab");
    need(enemy._coinParent.Get() != nullptr, "_coinParent");
    need(enemy._miningEffect.Get() != nullptr, "_miningEffect");
    if (!money) {
      need(enemy._ragdoll.Get() != nullptr, "_ragdoll");
      need(AllWired(enemy._movableFragments), "_movableFragments");
    }
    if (!mining) {
      need(enemy._throwRigid.Get() != nullptr, "_throwRigid");
      need(enemy._throwCol.Get() != nullptr, "_throwCol");
    }
    if (money) {
      need(enemy._moneyBag.Get() != nullptr, "_moneyBag");
      need(enemy._moneyGameMat != nullptr, "_moneyGameMat");
    }
    if (mining) {
      need(enemy._energy.Get() != nullptr, "_energy");
      if (!enemy._breakFragments.empty()) need(AllWired(enemy._breakFragments), "_breakFragments");
    }
    return missing;
  }
  static std::size_t BreakFragmentCount(const EnemyUnit& enemy) { return enemy._breakFragments.size(); }
  static engine::TemplateRef CoinKey(const EnemyUnit& enemy) { return enemy._stackedCoin_KeyPrefab; }
};

}  // namespace Tessellon::Common

namespace {

using Tessellon::Common::Board;
using Tessellon::Common::GameManager;
using Tessellon::Common::GameMode;
using Tessellon::Common::GameState;
namespace tc = Tessellon::Common;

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

  // No warning nor error, save the audio system's own note that it fell back to loopback for
  // want of a sound device.
  void ExpectNoComplaint() {
    for (const auto& entry : log.Entries()) {
      if (entry.type == engine::LogType::Warning && test::IsAudioDeviceFallback(entry.condition)) {
        continue;
      }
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

TEST_F(GameSceneTest, StartsAMoneyStageOnTheGardenWithThePurchaseBlockBeyondTheBoard) {
  StartAt(6);
  GameManager* manager = GameManager::Instance();
  ASSERT_EQ(manager->Mode, GameMode::Money);
  Board* board = manager->GameBoard();
  const engine::Transform* boardRoot = game.world->Find("Board")->GetTransform();
  const engine::Transform* walls = boardRoot->Find("Walls");

  const engine::GameObject* floor = boardRoot->Find("Floor")->GetGameObject();
  EXPECT_TRUE(floor->ActiveSelf());
  EXPECT_FLOAT_EQ(floor->GetTransform()->Position().x, static_cast<float>(board->BoardWidth() / 2));
  EXPECT_FALSE(boardRoot->Find("Floor_Mining")->GetGameObject()->ActiveSelf());
  EXPECT_EQ(ActiveChildren(walls->Find("Inside_Mining")), 0);
  EXPECT_EQ(ActiveChildren(walls->Find("Outside_Mining")), 0);
  EXPECT_EQ(ActiveChildren(walls->Find("Outside_Normal")),
            static_cast<int>(walls->Find("Outside_Normal")->ChildCount()));
  EXPECT_GT(400 - ActiveChildren(walls->Find("Inside_Normal")), 0);

  // The block stands one empty row beyond the board's top row, centred on it, confetti hidden.
  const tc::AcadeIdleBlock* block = game.world->FindObjectOfType<tc::Walls>(true)->AcadeIdleBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->GetGameObject()->ActiveSelf());
  const engine::Vector3 at = block->GetTransform()->Position();
  EXPECT_FLOAT_EQ(at.x, static_cast<float>(board->BoardWidth()) / 2.0f);
  EXPECT_FLOAT_EQ(at.z, static_cast<float>(board->BoardHeight()) + 1.5f);
  EXPECT_GT(block->MaxCoin(), 1);
  EXPECT_FALSE(block->GetTransform()->FindDeep("MoneyConfetti")->GetGameObject()->ActiveSelf());
  // The money mode counts no swipes: the top of the HUD is clear.
  const engine::Transform* hud = game.world->Find("MainUI")->GetTransform();
  for (const char* widget : {"Stage", "Remain", "Banner"}) {
    EXPECT_FALSE(hud->Find(widget)->GetGameObject()->ActiveSelf()) << widget;
  }
  ExpectNoComplaint();
}

std::vector<std::string> Names(const std::vector<engine::TemplateRef>& templates) {
  std::vector<std::string> names;
  for (const auto& t : templates) names.push_back(t != nullptr ? t->Name() : "(none)");
  return names;
}

template <class T>
T* FindOne(engine::World& world) {
  return world.FindObjectOfType<T>(true);
}

// Every reference the game's behaviours expect set in the scene, for the objects the scene
// builds once (the game manager's services, the hero, the camera, the walls) and for every
// enemy the pools made from the six templates.
TEST_F(GameSceneTest, WiresEveryReferenceOfTheScene) {
  StartAt(1);
  engine::World& world = *game.world;
  const tc::GameSettings settings = tc::GameSettings::Load(world.GetResources());
  GameManager* manager = GameManager::Instance();
  Board* board = manager->GameBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_NE(manager->GetInputController(), nullptr);

  // Pools: the template lists and the counts of the settings asset.
  auto* enemyPool = FindOne<tc::EnemyPool>(world);
  auto* wallPool = FindOne<tc::WallPool>(world);
  auto* moneyPool = FindOne<tc::MoneyGamePool>(world);
  auto* miningPool = FindOne<tc::MiningGamePool>(world);
  ASSERT_TRUE(enemyPool != nullptr && wallPool != nullptr && moneyPool != nullptr && miningPool != nullptr);
  EXPECT_EQ(manager->GetEnemyPool(), enemyPool);
  EXPECT_EQ(enemyPool->PoolCount(), settings.pools.enemyPoolCount);
  EXPECT_EQ(wallPool->PoolCount(), settings.pools.wallPoolCount);
  EXPECT_EQ(moneyPool->PoolCount(), settings.pools.moneyPoolCount);
  EXPECT_EQ(miningPool->PoolCount(), settings.pools.miningPoolCount);
  using Strings = std::vector<std::string>;
  EXPECT_EQ(Names(enemyPool->KeyPrefabs()), (Strings{"Enemy", "Boss"}));
  EXPECT_EQ(Names(wallPool->KeyPrefabs()), (Strings{"Wall"}));
  EXPECT_EQ(Names(miningPool->KeyPrefabs()), (Strings{"Enemy_Mining", "Boss_Mining"}));
  Strings money = {"Enemy_Money", "Boss_Money"};
  money.insert(money.end(), static_cast<std::size_t>(settings.pools.coinPoolBatches),
               tc::CoinTemplate::NAME);
  EXPECT_EQ(Names(moneyPool->KeyPrefabs()), money);

  // The swapper's three lists, index-aligned.
  auto* swaper = FindOne<tc::PrefabSwaper>(world);
  ASSERT_NE(swaper, nullptr);
  EXPECT_EQ(Names(swaper->SabrelGamePrefabs()), (Strings{"Enemy", "Boss"}));
  EXPECT_EQ(Names(swaper->MoneyGamePrefabs()), (Strings{"Enemy_Money", "Boss_Money"}));
  EXPECT_EQ(Names(swaper->MiningGamePrefabs()), (Strings{"Enemy_Mining", "Boss_Mining"}));
  auto* purchases = FindOne<::MoneyGameManager>(world);
  ASSERT_NE(purchases, nullptr);
  EXPECT_FALSE(purchases->PurchasedPrefabs().empty());
  for (const auto& purchase : purchases->PurchasedPrefabs()) EXPECT_NE(purchase, nullptr);

  // The camera: perspective, under the director, eased by a curve rising from 0 to 1.
  tc::DirectingManager* director = tc::DirectingManager::Instance();
  ASSERT_NE(director, nullptr);
  engine::Camera* camera = director->Camera();
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->Orthographic());
  EXPECT_EQ(camera->GetTransform()->Parent(), director->GetTransform());
  EXPECT_FLOAT_EQ(director->ZoomOutCurve().Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(director->ZoomOutCurve().Evaluate(1.0f), 1.0f);
  EXPECT_EQ(director->ZoomOutCurve(), settings.camera.zoomOutCurve);
  // The board fits its camera to the screen at the start: every corner cell is in view.
  const int rows = board->BoardHeight();
  const int cols = board->BoardWidth();
  for (const auto& [row, col] : {std::pair{0, 0}, std::pair{0, cols - 1}, std::pair{rows - 1, 0},
                                 std::pair{rows - 1, cols - 1}}) {
    const engine::Vector3 v = camera->WorldToViewportPoint(Board::BoardToWorldPos(row, col));
    EXPECT_TRUE(v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f && v.z > 0.0f)
        << "corner " << row << "," << col << " at " << v.x << "," << v.y;
  }

  // The hero, with what only the scene can give it: the camera, the board and the coin key.
  tc::PlayerUnit* hero = board->Player();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(tc::PlayerUnitTestAccess::Unwired(*hero), Strings{});
  EXPECT_EQ(tc::PlayerUnitTestAccess::MainCamera(*hero), camera);
  EXPECT_EQ(hero->GetBoard(), board);
  ASSERT_NE(tc::PlayerUnitTestAccess::CoinKey(*hero), nullptr);
  EXPECT_EQ(tc::PlayerUnitTestAccess::CoinKey(*hero)->Name(), tc::CoinTemplate::NAME);
  EXPECT_EQ(tc::PlayerUnitTestAccess::BaseMeshColor(*hero), settings.hero.bodyColor);

  // Every enemy of every template, idle in its pool or on the board. A pool makes its
  // instances at its first use (the mode being played has used its own): the others are asked.
  for (ObjectPoolBase* pool : {static_cast<ObjectPoolBase*>(enemyPool),
                               static_cast<ObjectPoolBase*>(moneyPool),
                               static_cast<ObjectPoolBase*>(miningPool)}) {
    for (const engine::TemplateRef& key : pool->KeyPrefabs()) (void)pool->IdleCount(key);
  }
  std::vector<tc::EnemyUnit*> enemies;
  world.FindObjectsOfType(enemies, true);
  Strings seen;
  for (const tc::EnemyUnit* enemy : enemies) {
    const std::string name = enemy->GetGameObject()->SourceTemplate()->Name();
    const bool isMoney = name.ends_with("_Money");
    const bool isMining = name.ends_with("_Mining");
    EXPECT_EQ(tc::EnemyUnitTestAccess::Unwired(*enemy, isMoney, isMining), Strings{}) << name;
    EXPECT_EQ(tc::EnemyUnitTestAccess::CoinKey(*enemy), tc::PlayerUnitTestAccess::CoinKey(*hero)) << name;
    EXPECT_EQ(tc::EnemyUnitTestAccess::BreakFragmentCount(*enemy) > 0, name == "Boss_Mining") << name;
    EXPECT_EQ(enemy->WarnColor(), settings.enemies.warnColor) << name;
    EXPECT_EQ(enemy->PassColor(), settings.enemies.passColor) << name;
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (Strings{"Boss", "Boss_Mining", "Boss_Money", "Enemy", "Enemy_Mining", "Enemy_Money"}));

  // The walls builder's grids and the idle purchase block with its plate.
  auto* walls = FindOne<tc::Walls>(world);
  ASSERT_NE(walls, nullptr);
  tc::AcadeIdleBlock* block = walls->AcadeIdleBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block->GetTransform()->Find("Stand/Plate"), nullptr);
  // The money finale's confetti, emitted as its settings group says.
  const auto* confetti =
      block->GetTransform()->FindDeep("MoneyConfetti")->GetGameObject()->GetComponent<engine::ParticleBurst>();
  ASSERT_NE(confetti, nullptr);
  EXPECT_EQ(confetti->Count(), settings.board.confettiCount);
  EXPECT_FLOAT_EQ(confetti->ConeAngle(), settings.moneyConfetti.coneAngle);
  EXPECT_FLOAT_EQ(confetti->SpeedMin(), settings.moneyConfetti.speedMin);
  EXPECT_FLOAT_EQ(confetti->LifetimeMax(), settings.moneyConfetti.lifetimeMax);
  EXPECT_FLOAT_EQ(confetti->EndSize(), settings.moneyConfetti.endSize);
  const engine::Transform* wallRoot = world.Find("Board")->GetTransform()->Find("Walls");
  // The inner grid of the mode in play is made with its first level; the other one waits
  // until a level of its mode is set up.
  ASSERT_EQ(wallRoot->Find("Inside_Mining")->ChildCount(), 400u);
  EXPECT_EQ(wallRoot->Find("Inside_Normal")->ChildCount(), 0u);

  // The board's surroundings for the mining mode: its floor under the board, the others away.
  const engine::Transform* boardRoot = world.Find("Board")->GetTransform();
  const engine::GameObject* miningFloor = boardRoot->Find("Floor_Mining")->GetGameObject();
  EXPECT_TRUE(miningFloor->ActiveSelf());
  EXPECT_FLOAT_EQ(miningFloor->GetTransform()->Position().x, static_cast<float>(board->BoardWidth() / 2));
  EXPECT_FALSE(boardRoot->Find("Floor")->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(boardRoot->Find("Water")->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(block->GetGameObject()->ActiveSelf());

  // The HUD shows the stage and the level's swipes.
  const engine::Transform* hud = world.Find("MainUI")->GetTransform();
  EXPECT_EQ(hud->Find("Stage")->GetGameObject()->GetComponent<engine::Label>()->Text(), "等级 1");
  EXPECT_EQ(hud->Find("Remain")->GetGameObject()->GetComponent<engine::Label>()->Text().rfind("remain : ", 0), 0u);
  for (const char* widget : {"Stage", "Remain", "Banner"}) {
    EXPECT_TRUE(hud->Find(widget)->GetGameObject()->ActiveSelf()) << widget;
  }
  EXPECT_FALSE(hud->Find("ClearPanel")->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(hud->Find("FailPanel")->GetGameObject()->ActiveSelf());
  EXPECT_NE(world.Find("FadeUI"), nullptr);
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
  if (manager->Mode == GameMode::Money) {
    // The coins bought the level's object, and the confetti flies.
    const tc::AcadeIdleBlock* block = game.world->FindObjectOfType<tc::Walls>(true)->AcadeIdleBlock();
    ASSERT_NE(block->CurPurchase(), nullptr);
    EXPECT_TRUE(block->CurPurchase()->ActiveInHierarchy());
    EXPECT_TRUE(block->GetTransform()->FindDeep("MoneyConfetti")->GetGameObject()->ActiveInHierarchy());
  } else {
    EXPECT_TRUE(game.world->Find("Board")->GetTransform()->Find("Water")->GetGameObject()->ActiveSelf());
  }

  // The swipe hint is the board's plane: shown until the first level is released.
  const engine::Transform* hudRoot = game.world->Find("MainUI")->GetTransform();
  EXPECT_NE(hudRoot->Find("Plane"), nullptr);

  // The clear panel's button, tapped where it shows on the screen.
  engine::GameObject* button = game.world->Find("ClearPanel")->GetTransform()->Find("Button")->GetGameObject();
  const engine::Rect rect = button->GetComponent<engine::RectTransform>()->ScreenRect();
  game.driver->Input().Tap(rect.Center());
  ASSERT_TRUE(game.driver->RunUntil([&] { return manager->State() == GameState::InGame; }, 120));
  EXPECT_EQ(GameManager::Stage(), stage + 1);
  EXPECT_FALSE(hud->IsClearShown());
  game.driver->RunFrames(2);
  EXPECT_EQ(hudRoot->Find("Plane"), nullptr);
  ExpectNoComplaint();
}

// The stored lines of `level` (tests/game/level_solutions.json): its solution and its losing line.
std::pair<std::string, std::string> StoredLines(const std::string& level) {
  const std::filesystem::path file =
      std::filesystem::path(TESSELLON_SOURCE_DIR) / "tests/game/level_solutions.json";
  std::ifstream in(file);
  const nlohmann::json solutions = nlohmann::json::parse(in, nullptr, false);
  if (!solutions.is_object() || !solutions.contains(level) || !solutions.contains("losing") ||
      !solutions["losing"].contains(level)) {
    return {};
  }
  return {solutions[level].get<std::string>(), solutions["losing"][level].get<std::string>()};
}

TEST_P(GameScenePlay, RetryOnTheFailPanelRestartsTheSameLevelAndItPlaysToTheClear) {
  constexpr int LEVEL = 5;
  const auto [solution, losing] = StoredLines("Level" + std::to_string(LEVEL));
  ASSERT_FALSE(solution.empty() || losing.empty()) << "no stored lines for level " << LEVEL;
  const int stage = GetParam();
  const bool money = GameManager::ModeForStage(stage) == GameMode::Money;
  game.world->GetPreferences().SetInt(money ? GameManager::MONEY_MODE_STAGE_KEY
                                            : GameManager::MINING_MODE_STAGE_KEY,
                                      LEVEL);
  StartAt(stage);
  GameManager* manager = GameManager::Instance();
  ASSERT_EQ(manager->CurrentLevelNumber(), LEVEL);
  Board* board = manager->GameBoard();
  const int enemies = board->RemainEnemyCount();
  const engine::Vector2 startCell = board->CurCellIndex();
  const engine::Label* remain =
      game.world->Find("MainUI")->GetTransform()->Find("Remain")->GetGameObject()->GetComponent<engine::Label>();
  const std::string remainText = remain->Text();

  for (char letter : losing) {
    if (letter != ' ') Swipe(Direction(letter));
  }
  game.driver->RunSeconds(3.0);
  ASSERT_EQ(manager->State(), GameState::EndGame);
  tc::MainUI* hud = game.world->FindObjectOfType<tc::MainUI>();
  ASSERT_TRUE(hud->IsFailShown());
  ASSERT_FALSE(hud->IsClearShown());
  EXPECT_GT(board->RemainEnemyCount(), 0);

  // The fail panel's button, tapped where it shows on the screen.
  engine::GameObject* button = game.world->Find("FailPanel")->GetTransform()->Find("Button")->GetGameObject();
  game.driver->Input().Tap(button->GetComponent<engine::RectTransform>()->ScreenRect().Center());
  ASSERT_TRUE(game.driver->RunUntil([&] { return manager->State() == GameState::InGame; }, 120));

  // The same level, from its start, with no stage key moved.
  EXPECT_FALSE(hud->IsFailShown());
  EXPECT_EQ(GameManager::Stage(), stage);
  EXPECT_EQ(GameManager::MiningModeStage(), money ? 1 : LEVEL);
  EXPECT_EQ(GameManager::MoneyModeStage(), money ? LEVEL : 1);
  EXPECT_EQ(manager->CurrentLevelNumber(), LEVEL);
  EXPECT_EQ(manager->GameBoard(), board);
  EXPECT_EQ(board->RemainEnemyCount(), enemies);
  EXPECT_EQ(board->CurCellIndex(), startCell);
  EXPECT_EQ(board->SwipesMoved(), 0);
  EXPECT_EQ(board->Player()->Level(), 1);
  EXPECT_EQ(remain->Text(), remainText);

  // And it plays: the stored solution clears it.
  for (char letter : solution) {
    if (letter != ' ') Swipe(Direction(letter));
  }
  game.driver->RunSeconds(3.0);
  EXPECT_EQ(manager->State(), GameState::EndGame);
  EXPECT_TRUE(hud->IsClearShown());
  EXPECT_FALSE(hud->IsFailShown());
  EXPECT_EQ(board->RemainEnemyCount(), 0);
  ExpectNoComplaint();
}

INSTANTIATE_TEST_SUITE_P(MiningAndMoney, GameScenePlay, testing::Values(1, 6));

}  // namespace
