// Builds the settings button and panel and keeps the switches and the stored choices as one.
#include "game/presentation/settings_panel.h"

#include "core/audio/audio_manager.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render/particle_burst.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/world.h"
#include "game/presentation/reduced_motion.h"
#include "game/templates/model_kit.h"

namespace Tessellon::Common {
namespace {

using Corvantis::Core::Audio::AudioManager;
using engine::Vector2;

// Above the HUD (0), below the fade (100).
constexpr int SORTING_ORDER = 50;

// One switch: its text on the left, a box on the right with a check inside while it is on;
// the whole row takes the click.
engine::Toggle* BuildRow(engine::Transform* panel, const char* name, const std::string& text,
                         float top, const GameSettings& settings) {
  // The row is two box sides narrower than the panel and centred, which leaves one box side free
  // at each edge: a panel 600 wide with boxes of 40 gives a row of 520.
  const GameSettings::SettingsPanelSettings& look = settings.settingsPanel;
  const float width = look.panelSize.x - 2.0f * look.boxSide;
  engine::RectTransform* row = ModelKit::Rect(panel, name, Vector2(0.5f, 1.0f),
                                              Vector2(0.0f, -top), Vector2(width, look.rowHeight));
  // Clear, but hit by the pointer, so that a tap on the text flips the switch too.
  ModelKit::AddImage(*row, engine::Color{0.0f, 0.0f, 0.0f, 0.0f}, true);
  // The box takes one box side at the right end and the remaining half is the gap before it. In a
  // row of 520 with boxes of 40 the text ends at 460 and the box starts at 480.
  const float labelWidth = width - look.boxSide * 1.5f;
  ModelKit::AddLabel(*ModelKit::Rect(row->GetTransform(), "Text", Vector2(0.0f, 0.5f),
                                     Vector2(labelWidth * 0.5f, 0.0f),
                                     Vector2(labelWidth, look.rowHeight)),
                     text, look.rowFontSize, settings.hud.textColor, engine::TextAnchor::MiddleLeft);
  engine::RectTransform* box =
      ModelKit::Rect(row->GetTransform(), "Box", Vector2(1.0f, 0.5f),
                     Vector2(-look.boxSide * 0.5f, 0.0f), Vector2(look.boxSide, look.boxSide));
  engine::Image* face = ModelKit::AddImage(*box, look.boxColor, false);
  engine::Image* check = ModelKit::AddImage(
      *ModelKit::Rect(box->GetTransform(), "Check", Vector2(0.5f, 0.5f), Vector2(0.0f, 0.0f),
                      Vector2(look.boxSide * 0.64f, look.boxSide * 0.64f)),
      look.checkColor, false);
  auto* toggle = row->GetGameObject()->AddComponent<engine::Toggle>();
  toggle->SetTargetGraphic(face);
  toggle->SetCheckmark(check);
  // A placeholder state: ShowStored puts the stored value in when the view starts and whenever the
  // panel opens.
  toggle->SetIsOnWithoutNotify(false);
  return toggle;
}

}  // namespace

SettingsPanel* SettingsPanel::Build(engine::World& world, const GameSettings& settings,
                                    engine::ParticleBurst* confetti) {
  const GameSettings::SettingsPanelSettings& look = settings.settingsPanel;
  const GameSettings::HudSettings& hud = settings.hud;
  engine::GameObject* root = world.CreateGameObject("SettingsUI");
  root->AddComponent<engine::Canvas>()->SetSortingOrder(SORTING_ORDER);
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(hud.referenceResolution);
  scaler->SetMatchWidthOrHeight(hud.matchWidthOrHeight);
  engine::Transform* canvas = root->GetTransform();

  Widgets widgets;
  // The button: three bars, drawn, so that no font needs an icon glyph.
  engine::RectTransform* buttonRect =
      ModelKit::Rect(canvas, "SettingsButton", Vector2(1.0f, 1.0f),
                     Vector2(-look.buttonInset, -look.buttonInset),
                     Vector2(look.buttonSide, look.buttonSide));
  // The face takes the pointer for the whole button; the bars drawn over it are added with false,
  // so they do not catch the click themselves.
  engine::Image* buttonFace = ModelKit::AddImage(*buttonRect, look.buttonColor, true);
  for (int bar = 0; bar < 3; ++bar) {
    // 1 - bar runs 1, 0, -1, which puts the bars above, on and below the centre. On a button side
    // of 100 they sit at 22, 0 and -22, each 10 high.
    ModelKit::AddImage(*ModelKit::Rect(buttonRect->GetTransform(), "Bar", Vector2(0.5f, 0.5f),
                                       Vector2(0.0f, look.buttonSide * 0.22f * static_cast<float>(1 - bar)),
                                       Vector2(look.buttonSide * 0.56f, look.buttonSide * 0.1f)),
                       look.iconColor, false);
  }
  widgets.open = buttonRect->GetGameObject()->AddComponent<engine::Button>();
  widgets.open->SetTargetGraphic(buttonFace);

  engine::RectTransform* panel = ModelKit::Rect(canvas, "SettingsPanel", Vector2(0.5f, 0.5f),
                                                Vector2(0.0f, 0.0f), look.panelSize);
  ModelKit::AddImage(*panel, look.panelColor, true);
  widgets.panel = panel->GetGameObject();
  ModelKit::AddLabel(*ModelKit::Rect(panel->GetTransform(), "Title", Vector2(0.5f, 1.0f),
                                     Vector2(0.0f, -look.titleFontSize * 1.1f),
                                     Vector2(look.panelSize.x, look.titleFontSize * 1.5f)),
                     look.titleText, look.titleFontSize, hud.textColor);
  // Distance from the panel's top to the middle of the first row: the title's band, then half a
  // row. With a title size of 40 and rows of 80 it is 88 + 40 = 128, and the next rows follow at
  // 208 and 288.
  const float firstRow = look.titleFontSize * 2.2f + look.rowHeight * 0.5f;
  widgets.muteMusic =
      BuildRow(panel->GetTransform(), "MuteMusic", look.muteMusicText, firstRow, settings);
  widgets.muteEffects = BuildRow(panel->GetTransform(), "MuteEffects", look.muteEffectsText,
                                 firstRow + look.rowHeight, settings);
  widgets.reducedMotion = BuildRow(panel->GetTransform(), "ReducedMotion", look.reducedMotionText,
                                   firstRow + 2.0f * look.rowHeight, settings);
  // Measured up from the panel's bottom edge to the button's middle. A button 90 high with rows of
  // 80 sits at 45 + 32 = 77, leaving 32 free below it.
  engine::RectTransform* closeRect =
      ModelKit::Rect(panel->GetTransform(), "Close", Vector2(0.5f, 0.0f),
                     Vector2(0.0f, hud.buttonSize.y * 0.5f + look.rowHeight * 0.4f), hud.buttonSize);
  engine::Image* closeFace = ModelKit::AddImage(*closeRect, hud.buttonColor, true);
  ModelKit::AddLabel(*ModelKit::FillRect(closeRect->GetTransform(), "Text"), look.closeText,
                     hud.buttonFontSize, hud.buttonTextColor);
  widgets.close = closeRect->GetGameObject()->AddComponent<engine::Button>();
  widgets.close->SetTargetGraphic(closeFace);
  // Only the panel's object is switched off. The view is added to the root instead, so it stays
  // active and can answer the open button while the panel is hidden.
  widgets.panel->SetActive(false);

  auto* view = root->AddComponent<SettingsPanel>();
  view->Wire(widgets);
  view->SetConfetti(confetti, look.reducedConfettiLifetime);
  return view;
}

// Keeps the widgets for the event handlers, which tell them apart by comparing pointers, and binds
// the two buttons and three switches so that their events arrive there. A new widget needs all
// three: a field, a binding and a branch in its handler.
void SettingsPanel::Wire(const Widgets& widgets) {
  _open = widgets.open;
  _panel = widgets.panel;
  _muteMusic = widgets.muteMusic;
  _muteEffects = widgets.muteEffects;
  _reducedMotion = widgets.reducedMotion;
  _close = widgets.close;
  BindButton(widgets.open);
  BindButton(widgets.close);
  BindToggle(widgets.muteMusic);
  BindToggle(widgets.muteEffects);
  BindToggle(widgets.reducedMotion);
}

// Records the burst's present lifetime as the full range that ApplyConfetti scales from, so the
// burst must be at full length when this is called. Called again on a burst already cut to 0.35, a
// maximum of 2 seconds would be recorded as 0.7 and cut once more to 0.245.
void SettingsPanel::SetConfetti(engine::ParticleBurst* confetti, float reducedShare) {
  _confetti = confetti;
  _confettiReducedShare = reducedShare;
  if (confetti != nullptr) {
    _confettiLifetimeMin = confetti->LifetimeMin();
    _confettiLifetimeMax = confetti->LifetimeMax();
  }
  ApplyConfetti();
}

void SettingsPanel::Start() {
  ShowStored();
  // Picks up a motion choice stored after SetConfetti ran.
  ApplyConfetti();
}

void SettingsPanel::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && IsOpen()) Close();
}

