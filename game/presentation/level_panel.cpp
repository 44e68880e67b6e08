// The level label's text, colour, pose, count-up and mining progress display.
#include "game/presentation/level_panel.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui/label.h"
#include "game/game_manager.h"

namespace Tessellon::Common {

namespace {

// Drives a unit's level label. Numbers reach the label through SetLevelText, which formats them
// into one reused buffer, while RefreshLevelText takes a finished string. LevelUpLerp and
// DisplayProgress start routines that advance once per frame on unscaled time; the count-up keeps
// its handle so that a newer call can stop it. The bits below are collected in _reported, so a
// missing reference or a bad format is logged once per panel, whichever method meets it first.
enum MissingBit : unsigned {
  MISSING_LABEL = 1u << 0,
  MISSING_PLATE = 1u << 1,
  MISSING_CANVAS = 1u << 2,
  MISSING_ANIMATOR = 1u << 3,
  MISSING_MASK = 1u << 4,
  BAD_FORMAT = 1u << 5,
};

constexpr const char* BOING = "Boing";

}  // namespace

std::string_view LevelPanel::LevelFormat(GameMode mode) {
  switch (mode) {
    case GameMode::Money:
      return MONEY_LEVEL_FORMAT;
    case GameMode::None:
      // An empty format prints nothing and ignores the value, so in this mode SetLevelText blanks
      // the label.
      return {};
    case GameMode::Sabrel:
    case GameMode::Weapon:
    case GameMode::Mining:
      break;
  }
  return LEVEL_FORMAT;
}

// Hands `present` back, so callers use it directly as their null check. The bit belongs to the
// field, not to the method: once Init has reported TF_Canvas, Release and UpdatePlayerPanel skip
// it silently.
bool LevelPanel::HasRef(bool present, unsigned bit, const char* method, const char* field) {
  if (present) return true;
  if ((_reported & bit) == 0) {
    _reported |= bit;
    engine::Debug::LogWarning(fmt::format("[LevelPanel - {}] {} is not set on '{}'", method, field,
                                          GetGameObject()->Name()));
  }
  return false;
}

void LevelPanel::SetLevelText(std::string_view format, int value) {
  engine::Label* label = TMP_Level.Get();
  if (!HasRef(label != nullptr, MISSING_LABEL, "SetLevelText", "TMP_Level")) return;
  // format_to appends, so the previous text, or the partial output of a failed format, has to go
  // first.
  _textBuffer.clear();
  try {
    fmt::format_to(std::back_inserter(_textBuffer), fmt::runtime(format), value);
  } catch (const fmt::format_error& error) {
    // A malformed format must not escape a level-up; the text keeps what it showed.
    if ((_reported & BAD_FORMAT) == 0) {
      _reported |= BAD_FORMAT;
      engine::Debug::LogError(
          fmt::format("[LevelPanel - SetLevelText] bad format '{}' on '{}': {}", format,
                      GetGameObject()->Name(), error.what()));
    }
    return;
  }
  label->SetText(std::string_view(_textBuffer.data(), _textBuffer.size()));
}

// With `resetFirst` a trigger still pending is dropped before the new one is set. The one-level
// step asks for this; the count-up, which may bounce several times, does not.
void LevelPanel::Bounce(bool resetFirst) {
  engine::Animator* animator = _animator.Get();
  if (!HasRef(animator != nullptr, MISSING_ANIMATOR, "LevelUpLerp", "_animator")) return;
  if (resetFirst) animator->ResetTrigger(BOING);
  animator->SetTrigger(BOING);
}

std::string_view LevelPanel::Text() const {
  engine::Label* label = TMP_Level.Get();
  return label != nullptr ? std::string_view(label->Text()) : std::string_view{};
}

bool LevelPanel::IsCountingUp() const { return IsRoutineRunning(_co_levelup); }

void LevelPanel::Init(float panelRotationX, int level) {
  GetGameObject()->SetActive(true);
  // Without a game manager (tools, previews) the panel still shows "Lv {0}".
  const GameManager* manager = GameManager::Instance();
  SetLevelText(manager != nullptr ? LevelFormat(manager->Mode) : LEVEL_FORMAT, level);
  if (engine::Transform* canvas = TF_Canvas.Get();
      HasRef(canvas != nullptr, MISSING_CANVAS, "Init", "TF_Canvas")) {
    canvas->SetRotation(engine::AngleAxis(panelRotationX, engine::VECTOR3_RIGHT));
  }
}

void LevelPanel::RefreshLevelText(std::string_view levelText) {
  if (engine::Label* label = TMP_Level.Get();
      HasRef(label != nullptr, MISSING_LABEL, "RefreshLevelText", "TMP_Level")) {
    label->SetText(levelText);
  }
}

void LevelPanel::RefreshPanelColor(engine::Color color) {
  if (engine::Image* plate = IMG_Panel.Get();
      HasRef(plate != nullptr, MISSING_PLATE, "RefreshPanelColor", "IMG_Panel")) {
    plate->SetColor(color);
  }
}

void LevelPanel::UpdatePlayerPanel(engine::Vector3 panelPos, engine::Quaternion canvasRot) {
  GetTransform()->SetPosition(panelPos);
  if (engine::Transform* canvas = TF_Canvas.Get();
      HasRef(canvas != nullptr, MISSING_CANVAS, "UpdatePlayerPanel", "TF_Canvas")) {
    canvas->SetRotation(canvasRot);
  }
}

void LevelPanel::LevelUpLerp(std::string_view format, int sour, int dest) {
  // Stopped before either early return below; otherwise the old count would overwrite the new text
  // on a later frame.
  if (!_co_levelup.IsNone()) {
    StopCoroutine(_co_levelup);
    _co_levelup = {};
  }
  // Only a rise of exactly one takes this path, such as 5 to 6. A drop from 6 to 5 is counted in
  // the routine, and 5 to 5 runs it without a bounce.
  if (dest - sour == 1) {
    Bounce(true);
    SetLevelText(format, dest);
    return;
  }
  // A hidden panel cannot run routines: it shows the end of the count at once.
  if (!GetGameObject()->ActiveInHierarchy()) {
    SetLevelText(format, dest);
    return;
  }
  // The previous routine is stopped by now, so nothing still reads the string being replaced.
  _levelUpFormat.assign(format);
  _co_levelup = StartCoroutine(CoLevelUp(sour, dest));
}

// Interpolates from `sour` to `dest` and cuts off the fraction. From 3 to 7, a timer of 0.15 s
// gives t = 0.375 and 4.5, shown as 4. Text and bounce change only when the whole number does, and
// a long frame may skip numbers.
engine::Routine LevelPanel::CoLevelUp(int sour, int dest) {
  int shown = sour;
  float timer = 0.0f;
  while (timer < LEVEL_UP_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    const float t = engine::Clamp01(timer / LEVEL_UP_TIME);
    const int n = static_cast<int>(
        engine::LerpUnclamped(static_cast<float>(sour), static_cast<float>(dest), t));
    if (n != shown) {
      shown = n;
      SetLevelText(_levelUpFormat, n);
      Bounce(false);
    }
    // The loop is entered at least once, so this wait comes before the handle is cleared below,
    // and LevelUpLerp has stored it by then.
    co_await engine::NextFrame{};
  }
  // Set from the integer, because a float cannot hold every large int exactly. When `sour` equals
  // `dest`, this is the only write of the text.
  SetLevelText(_levelUpFormat, dest);
  _co_levelup = {};
}

void LevelPanel::DisplayProgress(int playerLevel, int enemyLevel, Action callback) {
  if (!GetGameObject()->ActiveInHierarchy()) {
    // Nothing can be shown on a hidden panel; the caller still gets its callback.
    engine::Debug::LogWarning(fmt::format(
        "[LevelPanel - DisplayProgress] '{}' is hidden; the progress display is skipped",
        GetGameObject()->Name()));
    if (callback) callback();
    return;
  }
  StartCoroutine(CoDisplayProgress(playerLevel, enemyLevel, std::move(callback)));
}

// For a player of 3 and a stone of 12 the ratio is 0.25, so the fill ends at 0.75 and the number
// at 9; halfway they are 0.875 and 10 (10.5 cut off). A player of 15 covers the stone fully, and
// both end at 0. The callback is taken by value because the routine outlives the call that started
// it.
engine::Routine LevelPanel::CoDisplayProgress(int playerLevel, int enemyLevel, Action callback) {
  // A stone of level 0 has nothing left to drain: treat it as fully covered.
  const float ratio =
      enemyLevel > 0
          ? engine::Clamp01(static_cast<float>(playerLevel) / static_cast<float>(enemyLevel))
          : 1.0f;
  const float destFill = 1.0f - ratio;
  const int destLevel = std::max(0, enemyLevel - playerLevel);
  // The result is ignored on purpose: this only reports, and without a mask the number still
  // counts down and the callback still runs.
  HasRef(IMG_Mask.Get() != nullptr, MISSING_MASK, "DisplayProgress", "IMG_Mask");

  float timer = 0.0f;
  while (timer < MINING_PROGRESS_TIME) {
    timer += engine::Time::UnscaledDeltaTime();
    const float t = engine::Clamp01(timer / MINING_PROGRESS_TIME);
    if (engine::Image* mask = IMG_Mask.Get()) mask->SetFillAmount(1.0f + (destFill - 1.0f) * t);
    SetLevelText(LEVEL_FORMAT,
                 static_cast<int>(engine::LerpUnclamped(static_cast<float>(enemyLevel),
                                                        static_cast<float>(destLevel), t)));
    co_await engine::NextFrame{};
  }
  if (callback) callback();
  if (engine::Image* mask = IMG_Mask.Get()) mask->SetFillAmount(destFill);
}

void LevelPanel::Release() {
  if (engine::Image* mask = IMG_Mask.Get()) mask->SetFillAmount(1.0f);
  if (engine::Transform* canvas = TF_Canvas.Get();
      HasRef(canvas != nullptr, MISSING_CANVAS, "Release", "TF_Canvas")) {
    canvas->SetRotation(engine::QuaternionIdentity());
  }
  if (engine::Image* symbol = IMG_Symbol.Get()) symbol->GetGameObject()->SetActive(false);
  // Forgetting the last verdict makes the next ShowBossSymbol set its sprite again.
  _symbol.reset();
  GetGameObject()->SetActive(false);
}

void LevelPanel::ShowBossSymbol(bool beatable) {
  engine::Image* symbol = IMG_Symbol.Get();
  if (symbol == nullptr) return;
  // An empty _symbol differs from both true and false, so the first call after Release or
  // SetIMG_Symbol sets the sprite. Repeating the same verdict leaves it alone.
  if (_symbol != beatable) symbol->SetSprite(beatable ? _checkSprite : _crossSprite);
  _symbol = beatable;
  symbol->GetGameObject()->SetActive(true);
}

std::optional<bool> LevelPanel::BossSymbol() const {
  const engine::Image* symbol = IMG_Symbol.Get();
  // Asks for the badge's own active flag, not the whole hierarchy, so a badge switched on under a
  // hidden parent still counts as shown.
  if (symbol == nullptr || !symbol->GetGameObject()->ActiveSelf()) return std::nullopt;
  return _symbol;
}

void LevelPanel::SetIMG_Symbol(engine::Image* image, engine::Sprite check, engine::Sprite cross) {
  IMG_Symbol = image;
  _checkSprite = std::move(check);
  _crossSprite = std::move(cross);
  // The remembered verdict referred to the old pictures; without this reset the same verdict would
  // keep the old sprite.
  _symbol.reset();
}

}  // namespace Tessellon::Common
