// A unit's floating level label: the hero's counts up as it grows; a boss's shows its level
// on a plate coloured by whether the hero can beat it, and in the mining mode drains a mask
// to show how far the drill gets into the stone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "game/action.h"
#include "game/game_mode.h"
#include "game/presentation/level_panel_base.h"

namespace Tessellon::Common {

class LevelPanel : public Tessellon::LevelPanel_Base {
 public:
  /// Seconds of a count-up over more than one level.
  static constexpr float LEVEL_UP_TIME = 0.4f;
  /// Seconds of the mining progress display.
  static constexpr float MINING_PROGRESS_TIME = 0.5f;
  /// The format of the progress display and of the sword, weapon and mining modes.
  static constexpr std::string_view LEVEL_FORMAT = "Lv {0}";
  static constexpr std::string_view MONEY_LEVEL_FORMAT = "{0}";

  /// The panel's format for a mode: money "{0}", none "", otherwise "Lv {0}". Init uses
  /// "Lv {0}" when no game manager exists.
  [[nodiscard]] static std::string_view LevelFormat(GameMode mode);

  /// Shows the panel with `level` in the current mode's format and tilts the canvas by
  /// `panelRotationX` degrees about the world x axis.
  void Init(float panelRotationX, int level);
  /// Sets the text to an already filled string.
  void RefreshLevelText(std::string_view levelText);
  /// Sets the plate's colour.
  void RefreshPanelColor(engine::Color color);
  /// Moves the panel to `panelPos` and sets the canvas's world rotation.
  void UpdatePlayerPanel(engine::Vector3 panelPos, engine::Quaternion canvasRot);
  /// Shows a level change: a step of one bounces at once; anything else counts through the
  /// numbers in LEVEL_UP_TIME. A new call stops a running count-up.
  void LevelUpLerp(std::string_view format, int sour, int dest);
  /// Drains the mask to the share of the stone the player's level cannot cover while the
  /// number counts down to what is left, then calls back. `enemyLevel` is at least 1.
  void DisplayProgress(int playerLevel, int enemyLevel, Action callback);
  /// Mask full again, canvas rotation identity, boss symbol and panel hidden.
  void Release();

  /// The badge beside a boss's number that tells, besides the plate's colour, whether the
  /// hero can beat it: a check when `beatable`, a cross otherwise. Does nothing on a panel
  /// without a symbol image (the hero's, or with the symbols switched off).
  void ShowBossSymbol(bool beatable);
  /// The symbol shown: true for the check, false for the cross, nullopt for none.
  [[nodiscard]] std::optional<bool> BossSymbol() const;
  /// The badge image and its two pictures.
  void SetIMG_Symbol(engine::Image* image, engine::Sprite check, engine::Sprite cross);

  void SetAnimator(engine::Animator* animator) { _animator = animator; }
  void SetIMG_Mask(engine::Image* mask) { IMG_Mask = mask; }

  /// The text shown, or empty without a label.
  [[nodiscard]] std::string_view Text() const;
  /// True while a count-up runs.
  [[nodiscard]] bool IsCountingUp() const;

 private:
  engine::Routine CoLevelUp(int sour, int dest);
  engine::Routine CoDisplayProgress(int playerLevel, int enemyLevel, Action callback);
  /// Fills `format` with `value` into the reused buffer and shows it.
  void SetLevelText(std::string_view format, int value);
  void Bounce(bool resetFirst);
  bool HasRef(bool present, unsigned bit, const char* method, const char* field);

  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::Image> IMG_Mask;
  engine::Ref<engine::Image> IMG_Symbol;
  engine::Sprite _checkSprite;
  engine::Sprite _crossSprite;
  std::optional<bool> _symbol;
  engine::RoutineHandle _co_levelup;

  /// The running count-up's format, copied so the caller's string may go away.
  std::string _levelUpFormat;
  fmt::memory_buffer _textBuffer;
  unsigned _reported = 0;
};

}  // namespace Tessellon::Common
