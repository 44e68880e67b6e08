// The board: builds a level's grid (cells, hero, enemies, camera, floor, walls), resolves each
// swipe into a path, plays it out and ends the level; plus the grid-to-world geometry.
#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/template.h"
#include "game/action.h"
#include "game/game_mode.h"
#include "game/input_event.h"
#include "game/level/level_info.h"
#include "game/rules/level_solver.h"
#include "game/rules/swipe_rule.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Tessellon::Common {

class AcadeIdleBlock;
class Cell;
class DirectingManager;
class EnemyUnit;
class MainUI;
class MoveManager;
class PlayerUnit;
class Walls;

/// The scene references a board works with, handed over at once by Board::Wire. Each may be
/// none; a board reports a missing one when it first needs it.
struct BoardDef {
  /// The swipe hint, destroyed when the first level is released.
  engine::GameObject* plane = nullptr;
  Walls* wallMaker = nullptr;
  PlayerUnit* player = nullptr;
  DirectingManager* director = nullptr;
  engine::Transform* floor = nullptr;
  MoveManager* moveManager = nullptr;
  engine::Transform* wallParent = nullptr;
  engine::Transform* enemyParent = nullptr;
  MainUI* mainUI = nullptr;
  /// Whether the director fits its framing to the board's corners.
  bool test_Resolution_Init = false;
  engine::GameObject* moneyConfetti = nullptr;
  engine::Transform* floor_Mining = nullptr;
  engine::Transform* floor_Water = nullptr;
};

/// Owns the loaded level at run time. A cell coordinate is a 2D vector (x = row, y = column);
/// rows run along world +z, columns along world +x, one cell per world unit, the board's
/// bottom-left corner at the world origin.
class Board : public engine::Behaviour {
 public:
  static constexpr float CELL_WIDTH = 1.0f;
  static constexpr float CELL_HEIGHT = 1.0f;
  /// Local height of the water surface before and after it rises at a mining level's end.
  static constexpr float WATER_HEIGHT_MIN = -0.5f;
  static constexpr float WATER_HEIGHT_MAX = 0.7f;
  /// Pause before the mining finale's camera move, unscaled seconds.
  static constexpr float ENDLEVEL_MINING_WAIT_TIME = 0.3f;
  /// Duration of the water's rise, unscaled seconds.
  static constexpr float ENDLEVEL_MINING_WATER_FILL_UP_TIME = 1.5f;
  /// Pause at the start of the money finale, unscaled seconds.
  static constexpr float ENDLEVEL_MONEY_WAIT_TIME = 0.2f;
  /// Distance, in cells, between a stone's centre and where the hero stops to drill it.
  static constexpr float MINING_MOVE_DISTANCE_FROM_STONE = 0.9f;
  /// Distance, in cells, between a blocking boss's centre and where the hero stops outside
  /// the mining mode (the near edge of the boss's cell).
  static constexpr float BLOCKED_MOVE_DISTANCE_FROM_BOSS = 0.5f;

  /// The swipe handlers are registered on the input bus (once per process). The game manager
  /// clears it when it clears the bus, so the next build registers again.
  static bool isInitEvent;

  /// The hero.
  [[nodiscard]] PlayerUnit* Player() const;
  /// The idle purchase block held by the wall builder; nullptr outside the money mode.
  [[nodiscard]] Common::AcadeIdleBlock* AcadeIdleBlock() const;

  /// Builds the level: the first step (cells, hero, enemies, camera, HUD, handlers) runs
  /// before this returns, the floor and walls one frame later. The level is copied.
  void Init(const LevelInfo& levelInfo, int stage);
  /// Tears the level down: cells back to the cell pool, enemies back to the mode's pool,
  /// floors hidden, walls, hero, mover and HUD reset.
  void Release();
  /// Recolours every enemy panel against the hero's ExpectedLevel, in tile order.
  void RefreshBossEnemyPanel();

  // Path resolution.

