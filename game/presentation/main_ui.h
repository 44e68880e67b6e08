// The in-game screen: stage and remaining-swipes labels, the clear and fail panels and the
// buttons that start the next level or a retry.
#pragma once

#include <string>

#include "engine/ref.h"
#include "game/presentation/main_ui_base.h"

namespace Tessellon::Common {

class LevelInfo;
class ParView;
class SwipeHint;

/// Three states per level: playing (both panels hidden), cleared, failed. The scene binds the
/// two buttons to this view with BindButton.
class MainUI : public MainUI_Base {
 public:
  static constexpr const char* STAGE_FORMAT = "等级 {0}";
  static constexpr const char* REMAIN_FORMAT = "remain : {0}";

  /// Hides both panels. In the money mode hides the stage label; otherwise shows it with
  /// `stage` and shows the level's swipe allowance.
  void Init(const LevelInfo& levelInfo, int stage);
  /// Hides both panels.
  void Release();
  /// Shows the clear panel (true) or the fail panel (false); the other keeps its state. With
  /// a par view, the clear panel shows the swipes used against the level's par and its best,
  /// which a clear of a level of the series records.
  void SetResultUI(bool isClear);
  /// Shows `remain` swipes left.
  void SetRemainCount(int remain);
  /// The next-level button starts the game manager's next-level routine, the retry button its
  /// retry routine, both on the game manager; any other button does nothing.
  void OnButtonEvent(engine::Button* button) override;

  [[nodiscard]] bool IsClearShown() const;
  [[nodiscard]] bool IsFailShown() const;

  /// The clear panel's par line and the hint, both optional (their switches may be off).
  void SetParView(ParView* view);
  void SetSwipeHint(SwipeHint* hint);
  /// The par of the level given to the last Init (its LimitCount).
  [[nodiscard]] int Par() const { return _par; }

 private:
  /// Logs each missing widget once for this view; true when `present`.
  bool HasWidget(bool present, unsigned bit, const char* method, const char* field);

  /// Fills the par line for the clear just shown.
  void ShowPar();

  engine::Ref<ParView> _parView;
  engine::Ref<SwipeHint> _swipeHint;
  int _par = 0;
  std::string _textBuffer;  // reused for label texts
  unsigned _reported = 0;   // missing widgets already reported, one bit each
};

}  // namespace Tessellon::Common
