// The game scene's driver: scene start, stage rule, level set-up and the level transitions.
#include "game/game_manager.h"

#include <sys/stat.h>

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "core/audio/audio_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "game/units/attack_type.h"
#include "game/presentation/audio_helper.h"
#include "game/board/board.h"
#include "game/board/cell_pool.h"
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

namespace Tessellon::Common {

// Drives the game scene from start-up through each level. CoStart checks the references, prepares
// the pools and sets up the first level; NextLevel and Retry release the board, wait a frame and
// set up again. All three meet in SetUpLevel, which derives the mode from the stage, loads that
// mode's level and hands it to the board. The overall stage and each mode's own level number are
// separate stored keys. A failed load is kept in _levelLoadFailed, which the routines test before
// they start play.
engine::Ref<GameManager> GameManager::_instance;

GameMode GameManager::CurrentMode() {
  const GameManager* manager = Instance();
  return manager != nullptr ? manager->Mode : GameMode::None;
}

// ---- Scene start ---------------------------------------------------------------------------

void GameManager::Start() { _startRoutine = StartCoroutine(CoStart()); }

// Logs each unset reference instead of stopping at the first. CoStart uses these pointers without
// further checks, so a reference added there needs an entry in this table too.
bool GameManager::CheckReferences(std::string_view method) const {
  struct Field {
    const char* name;
    bool set;
  };
  const Field fields[] = {
      {"_enemyPool", static_cast<bool>(_enemyPool)},
      {"_wallPool", static_cast<bool>(_wallPool)},
      {"_moneyGamePool", static_cast<bool>(_moneyGamePool)},
      {"_miningGamePool", static_cast<bool>(_miningGamePool)},
      {"_swaper", static_cast<bool>(_swaper)},
      {"_gameBoard", static_cast<bool>(_gameBoard)},
      {"_inputController", static_cast<bool>(_inputController)},
      {"_moneyGameManager", static_cast<bool>(_moneyGameManager)},
      {"_fadeUI", static_cast<bool>(_fadeUI)},
  };
  bool complete = true;
  for (const Field& field : fields) {
    if (field.set) continue;
    engine::Debug::LogErrorFormat("[GameManager - {}] {} is not set", method, field.name);
    complete = false;
  }
  return complete;
}

engine::Routine GameManager::CoStart() {
  if (!CheckReferences("Start")) co_return;
  engine::Application::SetTargetFrameRate(60);
  _fadeUI->Init();
  Corvantis::Core::Audio::AudioManager::Init(64, 64, 32);
  AudioHelper::CacheCues();
  // Creates and clears the event bus before the level is set up, so that handlers registered
  // during set-up are not wiped.
  Init_Vars();
  _enemyPool->Init();
  _wallPool->Init();
  _moneyGamePool->Init();
  _miningGamePool->Init();
  CellPool::Instance().Init();
  // Level files name templates that are looked up through the swapper, so it is initialised before
  // the first level is read.
  _swaper->Init();
  SetGameSetting();
  co_await engine::NextFrame{};
  if (!_levelLoadFailed) StartGame();
  _startRoutine = {};
}

void GameManager::Init_Vars() {
  if (!_instance) _instance = this;
  if (!_inputEventBus) _inputEventBus = std::make_unique<EventBus<InputEvent>>();
  _inputEventBus->ClearAll();
  // The board's handlers went with the cleared registrations: let the next build register
  // them again (only the registered manager's bus is the one the board listens on).
  if (_instance.Get() == this) Board::isInitEvent = false;
  // Initialises this scene's money manager only when none is registered yet.
  if (::MoneyGameManager::Instance() == nullptr) {
    if (::MoneyGameManager* money = _moneyGameManager.Get()) money->Init();
  }
}

// ---- Stage rule and level set-up -----------------------------------------------------------

GameMode GameManager::ModeForStage(int stage) {
  // Truncates toward zero: stage 0 is block 0. Wide enough for any stored stage.
  const std::int64_t block = (static_cast<std::int64_t>(stage) - 1) / 5;
  // Stages 1 to 5 are block 0 and play Mining, 6 to 10 are block 1 and play Money, 11 to 15 are
  // Mining again.
  return block % 2 == 0 ? GameMode::Mining : GameMode::Money;
}

// Sets Mode first, because the level key and the walls are both chosen by it. Only Mining also
// changes the hero's attack type.
void GameManager::Init_TempSetting(int stage) {
  Mode = ModeForStage(stage);
  if (Mode != GameMode::Mining) return;
  if (Board* board = _gameBoard.Get()) {
    if (PlayerUnit* player = board->Player()) player->SetAttackType(AttackType::Slice);
  }
}

namespace {

// Level files name the sword-mode templates; the template swapper knows them by name.
engine::TemplateRef FindSabrelTemplate(std::string_view name) {
  const PrefabSwaper* swaper = PrefabSwaper::Instance();
  return swaper != nullptr ? swaper->FindSabrelPrefab(name) : nullptr;
}

}  // namespace

// Tells two failures apart: when no file is found, `error` is left untouched, and when a file is
// found but cannot be read, it receives the reader's message. `located` is filled in as soon as
// the file is found, even if reading it then fails.
std::optional<LevelInfo> GameManager::LoadSeriesLevel(int n, std::string* error,
                                                      std::filesystem::path* located) {
  engine::ResourceCache* resources = engine::Resources::Current();
  if (resources == nullptr) return std::nullopt;
  const std::string path = fmt::format("{}{}", LEVEL_PATH_PREFIX, n);
  const std::optional<std::filesystem::path> file = resources->Locate(path, {".json"});
  if (!file) return std::nullopt;
  if (located != nullptr) *located = *file;
  std::string readError;
  std::optional<LevelInfo> info = LevelFile::Read(*file, &FindSabrelTemplate, &readError);
  if (!info && error != nullptr) *error = std::move(readError);
  return info;
}

// `alreadyLogged` avoids printing the same message twice. Dropping the level here also means that
// a later retry cannot reuse it.
void GameManager::FailLevelLoad(std::string message, bool alreadyLogged) {
  if (!alreadyLogged) engine::Debug::LogError(message);
  _levelLoadFailed = true;
  _levelLoadError = std::move(message);
  _levelInfo.reset();
  _levelNumber = 0;
}

std::optional<GameManager::FileStamp> GameManager::StampOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  FileStamp stamp;
  // Seconds and nanoseconds are joined into one count, so two writes within the same second can
  // still differ.
  stamp.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                     static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  stamp.size = static_cast<std::int64_t>(status.st_size);
  // Tells a replaced file from the old one even when size and time agree.
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  return stamp;
}