  /// Resolves a swipe and, when the hero moves, starts the play sequence (the state becomes
  /// Wait before this returns). A swipe that cannot move changes nothing.
  void MovePlayer(InputEvent swipe);
  /// The resolution step of MovePlayer without the play: from the hero's cell and expected
  /// level, fills the claimed list (enemies marked claimed) and, in mining, the mover's stops;
  /// `dest` and `level` receive the destination and the level after the swipe. Returns false
  /// when a stronger boss blocks the walk. The remaining count is not touched.
  bool ResolveSwipe(InputEvent swipe, engine::Vector2& dest, int& level);
  /// Walk one direction from `cellIndex` with running level `level`. True when the walk ends
  /// at the edge or a wall, false when a stronger boss blocks it; `cellIndex` then holds the
  /// destination and `level` the level after the enemies claimed on the way.
  bool CanPassPath_Left(engine::Vector2& cellIndex, int& level);
  bool CanPassPath_Right(engine::Vector2& cellIndex, int& level);
  bool CanPassPath_Up(engine::Vector2& cellIndex, int& level);
  bool CanPassPath_Down(engine::Vector2& cellIndex, int& level);
  /// Whether the hero gets past `enemy` at running `level`: claims it and raises `level`
  /// (true), passes an already claimed one (true), or is blocked by a stronger boss (false).
  bool TryAddEnemyOnPath(EnemyUnit* enemy, int& level);
  /// The world point where the hero stops to drill `enemy`, for the swipe being resolved.
  [[nodiscard]] engine::Vector3 CalculateMiningPos(const EnemyUnit* enemy) const;

  // Play sequence.

  /// Plays a resolved swipe: locks input, reserves the deaths, moves the hero and decides
  /// what follows once it has arrived.
  engine::Routine CoPlay_BySwipe(bool bMovable, int destLevel, engine::Vector2 destCellIndex);
  /// After the hero has arrived: wait for the next swipe, clear the level or fail it.
  void AfterMove(bool bMovable, int startLevel, engine::Vector2 destCellIndex);
  /// The clear sequence: the mode's finale, then the clear panel and the victory pose.
  engine::Routine CoEndLevel();
  engine::Routine CoEndLevel_Money();
  engine::Routine CoEndLevel_Mining();

  // Geometry, without side effects.

  /// Truncated (cellPos.y + cellPos.x × width), in 32-bit float math.
  [[nodiscard]] int ListIndex(engine::Vector2 cellPos) const;
  [[nodiscard]] static int ListIndex(engine::Vector2 cellPos, int boardWidth);
  /// (row, column) of a list index; (0, 0) for a width below 1.
  [[nodiscard]] engine::Vector2 CellIndex(int listIndex) const;
  [[nodiscard]] static engine::Vector2 CellIndex(int listIndex, int boardWidth);
  /// World point of a (possibly fractional) cell coordinate: (y + 0.5, 0, x + 0.5).
  [[nodiscard]] static engine::Vector3 BoardToWorldPos(engine::Vector2 cellPos);
  [[nodiscard]] static engine::Vector3 BoardToWorldPos(int row, int col);

  // Read accessors.

  [[nodiscard]] engine::Vector2 CurCellIndex() const { return _curCellIndex; }
  [[nodiscard]] int RemainEnemyCount() const { return _remainEnemyCount; }
  [[nodiscard]] const std::vector<engine::Ref<EnemyUnit>>& EnemyPawns() const {
    return _enemyPawns;
  }
  /// The enemies claimed by the swipe being played, in path order.
  [[nodiscard]] const std::vector<engine::Ref<EnemyUnit>>& EnemyOnPath() const {
    return _enemyOnPath;
  }
  /// Swipes that started a play sequence since the last Init.
  [[nodiscard]] int SwipesMoved() const { return _swipesMoved; }
  /// The level being played, as Init copied it.
  [[nodiscard]] const LevelInfo& CurrentLevel() const { return _levelInfo; }
  /// Where play stands, for the level tools' solver over RuleBoard(CurrentLevel()): the hero's
  /// cell and expected level and the enemies claimed so far (numbered in tile order, as the
  /// rule board numbers them).
  [[nodiscard]] LevelSolver::Position LivePosition() const;
  [[nodiscard]] int BoardWidth() const { return _boardWidth; }
  [[nodiscard]] int BoardHeight() const { return _boardHeight; }
  [[nodiscard]] engine::Vector3 CamPos_Normal() const { return _camPos_Normal; }
  [[nodiscard]] engine::Vector3 CamRot_Normal() const { return _camRot_Normal; }

  // Scene references. The scene builder hands over all of them with Wire; a setter replaces
  // one (tests build partial scenes).

