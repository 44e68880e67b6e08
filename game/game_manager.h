// The driver of the game scene: sets up the services at scene start, picks the mode and level
// from the persisted stage, hands the level to the board, owns the input event bus and runs the
// next-level and retry sequences.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/event_bus.h"
#include "game/game_mode.h"
#include "game/input_event.h"
#include "game/level/level_info.h"

class MoneyGameManager;

namespace Tessellon::Common {

class Board;
class EnemyPool;
class FadeUI;
class InputController;
class MiningGamePool;
class MoneyGamePool;
class PrefabSwaper;
class WallPool;

/// The scene services a game manager drives, handed over at once by GameManager::Wire. The
/// scene start checks them once and names every one that is missing.
struct GameManagerDef {
  EnemyPool* enemyPool = nullptr;
  WallPool* wallPool = nullptr;
  MoneyGamePool* moneyGamePool = nullptr;
  MiningGamePool* miningGamePool = nullptr;
  PrefabSwaper* swaper = nullptr;
  Board* gameBoard = nullptr;
  InputController* inputController = nullptr;
  ::MoneyGameManager* moneyGameManager = nullptr;
  FadeUI* fadeUI = nullptr;
};

class GameManager : public engine::Behaviour {
 public:
  /// Preference keys of the stage and of each mode's next level.
  static constexpr std::string_view STAGE_KEY = "last_stage";
  static constexpr std::string_view MONEY_MODE_STAGE_KEY = "money_mode_stage";
  static constexpr std::string_view MINING_MODE_STAGE_KEY = "mining_mode_stage";
  /// Resource path of level n: "LevelInfos/Level{n}".
  static constexpr std::string_view LEVEL_PATH_PREFIX = "LevelInfos/Level";

  /// The registered game manager, or nullptr.
  [[nodiscard]] static GameManager* Instance() { return _instance.Get(); }
  /// The registered game manager's mode; None when there is none.
  [[nodiscard]] static GameMode CurrentMode();

  /// The current play mode, read by every presentation part.
  GameMode Mode = GameMode::None;

  [[nodiscard]] GameState State() const { return _state; }
  void SetState(GameState state) { _state = state; }
  /// The state becomes InGame.
  void StartGame() { _state = GameState::InGame; }

  /// The bus swipes are raised on; nullptr until Init_Vars made it.
  [[nodiscard]] EventBus<InputEvent>* InputEventBus() { return _inputEventBus.get(); }

  /// Starts CoNextLevel (stopping a running one first).
  void NextLevel();
  /// Starts CoRetry (stopping a running one first).
  void Retry();
  /// Releases the board, waits a frame, advances the stage and the mode counter of the level
  /// just played, sets up the next level and starts the game.
  engine::Routine CoNextLevel();
  /// Releases the board, waits a frame, sets up the same level again and starts the game.
  engine::Routine CoRetry();

  /// The mode of stage s: blocks of five stages, mining for even blocks ((s - 1) / 5 truncated),
  /// money for odd ones.
  [[nodiscard]] static GameMode ModeForStage(int stage);
  /// Applies the stage rule: sets Mode and, for mining, the hero's attack type to Slice.
  /// Loads nothing.
  void Init_TempSetting(int stage);
  /// Registers this manager (if none is), makes and clears the input event bus (so the board
  /// registers its swipe handlers again) and registers the money-mode manager (if none is).
  void Init_Vars();
  /// Level set-up: the mode from the stage, the level of that mode's counter (falling back to
  /// level 1 when it is missing or invalid), Board::Init and InputController::Init. Reads the
  /// override file instead when one is set. On total failure sets LevelLoadFailed().
  void SetGameSetting();

  /// Overall stage, 1-based ("last_stage", default 1); read and written on every access.
  [[nodiscard]] static int Stage();
  static void SetStage(int stage);
  /// Next money-mode level ("money_mode_stage", default 1).
  [[nodiscard]] static int MoneyModeStage();
  static void SetMoneyModeStage(int stage);
  /// Next mining-mode level ("mining_mode_stage", default 1).
  [[nodiscard]] static int MiningModeStage();
  static void SetMiningModeStage(int stage);

