// Board: playing a resolved swipe out and ending the level (cleared with the mode's finale,
// or failed).
#include <cstddef>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/units/enemy_unit.h"
#include "game/game_manager.h"
#include "game/presentation/main_ui.h"
#include "game/board/move_manager.h"
#include "game/units/player_unit.h"
#include "game/modes/money/stacked_coin.h"

namespace Tessellon::Common {

namespace {

// A callback from a behaviour's routine never comes once that behaviour is gone or hidden
// (hiding stops its routines), so waits on it end early instead of hanging the level.
bool CanCallBack(const engine::Behaviour* source) {
  return source != nullptr && source->GetGameObject()->ActiveInHierarchy();
}

}  // namespace

Action Board::BeginWait(int slot) {
  // Ref + ticket + slot stay within the 16 bytes an Action holds without allocating.
  const auto s = static_cast<std::uint32_t>(slot);
  _waitDone[s] = false;
  const std::uint32_t ticket = ++_waitTicket[s];
  const engine::Ref<Board> self(this);
  return [self, ticket, s] {
    Board* board = self.Get();
    if (board != nullptr && board->_waitTicket[s] == ticket) board->_waitDone[s] = true;
  };
}

engine::Routine Board::CoPlay_BySwipe(bool bMovable, int destLevel,
                                      engine::Vector2 destCellIndex) {
  SetGameState(GameState::Wait);

  // Hit sounds rise from pitch 0.5 along the path, staying below 2.
  const std::size_t count = _enemyOnPath.size();
  for (std::size_t i = 0; i < count; ++i) {
    EnemyUnit* enemy = _enemyOnPath[i].Get();
    if (enemy == nullptr) continue;
    enemy->ReserveDeath(0.5f + 1.5f * static_cast<float>(i) / static_cast<float>(count));
  }

  PlayerUnit* player = _player.Get();
  if (player == nullptr) {
    engine::Debug::LogError("[Board - CoPlay_BySwipe] _player is not set");
    _co_play = {};
    co_return;
  }
  const int startLevel = player->ExpectedLevel();
  player->SetExpectedLevel(destLevel);

  const engine::Vector3 destPos = BoardToWorldPos(destCellIndex);
  const GameMode mode = CurrentMode();
  Action arrived = BeginWait(0);
  if (MoveManager* mover = _moveManager.Get(); mover != nullptr) {
    if (mode == GameMode::Mining) {
      mover->MovePlayer_Mining(destPos, nullptr, std::move(arrived));
    } else {
      mover->MovePlayer(destPos, nullptr, std::move(arrived));
    }
  } else {
    engine::Debug::LogError("[Board - CoPlay_BySwipe] _moveManager is not set");
    arrived();
  }
  while (!WaitDone(0) && CanCallBack(_moveManager.Get())) co_await engine::NextFrame{};

  if (bMovable || mode != GameMode::Mining) {
    AfterMove(bMovable, startLevel, destCellIndex);
    _co_play = {};
    co_return;
  }

  // A blocked mining swipe: the hero drills the boss stone in vain before it fails.
  if (PlayerUnit* hero = _player.Get(); hero != nullptr) {
    hero->Ani_DrillVibrate();
    Action stoneShown = BeginWait(1);
    Action heroShown = BeginWait(2);
    if (EnemyUnit* block = _blockedBlock.Get(); block != nullptr) {
      block->Mining_Directing(hero->Level(), std::move(stoneShown));
    } else {
      stoneShown();
    }
    hero->MiningFailDirecting(std::move(heroShown));
    const auto stoneDone = [this] { return WaitDone(1) || !CanCallBack(_blockedBlock.Get()); };
    const auto heroDone = [this] { return WaitDone(2) || !CanCallBack(_player.Get()); };
    while (!(stoneDone() && heroDone())) co_await engine::NextFrame{};
  }
  if (PlayerUnit* hero = _player.Get(); hero != nullptr) hero->Ani_Idle();
  if (EnemyUnit* block = _blockedBlock.Get(); block != nullptr) {
    block->SetActivateMiningEffect(false);
  }
  AfterMove(false, startLevel, destCellIndex);
  _co_play = {};
}

void Board::AfterMove(bool bMovable, int /*startLevel*/, engine::Vector2 destCellIndex) {
  PlayerUnit* player = _player.Get();
  if (!bMovable) {
    // Stopped by a stronger boss: the only way to lose a level.
    if (player != nullptr) player->Death();
    if (MainUI* ui = _mainUI.Get(); ui != nullptr) ui->SetResultUI(false);
    SetGameState(GameState::EndGame);
    return;
  }
  if (_remainEnemyCount != 0) {
    _curCellIndex = destCellIndex;
    if (player != nullptr) player->Ani_Idle();
    SetGameState(GameState::InGame);
    return;
  }
  // Cleared: the state stays Wait until the finale ends.
  if (!_co_endLevel.IsNone()) StopCoroutine(_co_endLevel);
  _co_endLevel = StartCoroutine(CoEndLevel());
}

engine::Routine Board::CoEndLevel() {
  const GameMode mode = CurrentMode();
  if (mode == GameMode::Mining) {
    co_await CoEndLevel_Mining();
  } else if (mode == GameMode::Money) {
    co_await CoEndLevel_Money();
  }
  if (MainUI* ui = _mainUI.Get(); ui != nullptr) ui->SetResultUI(true);
  if (PlayerUnit* player = _player.Get(); player != nullptr) player->Ani_Win();
  SetGameState(GameState::EndGame);
  _co_endLevel = {};
}

engine::Routine Board::CoEndLevel_Money() {
  if (PlayerUnit* player = _player.Get(); player != nullptr) player->Ani_Idle();
  co_await engine::NextFrame{};

  float timer = 0.0f;
  while (timer < ENDLEVEL_MONEY_WAIT_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    co_await engine::NextFrame{};
  }

  // Let every coin land on the stack first.
  while (StackedCoin::_flyingCount != 0) co_await engine::NextFrame{};

  // A camera already pulled back during the level is not zoomed out again.
  if (DirectingManager* director = _director.Get(); director != nullptr && !director->IsZoom()) {
    director->ZoomOutOneUnit(BeginWait(3));
    while (!WaitDone(3) && CanCallBack(_director.Get())) co_await engine::NextFrame{};
  }

  if (PlayerUnit* player = _player.Get(); player != nullptr) {
    player->CoinMoveForPurchase(BeginWait(3));
    while (!WaitDone(3) && CanCallBack(_player.Get())) co_await engine::NextFrame{};
  }

  if (Common::AcadeIdleBlock* block = AcadeIdleBlock(); block != nullptr) {
    block->AppearPurchase();
  } else {
    engine::Debug::LogError("[Board - CoEndLevel_Money] there is no idle purchase block");
  }
  if (engine::GameObject* confetti = _moneyConfetti.Get(); confetti != nullptr) {
    confetti->SetActive(true);
  }
}

engine::Routine Board::CoEndLevel_Mining() {
  float timer = 0.0f;
  engine::Vector3 base{0.0f, 0.0f, 0.0f};
  if (engine::Transform* water = _floor_Water.Get(); water != nullptr) {
    base = water->LocalPosition();
    water->SetLocalPosition(engine::Vector3{base.x, WATER_HEIGHT_MIN, base.z});
    water->GetGameObject()->SetActive(true);
  }

  while (timer < ENDLEVEL_MINING_WAIT_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    co_await engine::NextFrame{};
  }

  // From the top-down play pose to the tilted pose prepared at the build.
  if (DirectingManager* director = _director.Get(); director != nullptr) {
    co_await director->MoveCamera(_camPos_Normal, _camRot_Normal);
  }

  timer = 0.0f;
  while (timer < ENDLEVEL_MINING_WATER_FILL_UP_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    if (engine::Transform* water = _floor_Water.Get(); water != nullptr) {
      const float t = engine::Clamp01(timer / ENDLEVEL_MINING_WATER_FILL_UP_TIME);
      water->SetLocalPosition(engine::Vector3{
          base.x, engine::Lerp(WATER_HEIGHT_MIN, WATER_HEIGHT_MAX, t), base.z});
    }
    co_await engine::NextFrame{};
  }
  if (engine::Transform* water = _floor_Water.Get(); water != nullptr) {
    water->SetLocalPosition(engine::Vector3{base.x, WATER_HEIGHT_MAX, base.z});
  }
}

}  // namespace Tessellon::Common