// Records what the loaded level depended on: mode, override, file and file state. The reuse test
// in LoadLevelForMode compares against these, so this must follow each successful load.
void GameManager::RememberLevelFile(const std::filesystem::path& file) {
  _levelInfoMode = Mode;
  _levelInfoOverride = _levelFileOverride;
  _levelInfoFile = file;
  _levelInfoStamp = StampOf(file);
}

bool GameManager::LoadLevelForMode(bool reuse) {
  // Each mode counts its levels under its own key, so Mode must already be set for this stage.
  const std::string_view key =
      Mode == GameMode::Mining ? MINING_MODE_STAGE_KEY : MONEY_MODE_STAGE_KEY;
  // The same level from the same file, untouched since it was read: nothing to read again.
  if (reuse && _levelInfo != nullptr && !_levelLoadFailed && _levelInfoMode == Mode &&
      _levelInfoOverride == _levelFileOverride &&
      (!_levelFileOverride.empty() || engine::Preferences::GetInt(key, 1) == _levelNumber) &&
      _levelInfoStamp.has_value() && StampOf(_levelInfoFile) == _levelInfoStamp) {
    // A series level must also still match its stored number; an override has none. The has_value
    // test is needed because two empty stamps compare equal, which would make a file that cannot
    // be examined look unchanged.
    return true;
  }
  _levelLoadFailed = false;
  _levelLoadError.clear();
  _levelNumber = 0;

  // An override file replaces the series completely: if it cannot be read, the load fails without
  // trying level 1.
  if (!_levelFileOverride.empty()) {
    std::string error;
    std::optional<LevelInfo> info =
        LevelFile::Read(_levelFileOverride, &FindSabrelTemplate, &error);
    if (!info) {
      FailLevelLoad(std::move(error), false);
      return false;
    }
    _levelInfo = std::make_shared<const LevelInfo>(std::move(*info));
    RememberLevelFile(_levelFileOverride);
    return true;
  }
  // A broken file counts as a missing one; its own error line says what is wrong with it.
  std::string error;
  std::filesystem::path located;
  auto load = [&error, &located](int number) {
    // Cleared for each attempt, so that after a fallback the text describes only the last file
    // tried.
    error.clear();
    std::optional<LevelInfo> loaded = LoadSeriesLevel(number, &error, &located);
    if (!loaded && !error.empty()) engine::Debug::LogError(error);
    return loaded;
  };
  int n = engine::Preferences::GetInt(key, 1);
  std::optional<LevelInfo> info = load(n);
  if (!info) {
    engine::Debug::LogWarning("[GameManager - Start] LevelInfo is null");
    // If the stored number is 37 and that level cannot be loaded, the key goes back to 1 and level
    // 1 is tried. When the number was already 1, the same file is not tried a second time.
    engine::Preferences::SetInt(key, 1);
    if (n != 1) info = load(1);
    n = 1;
  }
  if (!info) {
    // An empty text means that no file was found. Otherwise the file was broken and the loader
    // above has already logged why.
    if (error.empty()) {
      FailLevelLoad(fmt::format("[GameManager - Start] the level asset {}1 cannot be found",
                                LEVEL_PATH_PREFIX),
                    false);
    } else {
      FailLevelLoad(std::move(error), true);
    }
    return false;
  }
  _levelInfo = std::make_shared<const LevelInfo>(std::move(*info));
  // The number actually loaded, so 1 after a fallback, matching the key that was just reset.
  _levelNumber = n;
  RememberLevelFile(located);
  return true;
}