  /// The level set-up reads this file in place of the series asset (same checks, no fallback).
  /// An empty path turns the override off.
  void SetLevelFileOverride(std::filesystem::path file) { _levelFileOverride = std::move(file); }
  [[nodiscard]] const std::filesystem::path& LevelFileOverride() const {
    return _levelFileOverride;
  }
  /// The last level set-up could not load any level; the board was not built.
  [[nodiscard]] bool LevelLoadFailed() const { return _levelLoadFailed; }
  /// Why (the loader's error line); empty when the last set-up succeeded.
  [[nodiscard]] const std::string& LevelLoadError() const { return _levelLoadError; }
  /// The level handed to the board by the last set-up (kept alive while the board builds it),
  /// or nullptr.
  [[nodiscard]] const LevelInfo* CurrentLevelInfo() const { return _levelInfo.get(); }
  /// Number of the series asset the last set-up loaded (0 for an override file or none).
  [[nodiscard]] int CurrentLevelNumber() const { return _levelNumber; }

  /// Reads level n of the series ("LevelInfos/Level{n}") with the template swapper's names;
  /// nullopt when it is missing (no message) or invalid (the loader's line in `*error`). The
  /// file found is stored in `*located` when given.
  [[nodiscard]] static std::optional<LevelInfo> LoadSeriesLevel(
      int n, std::string* error, std::filesystem::path* located = nullptr);

  [[nodiscard]] Board* GameBoard() const;
  [[nodiscard]] EnemyPool* GetEnemyPool() const;
  [[nodiscard]] InputController* GetInputController() const;

  // Scene references. The scene builder hands over all of them with Wire; a setter replaces
  // one (tests build partial scenes).
  void Wire(const GameManagerDef& def);
  void SetEnemyPool(EnemyPool* pool);
  void SetWallPool(WallPool* pool);
  void SetMoneyGamePool(MoneyGamePool* pool);
  void SetMiningGamePool(MiningGamePool* pool);
  void SetSwaper(PrefabSwaper* swaper);
  void SetGameBoard(Board* board);
  void SetInputController(InputController* inputController);
  void SetMoneyGameManager(::MoneyGameManager* moneyGameManager);
  void SetFadeUI(FadeUI* fadeUI);

 protected:
  void Start() override;

 private:
  /// The scene start sequence; stops with a log line naming any missing reference.
  engine::Routine CoStart();
  /// Logs every missing scene reference; true when all are set.
  bool CheckReferences(std::string_view method) const;
  /// Loads the level for the current mode (or the override) into _levelInfo. With `reuse`, the
  /// level already loaded is kept when it is the same one (mode, file and number unchanged),
  /// so a retry reads and parses nothing.
  bool LoadLevelForMode(bool reuse = false);
  /// SetGameSetting for a retry: the same level again, from the copy already parsed.
  void SetGameSettingForRetry();
  void SetUpLevel(bool reuse);
  /// Records a set-up that loaded no level; logs `message` unless that was done already.
  void FailLevelLoad(std::string message, bool alreadyLogged);

  static engine::Ref<GameManager> _instance;

  engine::Ref<EnemyPool> _enemyPool;
  engine::Ref<WallPool> _wallPool;
  engine::Ref<MoneyGamePool> _moneyGamePool;
  engine::Ref<MiningGamePool> _miningGamePool;
  engine::Ref<PrefabSwaper> _swaper;
  engine::Ref<Board> _gameBoard;
  engine::Ref<InputController> _inputController;
  engine::Ref<::MoneyGameManager> _moneyGameManager;
  engine::Ref<FadeUI> _fadeUI;
  GameState _state = GameState::None;
  std::unique_ptr<EventBus<InputEvent>> _inputEventBus;

  std::filesystem::path _levelFileOverride;
  std::shared_ptr<const LevelInfo> _levelInfo;
  int _levelNumber = 0;
  // What _levelInfo was loaded for and from: a retry of the same, unchanged file reuses it.
  struct FileStamp {
    std::int64_t modifiedNs = 0;
    std::int64_t size = -1;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  [[nodiscard]] static std::optional<FileStamp> StampOf(const std::filesystem::path& file);
  void RememberLevelFile(const std::filesystem::path& file);
  GameMode _levelInfoMode = GameMode::None;
  std::filesystem::path _levelInfoOverride;
  std::filesystem::path _levelInfoFile;
  std::optional<FileStamp> _levelInfoStamp;
  bool _levelLoadFailed = false;
  std::string _levelLoadError;
  engine::RoutineHandle _startRoutine;
  engine::RoutineHandle _nextLevelRoutine;
  engine::RoutineHandle _retryRoutine;
};

}  // namespace Tessellon::Common
