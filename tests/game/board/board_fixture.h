// A small game scene for the board's tests: game manager, pools, swapper, hero, mover, camera
// director, HUD and walls on plain objects, and levels written as text grids.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/render/camera.h"
#include "engine/template.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/board/cell.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_pool.h"
#include "game/units/enemy_unit.h"
#include "game/game_manager.h"
#include "game/level/level_info.h"
#include "game/presentation/main_ui.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_pool.h"
#include "game/board/move_manager.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"
#include "game/board/walls.h"
#include "game/game_test_support.h"

namespace Tessellon::Common {

/// Read access to the board's working state for the tests.
struct BoardTestAccess {
  static EnemyUnit* BlockedBlock(const Board& board) { return board._blockedBlock.Get(); }
  static const std::vector<Cell*>& Cells(const Board& board) { return board._cells; }
  static void SetLastEvent(Board& board, InputEvent swipe) { board._lastEvent = swipe; }
};

}  // namespace Tessellon::Common

namespace test {

namespace tc = Tessellon::Common;

/// A level from text rows, row 0 (the bottom row) first. Tokens, separated by spaces:
/// `P` the hero, `.` empty floor, `#` a wall, `eN` an enemy of level N, `bN` a boss of level N,
/// `?` a tile of unknown type. Enemy tiles name `enemyTemplate`.
inline tc::LevelInfo MakeLevel(const std::vector<std::string>& rows,
                               const engine::TemplateRef& enemyTemplate) {
  tc::LevelInfo level;
  level.Level = 1;
  level.LimitCount = 3;
  level.CamPos = {2.0f, 12.0f, -6.0f};
  level.CamRotation = {55.0f, 0.0f, 0.0f};
  level.CamPos_Orthogonal = {2.0f, 15.0f, 2.0f};
  level.CamRotation_Orthogonal = {90.0f, 0.0f, 0.0f};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::istringstream in(rows[r]);
    std::string token;
    int col = 0;
    while (in >> token) {
      tc::CellInfo info;
      const engine::Vector2 index{static_cast<float>(r), static_cast<float>(col)};
      switch (token[0]) {
        case 'P': info.Init(index, tc::TileKeyType::Player, nullptr); break;
        case '#': info.Init(index, tc::TileKeyType::Wall, nullptr); break;
        case '?': info.Init(index, static_cast<tc::TileKeyType>(7), nullptr); break;
        case 'e':
        case 'b':
          info.Init(index, tc::TileKeyType::Enemy, enemyTemplate);
          info.SetUnitInfo(token[0] == 'b', std::stoi(token.substr(1)));
          break;
        default: info.Init(index, tc::TileKeyType::None, nullptr); break;
      }
      level.CellInfos.push_back(info);
      ++col;
    }
    if (r == 0) level.Width = col;
    EXPECT_EQ(col, level.Width) << "row " << r << " has another width";
  }
  level.Height = static_cast<int>(rows.size());
  level.CellCount = level.Width * level.Height;
  return level;
}

