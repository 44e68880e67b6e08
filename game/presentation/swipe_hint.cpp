// The hint, solved on the live board: the level as built, the hero's cell and expected level,
// and the enemies already claimed.
#include "game/presentation/swipe_hint.h"

#include "engine/input.h"
#include "engine/log.h"
#include "game/board/board.h"
#include "game/game_manager.h"
#include "game/level/level_file.h"
#include "game/presentation/hint_arrow.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace Tessellon::Common {

// Answers a hint request by solving the level from the live position and showing the first swipe
// of the line found, or a message when the search yields none. Each hint is tied to the board's
// swipe count when it was asked for: RequestHint shows the same arrow again while the count
// stands, and Update hides the hint once the count changes or play stops. Hide clears what is
// shown but keeps the number of hints used, which BeginLevel resets.
Board* SwipeHint::CurrentBoard() {
  const GameManager* manager = GameManager::Instance();
  return manager != nullptr ? manager->GameBoard() : nullptr;
}

SwipeHint::Answer SwipeHint::RequestHint() {
  const GameManager* manager = GameManager::Instance();
  Board* board = CurrentBoard();
  if (manager == nullptr || board == nullptr || manager->State() != GameState::InGame) {
    return Answer::None;
  }
  // Only an arrow is reused. While a message shows, _shownSwipe is empty and the search runs
  // again.
  if (_shownSwipe && _shownAtSwipe == board->SwipesMoved()) {
    if (HintArrow* arrow = _arrow.Get(); arrow != nullptr) arrow->Show(arrow->From(), arrow->To());
    return Answer::Swipe;
  }
  const LevelInfo& level = board->CurrentLevel();
  // The rule board reads every tile of a whole grid: a level the loader would refuse gets no
  // hint (the board itself plays it with its own guards).
  if (const std::string problem = LevelFile::Validate(level); !problem.empty()) {
    engine::Debug::LogWarningFormat("[SwipeHint - RequestHint] no hint for this level: {}", problem);
    return Answer::None;
  }
  const RuleBoard rules(level);
  const LevelSolver::Position position = board->LivePosition();
  LevelSolver::Options options;
  options.maxNodes = MAX_NODES;
  options.countLines = false;
  const LevelSolver::Solution solution = LevelSolver::Solve(rules, position, options);
  // Must come before _shownAtSwipe is set: Hide resets it to -1, and Update would then leave the
  // new hint standing after a swipe.
  Hide();
  _shownAtSwipe = board->SwipesMoved();
  if (solution.result == LevelSolver::Result::Unsolvable) {
    ShowMessage(NO_WAY_TEXT);
    return Answer::NoWay;
  }
  // The test for an empty line also guards the front() call below.
  if (solution.result != LevelSolver::Result::Solved || solution.line.empty()) {
    ShowMessage(TOO_LARGE_TEXT);
    return Answer::TooLarge;
  }
  const SwipeRule::Direction next = solution.line.front();
  std::vector<int> claimed;
  int remaining = 0;
  for (std::size_t e = 0; e < rules.Enemies().size(); ++e) {
    // One bit per enemy, 64 to a word: enemy 70 is bit 6 of word 1. An enemy beyond the stored
    // words counts as undefeated.
    const bool defeated = e / 64 < position.defeated.size() &&
                          ((position.defeated[e / 64] >> (e % 64)) & 1u) != 0;
    if (!defeated) ++remaining;
  }
  std::vector<std::uint64_t> defeated(static_cast<std::size_t>(rules.Words()), 0);
  for (std::size_t w = 0; w < defeated.size() && w < position.defeated.size(); ++w) {
    defeated[w] = position.defeated[w];
  }
  // Plays the swipe on the rule board just to learn the cell where it ends, which the arrow needs;
  // the live board does not move.
  const RuleBoard::SwipeResult result =
      rules.Play(position.cell, position.level, remaining, next, defeated, claimed);
  _shownSwipe = next;
  ++_hintsUsed;
  if (HintArrow* arrow = _arrow.Get(); arrow != nullptr) {
    const int width = rules.Width();
    // The row goes in x and the column in y: cell 17 on a board 5 wide becomes (3, 2).
    arrow->Show(board->CurCellIndex(),
                engine::Vector2(static_cast<float>(result.cell / width),
                                static_cast<float>(result.cell % width)));
  }
  return Answer::Swipe;
}

void SwipeHint::BeginLevel() {
  Hide();
  _hintsUsed = 0;
}

void SwipeHint::Hide() {
  if (HintArrow* arrow = _arrow.Get(); arrow != nullptr) arrow->Hide();
  if (engine::GameObject* shown = GO_Message.Get(); shown != nullptr) shown->SetActive(false);
  _shownSwipe.reset();
  _message = nullptr;
  _shownAtSwipe = -1;
}

void SwipeHint::ShowMessage(const char* text) {
  _message = text;
  if (engine::Label* label = TMP_Message.Get(); label != nullptr) label->SetText(text);
  if (engine::GameObject* shown = GO_Message.Get(); shown != nullptr) shown->SetActive(true);
}

std::optional<SwipeRule::Direction> SwipeHint::ShownSwipe() const { return _shownSwipe; }

const char* SwipeHint::ShownMessage() const { return _message; }

void SwipeHint::OnButtonEvent(engine::Button* button) {
  if (button != nullptr && button == BTN_Hint.Get()) RequestHint();
}

void SwipeHint::SetArrow(HintArrow* arrow) { _arrow = arrow; }

void SwipeHint::Update() {
  const GameManager* manager = GameManager::Instance();
  const Board* board = CurrentBoard();
  const GameState state = manager != nullptr ? manager->State() : GameState::None;
  // Covers messages as well as arrows, since both set _shownAtSwipe.
  if (_shownAtSwipe >= 0 &&
      (state != GameState::InGame || board == nullptr || board->SwipesMoved() != _shownAtSwipe)) {
    Hide();
  }
  if (engine::Button* button = BTN_Hint.Get(); button != nullptr) {
    const bool playing = state != GameState::EndGame;
    if (button->GetGameObject()->ActiveSelf() != playing) button->GetGameObject()->SetActive(playing);
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::H)) RequestHint();
}

}  // namespace Tessellon::Common
