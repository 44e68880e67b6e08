// Board: building a level (cells, hero, enemies, camera, floor, walls) and tearing it down.
#include <algorithm>
#include <cstddef>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/board/cell.h"
#include "game/board/cell_pool.h"
#include "game/board/cornor_info.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_pool.h"
#include "game/units/enemy_unit.h"
#include "game/event_bus.h"
#include "game/game_manager.h"
#include "game/presentation/main_ui.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/modes/money/money_game_pool.h"
#include "game/board/move_manager.h"
#include "game/units/player_unit.h"
#include "game/prefab_swaper.h"
#include "game/board/walls.h"

namespace Tessellon::Common {

namespace {

// Levels are at most 20 × 20 cells; the lists are sized for that once so that builds and
// swipes never grow them.
constexpr std::size_t MAX_BOARD_SIDE = 20;
constexpr std::size_t MAX_BOARD_CELLS = MAX_BOARD_SIDE * MAX_BOARD_SIDE;

// Only logs; the callers carry on without the missing part.
void MissingReference(const char* method, const char* field) {
  engine::Debug::LogError(fmt::format("[Board - {}] {} is not set", method, field));
}

}  // namespace

// Restarts the build from the first step, dropping one that is still waiting for its second.
// Release has to empty the previous level first, because Init_Cell appends to _cells and
// _enemyPawns without clearing them.
void Board::Init(const LevelInfo& levelInfo, int stage) {
  if (!_co_init.IsNone()) {
    StopCoroutine(_co_init);
    _co_init = {};
  }
  // The second build step runs a frame later, when the caller's level may be gone: keep a
  // copy (assignment reuses the lists' storage from earlier levels).
  if (&levelInfo != &_levelInfo) _levelInfo = levelInfo;
  _swipesMoved = 0;
  _co_init = StartCoroutine(CoInit(stage));
}

// Builds in two steps a frame apart: managers, camera, cells and input first, then floor and
// walls. It reads _levelInfo, not the caller's object, because that copy outlives the wait.
engine::Routine Board::CoInit(int stage) {
  const GameMode mode = CurrentMode();
  Init_Vars();

  if (MoveManager* mover = _moveManager.Get(); mover != nullptr) {
    mover->Init(_player.Get());
  } else {
    MissingReference("CoInit", "_moveManager");
  }
  if (MainUI* ui = _mainUI.Get(); ui != nullptr) {
    ui->Init(_levelInfo, stage);
  } else {
    MissingReference("CoInit", "_mainUI");
  }

  // Mining plays from the top-down pose and glides to the normal pose at the level's end.
  engine::Vector3 camPos = _levelInfo.CamPos;
  engine::Vector3 camRot = _levelInfo.CamRotation;
  if (mode == GameMode::Mining) {
    camPos = _levelInfo.CamPos_Orthogonal;
    camRot = _levelInfo.CamRotation_Orthogonal;
    // Kept for CoEndLevel_Mining, which moves the camera to this pose once the level is cleared.
    _camPos_Normal = _levelInfo.CamPos;
    _camRot_Normal = _levelInfo.CamRotation;
  }
  if (DirectingManager* director = _director.Get(); director != nullptr) {
    director->Init(camPos, camRot);
    if (_test_Resolution_Init) {
      const int lastRow = _levelInfo.Height - 1;
      const int lastCol = _levelInfo.Width - 1;
      // Row 0 is the bottom edge and column 0 the left one. On a board 5 wide and 7 high, the
      // right top corner is row 6, column 4.
      CornorInfo corners;
      corners.LeftBottom = BoardToWorldPos(0, 0);
      corners.LeftTop = BoardToWorldPos(lastRow, 0);
      corners.RightBottom = BoardToWorldPos(0, lastCol);
      corners.RightTop = BoardToWorldPos(lastRow, lastCol);
      director->Init_Resolution(corners);
      if (mode == GameMode::Mining) {
        // The call above fits the pose used during play. This overload returns a fitted copy of
        // the normal pose, which has to be stored again because the finale reads it from the
        // fields.
        const auto [fittedPos, fittedRot] =
            director->Init_Resolution(corners, _camPos_Normal, _camRot_Normal);
        _camPos_Normal = fittedPos;
        _camRot_Normal = fittedRot;
      }
    }
  } else {
    MissingReference("CoInit", "_director");
  }

  Init_Cell(_levelInfo);
  // Comes after Init_Cell so that the first registered swipe finds the cells, the board size and
  // the hero's start cell in place.
  RegistInputEvent();

  co_await engine::NextFrame{};

  Init_BackGround(_levelInfo);
  // An empty handle tells Init and Release that there is no build left to stop.
  _co_init = {};
}

void Board::Init_Vars() {
  if (_varsReady) return;
  _varsReady = true;
  _cells.reserve(MAX_BOARD_CELLS);
  _enemyPawns.reserve(MAX_BOARD_CELLS);
  // A swipe runs along one row or column, so it can claim at most one board side of enemies.
  _enemyOnPath.reserve(MAX_BOARD_SIDE);
  if (MoveManager* mover = _moveManager.Get(); mover != nullptr) {
    mover->MoveInfo.Reserve(MAX_BOARD_SIDE);
  }
}

// Turns the level's flat tile list into cells, row by row, and places the hero and the enemies on
// them. Tiles that cannot be filled still get a cell, so a position in _cells always equals the
// tile's position in the list.
void Board::Init_Cell(const LevelInfo& levelInfo) {
  _boardHeight = levelInfo.Height;
  _boardWidth = levelInfo.Width;
  const GameMode mode = CurrentMode();

  if (mode == GameMode::Money && !levelInfo.CellInfos.empty()) {
    int maxLevel = levelInfo.CellInfos.front().Level;
    // The maximum runs over every listed tile, not only enemies. It starts from the first entry,
    // which is why an empty list is skipped above.
    for (const CellInfo& info : levelInfo.CellInfos) maxLevel = std::max(maxLevel, info.Level);
    MoneyGameLevelSetting::MaxUnitLevel = maxLevel;
  }

  _remainEnemyCount = static_cast<int>(_enemyPawns.size());
  // Also protects the division and remainder by _boardWidth in the loop below.
  if (_boardWidth < 1 || _boardHeight < 1) {
    engine::Debug::LogError(fmt::format("[Board - Init_Cell] level {} has a {} x {} board",
                                        levelInfo.Level, _boardWidth, _boardHeight));
    return;
  }
  // The smaller number wins, so the loop cannot read past the list. With a cell count of 25 and 20
  // listed tiles, 20 cells are built, and VisitCell treats the other five places as the edge.
  const int cellCount = std::min(levelInfo.CellCount, static_cast<int>(levelInfo.CellInfos.size()));
  if (cellCount != levelInfo.CellCount) {
    engine::Debug::LogError(fmt::format(
        "[Board - Init_Cell] level {} lists {} tiles for a cell count of {}", levelInfo.Level,
        levelInfo.CellInfos.size(), levelInfo.CellCount));
  }

  // In these two modes enemy objects come through PrefabSwaper under a swapped template; other
  // modes take them from EnemyPool under the level's own key.
  const bool swapped = mode == GameMode::Money || mode == GameMode::Mining;
  DirectingManager* director = _director.Get();
  engine::Camera* mainCamera = director != nullptr ? director->Camera() : nullptr;

  for (int i = 0; i < cellCount; ++i) {
    const CellInfo& info = levelInfo.CellInfos[static_cast<std::size_t>(i)];
    Cell* cell = CellPool::Instance().GetCell();
    // On a board 5 wide, tile 13 lands in row 2 (13 / 5) and column 3 (13 % 5).
    const int row = i / _boardWidth;
    const int col = i % _boardWidth;
    const engine::Vector2 index{static_cast<float>(row), static_cast<float>(col)};

    switch (info.Type) {
      // An empty tile becomes a Movable cell the hero can stand on. This differs from a cell of
      // type None, which is only crossed.
      case TileKeyType::None:
        cell->Init(index, nullptr, CellType::Movable);
        break;
      case TileKeyType::Player: {
        PlayerUnit* player = _player.Get();
        if (player == nullptr) {
          MissingReference("Init_Cell", "_player");
          cell->Init(index, nullptr, CellType::Movable);
          break;
        }
        // The cell is still fresh during this call; its index, unit and type are filled in below,
        // and the hero's position is set separately.
        player->Init(cell);
        player->GetTransform()->SetPosition(BoardToWorldPos(row, col));
        // The first swipe starts from this cell; after that AfterMove updates it whenever a move
        // ends with enemies left.
        _curCellIndex = index;
        cell->Init(index, engine::Ref<UnitBase>(player), CellType::Movable);
        break;
      }
      case TileKeyType::Enemy: {
        engine::GameObject* object = nullptr;
        if (swapped) {
          PrefabSwaper* swaper = PrefabSwaper::Instance();
          if (swaper != nullptr) {
            object = swaper->GetSwapObjectFromPool(info.KeyPrefab);
          } else {
            engine::Debug::LogError("[Board - Init_Cell] no PrefabSwaper is registered");
          }
        } else if (EnemyPool* pool = EnemyPool::Instance(); pool != nullptr) {
          object = pool->GetObject(info.KeyPrefab);
        } else {
          engine::Debug::LogError("[Board - Init_Cell] no EnemyPool is registered");
        }
        EnemyUnit* enemy = object != nullptr ? object->GetComponent<EnemyUnit>() : nullptr;
        if (object != nullptr && enemy == nullptr) {
          engine::Debug::LogError(fmt::format(
              "[Board - Init_Cell] {} has no EnemyUnit; tile {} stays empty", object->Name(), i));
          // Hand the object straight back under the key it was taken with.
          const engine::TemplateRef key =
              swapped && PrefabSwaper::Instance() != nullptr
                  ? PrefabSwaper::Instance()->SwapPrefab(info.KeyPrefab)
                  : info.KeyPrefab;
          // The key has to match the one the object was taken with, so in swapped modes it is the
          // swapped template, not the level's key.
          ReturnEnemyObject(mode, key, object);
        }
        if (enemy == nullptr) {
          // The pool or swapper has logged why: the board goes on without this enemy.
          cell->Init(index, nullptr, CellType::Movable);
          break;
        }
        engine::Transform* transform = object->GetTransform();
        transform->SetPosition(BoardToWorldPos(row, col));
        transform->SetParent(_enemyParent.Get(), true);
        enemy->Init(info, cell, this, mainCamera);
        cell->Init(index, engine::Ref<UnitBase>(enemy), CellType::Movable);
        // Only enemies that really reached the board are listed. An object that could not be
        // fetched is therefore not counted as remaining and cannot keep the level from being
        // cleared.
        _enemyPawns.emplace_back(enemy);
        break;
      }
      case TileKeyType::Wall:
        cell->Init(index, nullptr, CellType::CantMove);
        break;
      default:
        // An unknown tile type keeps the pool's fresh cell (type None): crossed, never entered.
        break;
    }
    // Runs for every tile type, including unknown ones; skipping one would shift all later cells
    // against their row and column.
    _cells.push_back(cell);
    _remainEnemyCount = static_cast<int>(_enemyPawns.size());
  }
}

void Board::Init_BackGround(const LevelInfo& levelInfo) {
  const GameMode mode = CurrentMode();
  // Release makes the same choice by mode when it hides the floor again.
  engine::Transform* floor = mode == GameMode::Mining ? _floor_Mining.Get() : _floor.Get();
  if (floor != nullptr) {
    floor->GetGameObject()->SetActive(true);
    // The mean of the first and last column centres, truncated.
    const float centre = static_cast<float>(levelInfo.Width) / 2.0f;
    // Half the width with the fraction cut off: 5 columns give 2.5 and so x = 2, 6 columns give x
    // = 3.
    floor->SetPosition(engine::Vector3{static_cast<float>(static_cast<int>(centre)), 0.0f, 0.0f});
  } else {
    MissingReference("Init_BackGround", mode == GameMode::Mining ? "_floor_Mining" : "_floor");
  }

  if (mode == GameMode::Mining) {
    // The water stays hidden during play; CoEndLevel_Mining shows it and raises it. The confetti
    // below likewise waits for the money finale.
    if (engine::Transform* water = _floor_Water.Get(); water != nullptr) {
      water->GetGameObject()->SetActive(false);
    }
  } else if (mode == GameMode::Money) {
    if (engine::GameObject* confetti = _moneyConfetti.Get(); confetti != nullptr) {
      confetti->SetActive(false);
    }
  }

  if (Walls* walls = _wallMaker.Get(); walls != nullptr) {
    walls->Init(levelInfo, _wallParent.Get());
  } else {
    MissingReference("Init_BackGround", "_wallMaker");
  }
}

// Registers the four swipe handlers once per board. Release leaves them registered, so the flag
// keeps later levels from adding them a second time.
void Board::RegistInputEvent() {
  if (isInitEvent) return;
  GameManager* manager = GameManager::Instance();
  EventBus<InputEvent>* bus = manager != nullptr ? manager->InputEventBus() : nullptr;
  if (bus == nullptr) {
    // Left unset so that a later build registers once the bus exists.
    engine::Debug::LogWarning("[Board - RegistInputEvent] there is no input event bus");
    return;
  }
  isInitEvent = true;
  using Handler = EventBus<InputEvent>::Handler;
  bus->Regist(InputEvent::Swipe_Right, Handler(this, &Board::OnSwipe_Right));
  bus->Regist(InputEvent::Swipe_Left, Handler(this, &Board::OnSwipe_Left));
  bus->Regist(InputEvent::Swipe_Up, Handler(this, &Board::OnSwipe_Up));
  bus->Regist(InputEvent::Swipe_Down, Handler(this, &Board::OnSwipe_Down));
}

// The event's parameter is ignored, since the direction follows from which event each handler was
// registered for.
void Board::OnSwipe_Right(const std::any& /*param*/) { MovePlayer(InputEvent::Swipe_Right); }
void Board::OnSwipe_Left(const std::any& /*param*/) { MovePlayer(InputEvent::Swipe_Left); }
void Board::OnSwipe_Up(const std::any& /*param*/) { MovePlayer(InputEvent::Swipe_Up); }
void Board::OnSwipe_Down(const std::any& /*param*/) { MovePlayer(InputEvent::Swipe_Down); }

// The mode selects the pool and the key tells it which template the object belongs to. Without a
// registered pool the object is only reported and stays where it is.
void Board::ReturnEnemyObject(GameMode mode, const engine::TemplateRef& key,
                              engine::GameObject* object) {
  ::ObjectPoolBase* pool = nullptr;
  if (mode == GameMode::Money) {
    pool = MoneyGamePool::Instance();
  } else if (mode == GameMode::Mining) {
    pool = MiningGamePool::Instance();
  } else {
    pool = EnemyPool::Instance();
  }
  if (pool == nullptr) {
    engine::Debug::LogError(fmt::format("[Board - Release] no pool for {} is registered; {} stays out",
                                        GameModeName(mode), object->Name()));
    return;
  }
  pool->ReturnObject(key, object);
}

// Undoes a build in an order that stops the routines first and then gives back cells and enemies.
// It has to run while CurrentMode() still gives the mode the level was built in, because that
// value selects both the enemy pool and the floor to hide.
void Board::Release() {
  // A build or play still under way would act on the released level.
  for (engine::RoutineHandle* routine : {&_co_init, &_co_play, &_co_endLevel}) {
    if (!routine->IsNone()) StopCoroutine(*routine);
    *routine = {};
  }

  // The plane is destroyed for good, while the floor, water and confetti are only hidden and shown
  // again later.
  if (engine::GameObject* plane = _plane.Get(); plane != nullptr) GetWorld().Destroy(plane);
  _plane = {};

  if (DirectingManager* director = _director.Get(); director != nullptr) director->Release();

  for (Cell* cell : _cells) {
    cell->Release();
    CellPool::Instance().ReturnCell(cell);
  }
  // The pool owns the cells and may hand them out again, so the board must not keep these
  // pointers.
  _cells.clear();

  _enemyOnPath.clear();

  const GameMode mode = CurrentMode();
  for (const engine::Ref<EnemyUnit>& pawn : _enemyPawns) {
    EnemyUnit* enemy = pawn.Get();
    // An enemy object destroyed in the meantime leaves an empty reference, and there is nothing to
    // return.
    if (enemy == nullptr) continue;
    // Copied before the enemy is released, so the return does not depend on what Release leaves in
    // it.
    const engine::TemplateRef key = enemy->KeyPrefab();
    enemy->Release();
    ReturnEnemyObject(mode, key, enemy->GetGameObject());
  }
  _enemyPawns.clear();

  // TryAddEnemyOnPath fills this only while it is empty; a stone left over here would hide the one
  // that blocks the hero in the next level.
  _blockedBlock = {};

  engine::Transform* floor = mode == GameMode::Mining ? _floor_Mining.Get() : _floor.Get();
  if (floor != nullptr) floor->GetGameObject()->SetActive(false);
  if (mode == GameMode::Mining) {
    if (engine::Transform* water = _floor_Water.Get(); water != nullptr) {
      water->GetGameObject()->SetActive(false);
    }
  } else if (mode == GameMode::Money) {
    if (engine::GameObject* confetti = _moneyConfetti.Get(); confetti != nullptr) {
      confetti->SetActive(false);
    }
  }

  if (Walls* walls = _wallMaker.Get(); walls != nullptr) walls->Release();
  if (PlayerUnit* player = _player.Get(); player != nullptr) player->Release();
  if (MoveManager* mover = _moveManager.Get(); mover != nullptr) mover->Release();
  if (MainUI* ui = _mainUI.Get(); ui != nullptr) ui->Release();
}

}  // namespace Tessellon::Common