/// The scene around one board. Pointers stay valid for the fixture's life: nothing here is
/// destroyed before the world.
struct BoardScene {
  explicit BoardScene(tc::GameMode mode, bool fitToScreen = false) {
    engine::World& w = *tw.world;
    manager = MakeGameManager(w, mode);

    const auto bareEnemy = [](engine::GameObject& root) { root.AddComponent<tc::EnemyUnit>(); };
    sabrelEnemy = engine::Template::Create("SabrelEnemy", bareEnemy);
    moneyEnemy = engine::Template::Create("MoneyEnemy", bareEnemy);
    miningEnemy = engine::Template::Create("MiningEnemy", bareEnemy);

    enemyPool = w.CreateGameObject("EnemyPool")->AddComponent<tc::EnemyPool>();
    enemyPool->SetKeyPrefabs({sabrelEnemy});
    moneyPool = w.CreateGameObject("MoneyGamePool")->AddComponent<tc::MoneyGamePool>();
    moneyPool->SetKeyPrefabs({moneyEnemy});
    miningPool = w.CreateGameObject("MiningGamePool")->AddComponent<tc::MiningGamePool>();
    miningPool->SetKeyPrefabs({miningEnemy});
    for (::ObjectPoolBase* pool :
         {static_cast<::ObjectPoolBase*>(enemyPool), static_cast<::ObjectPoolBase*>(moneyPool),
          static_cast<::ObjectPoolBase*>(miningPool)}) {
      pool->SetPoolCount(2);
      pool->Init();
    }
    swaper = w.CreateGameObject("PrefabSwaper")->AddComponent<tc::PrefabSwaper>();
    swaper->SetSabrelGamePrefabs({sabrelEnemy});
    swaper->SetMoneyGamePrefabs({moneyEnemy});
    swaper->SetMiningGamePrefabs({miningEnemy});
    swaper->Init();

    engine::GameObject* cameraObject = w.CreateGameObject("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    director = cameraObject->AddComponent<tc::DirectingManager>();
    director->SetCamera(camera);

    player = w.CreateGameObject("Player")->AddComponent<tc::PlayerUnit>();
    mover = w.CreateGameObject("MoveManager")->AddComponent<tc::MoveManager>();
    walls = w.CreateGameObject("Walls")->AddComponent<tc::Walls>();

    ui = w.CreateGameObject("MainUI")->AddComponent<tc::MainUI>();
    clearPanel = w.CreateGameObject("ClearPanel");
    failPanel = w.CreateGameObject("FailPanel");
    ui->SetGO_ClearPanel(clearPanel);
    ui->SetGO_FailPanel(failPanel);

    floor = w.CreateGameObject("Floor")->GetTransform();
    floorMining = w.CreateGameObject("Floor_Mining")->GetTransform();
    floorWater = w.CreateGameObject("Floor_Water")->GetTransform();
    confetti = w.CreateGameObject("MoneyConfetti");
    enemyParent = w.CreateGameObject("Enemies")->GetTransform();
    wallParent = w.CreateGameObject("WallParent")->GetTransform();

    board = w.CreateGameObject("Board")->AddComponent<tc::Board>();
    board->Wire(tc::BoardDef{.wallMaker = walls,
                             .player = player,
                             .director = director,
                             .floor = floor,
                             .moveManager = mover,
                             .wallParent = wallParent,
                             .enemyParent = enemyParent,
                             .mainUI = ui,
                             .test_Resolution_Init = fitToScreen,
                             .moneyConfetti = confetti,
                             .floor_Mining = floorMining,
                             .floor_Water = floorWater});
    player->SetBoard(board);
  }

  /// The Sabrel template that level tiles name.
  [[nodiscard]] const engine::TemplateRef& Key() const { return sabrelEnemy; }

  /// Builds `rows` and runs the frame that places floor and walls.
  void Build(const std::vector<std::string>& rows, int stage = 1) {
    Build(MakeLevel(rows, sabrelEnemy), stage);
  }
  void Build(const tc::LevelInfo& info, int stage = 1) {
    level = info;
    board->Init(level, stage);
    tw.driver->RunFrame();
  }

  /// The enemy standing on (row, col) of the built board, or nullptr.
  [[nodiscard]] tc::EnemyUnit* EnemyAt(int row, int col) const {
    const auto& cells = tc::BoardTestAccess::Cells(*board);
    const int index = tc::Board::ListIndex(
        engine::Vector2{static_cast<float>(row), static_cast<float>(col)}, board->BoardWidth());
    if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) return nullptr;
    tc::UnitBase* unit = cells[static_cast<std::size_t>(index)]->Unit();
    return unit != nullptr ? dynamic_cast<tc::EnemyUnit*>(unit) : nullptr;
  }

  [[nodiscard]] tc::GameState State() const { return manager->State(); }

  /// Raises a swipe the way the input controller does: on the bus, in the state InGame.
  void Swipe(tc::InputEvent swipe) {
    manager->StartGame();
    manager->InputEventBus()->DoEvent(swipe, std::any{});
  }

  /// Runs frames until the state is `state` (at most `maxFrames`).
  bool RunUntilState(tc::GameState state, int maxFrames = 600) {
    return tw.driver->RunUntil([&] { return manager->State() == state; }, maxFrames);
  }

  LogCapture log;  // keeps the bare units' warnings off the test output
  GameTestWorld tw;
  tc::GameManager* manager = nullptr;
  engine::TemplateRef sabrelEnemy, moneyEnemy, miningEnemy;
  tc::EnemyPool* enemyPool = nullptr;
  tc::MoneyGamePool* moneyPool = nullptr;
  tc::MiningGamePool* miningPool = nullptr;
  tc::PrefabSwaper* swaper = nullptr;
  engine::Camera* camera = nullptr;
  tc::DirectingManager* director = nullptr;
  tc::PlayerUnit* player = nullptr;
  tc::MoveManager* mover = nullptr;
  tc::Walls* walls = nullptr;
  tc::MainUI* ui = nullptr;
  engine::GameObject* clearPanel = nullptr;
  engine::GameObject* failPanel = nullptr;
  engine::Transform* floor = nullptr;
  engine::Transform* floorMining = nullptr;
  engine::Transform* floorWater = nullptr;
  engine::GameObject* confetti = nullptr;
  engine::Transform* enemyParent = nullptr;
  engine::Transform* wallParent = nullptr;
  tc::Board* board = nullptr;
  tc::LevelInfo level;
};

}  // namespace test