void GameManager::SetGameSetting() { SetUpLevel(false); }

void GameManager::SetGameSettingForRetry() { SetUpLevel(true); }

// The mode comes first, since it selects the level key, then the level, then the board, and input
// last.
void GameManager::SetUpLevel(bool reuse) {
  const int stage = Stage();
  Init_TempSetting(stage);
  // A failed load leaves the board and input without Init, which is why callers check
  // _levelLoadFailed before StartGame.
  if (!LoadLevelForMode(reuse)) return;
  Board* board = _gameBoard.Get();
  if (board == nullptr) {
    engine::Debug::LogError("[GameManager - SetGameSetting] _gameBoard is not set");
    return;
  }
  board->Init(*_levelInfo, stage);
  if (InputController* input = _inputController.Get()) input->Init();
}

// ---- Level transitions ---------------------------------------------------------------------

void GameManager::NextLevel() {
  // The stage keys change only after the routine's frame wait. A second call during that wait
  // restarts the routine, and the stage still advances by one.
  if (!_nextLevelRoutine.IsNone()) StopCoroutine(_nextLevelRoutine);
  _nextLevelRoutine = {};
  _nextLevelRoutine = StartCoroutine(CoNextLevel());
}

void GameManager::Retry() {
  if (!_retryRoutine.IsNone()) StopCoroutine(_retryRoutine);
  _retryRoutine = {};
  _retryRoutine = StartCoroutine(CoRetry());
}