  void Wire(const BoardDef& def);
  void SetPlane(engine::GameObject* plane);
  void SetWallMaker(Walls* wallMaker);
  void SetPlayer(PlayerUnit* player);
  void SetDirector(DirectingManager* director);
  void SetFloor(engine::Transform* floor);
  void SetMoveManager(MoveManager* moveManager);
  void SetWallParent(engine::Transform* wallParent);
  void SetEnemyParent(engine::Transform* enemyParent);
  void SetMainUI(MainUI* mainUI);
  void SetTestResolutionInit(bool fitToScreen) { _test_Resolution_Init = fitToScreen; }
  void SetMoneyConfetti(engine::GameObject* confetti);
  void SetFloorMining(engine::Transform* floor);
  void SetFloorWater(engine::Transform* water);

 protected:
  void OnDestroy() override;

 private:
  friend struct BoardTestAccess;

  engine::Routine CoInit(int stage);
  void Init_Vars();
  void Init_Cell(const LevelInfo& levelInfo);
  void Init_BackGround(const LevelInfo& levelInfo);
  void RegistInputEvent();

  void OnSwipe_Right(const std::any& param);
  void OnSwipe_Left(const std::any& param);
  void OnSwipe_Up(const std::any& param);
  void OnSwipe_Down(const std::any& param);

  /// The current mode of the game manager; None without one.
  [[nodiscard]] static GameMode CurrentMode();
  /// Sets the game manager's state, if there is one.
  static void SetGameState(GameState state);
  /// The enemy standing on a cell, or nullptr (empty cell, the hero).
  [[nodiscard]] static EnemyUnit* EnemyOnCell(const Cell* cell);
  /// Visits the cell at (row, col) of a walk: claims its enemy and raises the running level,
  /// or reports the boss that blocks.
  SwipeRule::Step VisitCell(int row, int col, int& level);
  /// The walk of CanPassPath_* in `direction`, by the swipe rule.
  bool Walk(SwipeRule::Direction direction, engine::Vector2& cellIndex, int& level);
  /// Mining mode: lists a stone and its stop point for the mover.
  void RecordStone(EnemyUnit* enemy);
  /// Puts an enemy's object back into the pool of `mode` under `key`.
  static void ReturnEnemyObject(GameMode mode, const engine::TemplateRef& key,
                                engine::GameObject* object);
  /// Starts waiting for one callback and returns the action that ends it.
  Action BeginWait(int slot);
  [[nodiscard]] bool WaitDone(int slot) const { return _waitDone[static_cast<std::size_t>(slot)]; }

  // Fields of the running level, in the order the level's life uses them.
  InputEvent _lastEvent = InputEvent::None;
  std::vector<Cell*> _cells;
  int _boardWidth = 0;
  int _boardHeight = 0;
  int _remainEnemyCount = 0;
  engine::Vector2 _curCellIndex{0.0f, 0.0f};
  engine::Ref<engine::GameObject> _plane;
  std::vector<engine::Ref<EnemyUnit>> _enemyOnPath;
  std::vector<engine::Ref<EnemyUnit>> _enemyPawns;
  engine::Ref<Walls> _wallMaker;
  engine::Ref<PlayerUnit> _player;
  engine::Ref<DirectingManager> _director;
  engine::Ref<engine::Transform> _floor;
  engine::Ref<MoveManager> _moveManager;
  engine::Ref<engine::Transform> _wallParent;
  engine::Ref<engine::Transform> _enemyParent;
  engine::Ref<MainUI> _mainUI;
  bool _test_Resolution_Init = false;
  engine::Ref<engine::GameObject> _moneyConfetti;
  engine::Ref<engine::Transform> _floor_Mining;
  engine::Ref<engine::Transform> _floor_Water;
  engine::Vector3 _camPos_Normal{0.0f, 0.0f, 0.0f};
  engine::Vector3 _camRot_Normal{0.0f, 0.0f, 0.0f};
  engine::Ref<EnemyUnit> _blockedBlock;

  // Working state of this implementation.
  LevelInfo _levelInfo;  // the level being built; its second step reads it a frame later
  bool _varsReady = false;
  int _swipesMoved = 0;
  engine::RoutineHandle _co_init;
  engine::RoutineHandle _co_play;
  engine::RoutineHandle _co_endLevel;
  // Callback waits of the play sequence (0: move, 1 and 2: the two failure displays, 3: zoom
  // and coins). A callback ends its wait only if it carries the wait's current ticket.
  static constexpr int WAIT_SLOTS = 4;
  std::uint32_t _waitTicket[WAIT_SLOTS] = {};
  bool _waitDone[WAIT_SLOTS] = {};
};

}  // namespace Tessellon::Common
