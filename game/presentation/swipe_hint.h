// The hint: its button and the H key ask the level tools' solver for the next swipe of an
// optimal line from where play stands, shown as an arrow over the board until the next swipe,
// or "no way to clear from here" when the level can no longer be cleared.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/rules/swipe_rule.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

class Board;
class HintArrow;

class SwipeHint : public Corvantis::UIv2::UIBase {
 public:
  static constexpr const char* NO_WAY_TEXT = "no way to clear from here";
  static constexpr const char* TOO_LARGE_TEXT = "this board is too large for a hint";
  /// States the solver may hold for one hint. Every shipped level needs far fewer; the cap
  /// keeps a hint on a huge custom board from stalling the frame.
  static constexpr std::size_t MAX_NODES = 50'000;

  enum class Answer {
    None,      ///< not now (the game is not waiting for a swipe, or there is no board)
    Swipe,     ///< the arrow shows the next swipe
    NoWay,     ///< every line from here meets a stronger boss
    TooLarge,  ///< the search passed MAX_NODES
  };

  /// Shows the hint for where play stands, if the game waits for a swipe. Asking again while
  /// the same hint shows shows it again without counting it.
  Answer RequestHint();
  /// A new attempt at a level: no hint shown, none used.
  void BeginLevel();
  /// Hides the arrow and the message.
  void Hide();

  /// Hints shown (arrows) since BeginLevel; the answers "no way" and "too large" do not count.
  [[nodiscard]] int HintsUsed() const { return _hintsUsed; }
  /// The swipe the arrow shows, or nullopt when it is hidden.
  [[nodiscard]] std::optional<SwipeRule::Direction> ShownSwipe() const;
  /// The message shown, or nullptr.
  [[nodiscard]] const char* ShownMessage() const;

  /// The hint button starts RequestHint.
  void OnButtonEvent(engine::Button* button) override;

  void SetBTN_Hint(engine::Button* button) { BTN_Hint = button; }
  /// The message's label and the object shown and hidden with it (its backdrop).
  void SetTMP_Message(engine::Label* label, engine::GameObject* shown) {
    TMP_Message = label;
    GO_Message = shown;
  }
  void SetArrow(HintArrow* arrow);

 protected:
  /// The H key asks for a hint; a swipe, or the level leaving play, takes the hint away; the
  /// button shows until the level is over.
  void Update() override;

 private:
  [[nodiscard]] static Board* CurrentBoard();
  void ShowMessage(const char* text);

  engine::Ref<engine::Button> BTN_Hint;
  engine::Ref<engine::Label> TMP_Message;
  engine::Ref<engine::GameObject> GO_Message;
  engine::Ref<HintArrow> _arrow;

  int _hintsUsed = 0;
  /// The board's SwipesMoved when the hint was shown; -1 while none shows.
  int _shownAtSwipe = -1;
  std::optional<SwipeRule::Direction> _shownSwipe;
  const char* _message = nullptr;
};

}  // namespace Tessellon::Common