engine::Routine GameManager::CoNextLevel() {
  if (Board* board = _gameBoard.Get()) {
    // Runs while Mode is still that of the finished level; Walls::Release, for one, picks what to
    // hide by it.
    board->Release();
  } else {
    engine::Debug::LogError("[GameManager - CoNextLevel] _gameBoard is not set");
    _nextLevelRoutine = {};
    co_return;
  }
  co_await engine::NextFrame{};
  // The keys come from the preferences, which a player can edit: the largest int stays put.
  const auto next = [](int n) { return n < std::numeric_limits<int>::max() ? n + 1 : n; };
  SetStage(next(Stage()));
  // Mode still belongs to the finished level here, so its own counter advances. Finishing stage 5
  // in Mining moves the stage to 6 and the Mining number up by one, while the Money number stays
  // where it was.
  if (Mode == GameMode::Money) {
    SetMoneyModeStage(next(MoneyModeStage()));
  } else if (Mode == GameMode::Mining) {
    SetMiningModeStage(next(MiningModeStage()));
  }
  // Works out Mode anew from the stage just stored, so it must come after the keys are written.
  SetGameSetting();
  if (!_levelLoadFailed) StartGame();
  _nextLevelRoutine = {};
}

engine::Routine GameManager::CoRetry() {
  if (Board* board = _gameBoard.Get()) {
    board->Release();
  } else {
    engine::Debug::LogError("[GameManager - CoRetry] _gameBoard is not set");
    _retryRoutine = {};
    co_return;
  }
  co_await engine::NextFrame{};
  // No key is advanced, so the same level comes back, without reading its file again if that is
  // unchanged.
  SetGameSettingForRetry();
  if (!_levelLoadFailed) StartGame();
  _retryRoutine = {};
}

// ---- Persisted stage keys ------------------------------------------------------------------

int GameManager::Stage() { return engine::Preferences::GetInt(STAGE_KEY, 1); }
// This number selects the mode only; which level file is loaded depends on the mode's own key.
void GameManager::SetStage(int stage) { engine::Preferences::SetInt(STAGE_KEY, stage); }
int GameManager::MoneyModeStage() { return engine::Preferences::GetInt(MONEY_MODE_STAGE_KEY, 1); }
void GameManager::SetMoneyModeStage(int stage) {
  engine::Preferences::SetInt(MONEY_MODE_STAGE_KEY, stage);
}
int GameManager::MiningModeStage() {
  return engine::Preferences::GetInt(MINING_MODE_STAGE_KEY, 1);
}
void GameManager::SetMiningModeStage(int stage) {
  engine::Preferences::SetInt(MINING_MODE_STAGE_KEY, stage);
}

// ---- Scene references ----------------------------------------------------------------------

Board* GameManager::GameBoard() const { return _gameBoard.Get(); }
EnemyPool* GameManager::GetEnemyPool() const { return _enemyPool.Get(); }
InputController* GameManager::GetInputController() const { return _inputController.Get(); }

// Copies the references without checking them. CoStart does the check, so wiring has to be
// complete before the scene starts.
void GameManager::Wire(const GameManagerDef& def) {
  _enemyPool = def.enemyPool;
  _wallPool = def.wallPool;
  _moneyGamePool = def.moneyGamePool;
  _miningGamePool = def.miningGamePool;
  _swaper = def.swaper;
  _gameBoard = def.gameBoard;
  _inputController = def.inputController;
  _moneyGameManager = def.moneyGameManager;
  _fadeUI = def.fadeUI;
}

// CoStart initialises the pool that is set when it runs; one given later gets no Init from this
// class.
void GameManager::SetEnemyPool(EnemyPool* pool) { _enemyPool = pool; }
void GameManager::SetWallPool(WallPool* pool) { _wallPool = pool; }
void GameManager::SetMoneyGamePool(MoneyGamePool* pool) { _moneyGamePool = pool; }
void GameManager::SetMiningGamePool(MiningGamePool* pool) { _miningGamePool = pool; }
void GameManager::SetSwaper(PrefabSwaper* swaper) { _swaper = swaper; }
void GameManager::SetGameBoard(Board* board) { _gameBoard = board; }
void GameManager::SetInputController(InputController* inputController) {
  _inputController = inputController;
}
void GameManager::SetMoneyGameManager(::MoneyGameManager* moneyGameManager) {
  _moneyGameManager = moneyGameManager;
}
void GameManager::SetFadeUI(FadeUI* fadeUI) { _fadeUI = fadeUI; }

}  // namespace Tessellon::Common