void SettingsPanel::Open() {
  // Refreshed before the panel is shown, so it does not appear with outdated switches.
  ShowStored();
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
}

void SettingsPanel::Close() {
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
}

// The panel's own active flag is the only record of being open, so there is no second state to
// keep in step. A panel that no longer resolves counts as closed.
bool SettingsPanel::IsOpen() const {
  const engine::GameObject* panel = _panel.Get();
  return panel != nullptr && panel->ActiveSelf();
}

void SettingsPanel::OnButtonEvent(engine::Button* button) {
  // A reference that no longer resolves yields null, so without this test a null button would
  // match it and be taken for a real press.
  if (button == nullptr) return;
  if (button == _open.Get()) {
    if (IsOpen()) {
      Close();
    } else {
      Open();
    }
  } else if (button == _close.Get()) {
    Close();
  }
}

// Writes the changed switch straight to its store, with no apply step. The motion choice also has
// to reach the confetti, and SetOn must come first because ApplyConfetti reads the stored value
// rather than the switch.
void SettingsPanel::OnToggleEvent(engine::Toggle* toggle) {
  if (toggle == nullptr) return;
  if (toggle == _muteMusic.Get()) {
    AudioManager::SetIsMuteBGM(toggle->IsOn());
  } else if (toggle == _muteEffects.Get()) {
    AudioManager::SetIsMuteSFX(toggle->IsOn());
  } else if (toggle == _reducedMotion.Get()) {
    ReducedMotion::SetOn(toggle->IsOn());
    ApplyConfetti();
  }
}

// Raising events here would send each value back through OnToggleEvent, which would store what was
// just read.
void SettingsPanel::ShowStored() {
  if (engine::Toggle* t = _muteMusic.Get()) t->SetIsOnWithoutNotify(AudioManager::IsMuteBGM());
  if (engine::Toggle* t = _muteEffects.Get()) t->SetIsOnWithoutNotify(AudioManager::IsMuteSFX());
  if (engine::Toggle* t = _reducedMotion.Get()) t->SetIsOnWithoutNotify(ReducedMotion::IsOn());
}

// Scales from the recorded range and not from the burst's current one, so repeated switching does
// not add up and turning the choice off restores the full length. A range of 1 to 2 seconds with a
// share of 0.35 becomes 0.35 to 0.7, then 1 to 2 again.
void SettingsPanel::ApplyConfetti() {
  engine::ParticleBurst* confetti = _confetti.Get();
  if (confetti == nullptr) return;
  const float share = ReducedMotion::IsOn() ? _confettiReducedShare : 1.0f;
  confetti->SetLifetime(_confettiLifetimeMin * share, _confettiLifetimeMax * share);
}

}  // namespace Tessellon::Common
