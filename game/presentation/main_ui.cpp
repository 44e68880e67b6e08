// The in-game screen.
#include "game/presentation/main_ui.h"

#include <iterator>

#include <fmt/format.h>

#include "engine/log.h"
#include "game/game_manager.h"
#include "game/board/board.h"
#include "game/level/level_info.h"
#include "game/par_record.h"
#include "game/presentation/par_view.h"
#include "game/presentation/swipe_hint.h"

namespace Tessellon::Common {

namespace {

// Runs the in-game screen one level at a time. Init resets the panels and labels and keeps the
// par, SetResultUI opens one result panel, filling the par line before a clear, and OnButtonEvent
// hands over to the game manager's routines. The hint and the par view are optional and skipped
// quietly, while the widgets with a bit below are logged once each when missing.
constexpr unsigned MISSING_CLEAR = 1u << 0;
constexpr unsigned MISSING_FAIL = 1u << 1;
constexpr unsigned MISSING_STAGE = 1u << 2;
constexpr unsigned MISSING_REMAIN = 1u << 3;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* go = object.Get(); go != nullptr) go->SetActive(shown);
}

bool IsShown(const engine::Ref<engine::GameObject>& object) {
  const engine::GameObject* go = object.Get();
  return go != nullptr && go->ActiveSelf();
}

}  // namespace

bool MainUI::HasWidget(bool present, unsigned bit, const char* method, const char* field) {
  if (present) return true;
  if ((_reported & bit) == 0) {
    _reported |= bit;
    engine::Debug::LogErrorFormat("[MainUI - {}] {} is not set on '{}'", method, field,
                                  GetGameObject()->Name());
  }
  return false;
}

void MainUI::Init(const LevelInfo& levelInfo, int stage) {
  // Kept for ShowPar, which runs at the clear and is not given the level info.
  _par = levelInfo.LimitCount;
  if (SwipeHint* hint = _swipeHint.Get(); hint != nullptr) hint->BeginLevel();
  if (ParView* par = _parView.Get(); par != nullptr) par->Hide();
  // Called only for its report; SetShown copes with a missing panel by itself.
  HasWidget(static_cast<bool>(GO_ClearPanel), MISSING_CLEAR, "Init", "GO_ClearPanel");
  HasWidget(static_cast<bool>(GO_FailPanel), MISSING_FAIL, "Init", "GO_FailPanel");
  SetShown(GO_ClearPanel, false);
  SetShown(GO_FailPanel, false);
  engine::Label* stageLabel = TMP_Stage.Get();
  HasWidget(stageLabel != nullptr, MISSING_STAGE, "Init", "TMP_Stage");
  if (GameManager::CurrentMode() == GameMode::Money) {
    if (stageLabel != nullptr) stageLabel->GetGameObject()->SetActive(false);
    // Leaves before SetRemainCount, so in this mode the remaining-swipes label keeps the text it
    // had.
    return;
  }
  if (stageLabel != nullptr) {
    // An earlier Init in the money mode may have switched the label off.
    stageLabel->GetGameObject()->SetActive(true);
    _textBuffer.clear();
    fmt::format_to(std::back_inserter(_textBuffer), fmt::runtime(STAGE_FORMAT), stage);
    stageLabel->SetText(_textBuffer);
  }
  SetRemainCount(levelInfo.LimitCount);
}

void MainUI::Release() {
  SetShown(GO_ClearPanel, false);
  SetShown(GO_FailPanel, false);
  if (SwipeHint* hint = _swipeHint.Get(); hint != nullptr) hint->Hide();
}

void MainUI::SetResultUI(bool isClear) {
  if (isClear) ShowPar();
  SetShown(isClear ? GO_ClearPanel : GO_FailPanel, true);
}

void MainUI::ShowPar() {
  ParView* view = _parView.Get();
  if (view == nullptr) return;
  const GameManager* manager = GameManager::Instance();
  const Board* board = manager != nullptr ? manager->GameBoard() : nullptr;
  if (board == nullptr) {
    view->Hide();
    return;
  }
  const SwipeHint* hint = _swipeHint.Get();
  const int hints = hint != nullptr ? hint->HintsUsed() : 0;
  // A board was found, so `manager` is not null here. Without an override file, level 7 is offered
  // as 7 and the last argument of Show is true; with one, the level is 0 and that argument is
  // false.
  const int level = manager->LevelFileOverride().empty() ? manager->CurrentLevelNumber() : 0;
  // Offered before Show, which needs the outcome. Each call of SetResultUI(true) that gets this
  // far makes an offer.
  const ParRecord::Outcome record = ParRecord::Offer(level, board->SwipesMoved(), hints);
  view->Show(board->SwipesMoved(), _par, hints, record, level >= 1);
}

void MainUI::SetParView(ParView* view) { _parView = view; }

void MainUI::SetSwipeHint(SwipeHint* hint) { _swipeHint = hint; }

void MainUI::SetRemainCount(int remain) {
  engine::Label* label = TMP_Remain.Get();
  if (!HasWidget(label != nullptr, MISSING_REMAIN, "SetRemainCount", "TMP_Remain")) return;
  _textBuffer.clear();
  fmt::format_to(std::back_inserter(_textBuffer), fmt::runtime(REMAIN_FORMAT), remain);
  label->SetText(_textBuffer);
}

void MainUI::OnButtonEvent(engine::Button* button) {
  // Needed before the comparisons: an unset button reference also yields null and would match a
  // null argument.
  if (button == nullptr) return;
  const bool next = button == BTN_NextLevel.Get();
  const bool retry = button == BTN_Retry.Get();
  if (!next && !retry) return;
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) {
    engine::Debug::LogError("[MainUI - OnButtonEvent] GameManager is not registered");
    return;
  }
  // The manager hosts the routine, so it does not depend on this screen staying active.
  if (next) manager->StartCoroutine(manager->CoNextLevel());
  if (retry) manager->StartCoroutine(manager->CoRetry());
}

// Can be true together with IsFailShown, since SetResultUI opens one panel without closing the
// other; Init and Release close both.
bool MainUI::IsClearShown() const { return IsShown(GO_ClearPanel); }

bool MainUI::IsFailShown() const { return IsShown(GO_FailPanel); }

}  // namespace Tessellon::Common
