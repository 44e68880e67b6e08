// The HUD's settings: a button in the top right corner opens a panel with three switches,
// music muted, effects muted and reduced motion, each stored in the preferences at once.
#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/render/particle_burst.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "engine/world.h"
#include "game/game_settings.h"
#include "ui/ui_base.h"

namespace Tessellon::Common {

/// The mutes go through the audio manager (its "IsMuteBGM" and "IsMuteSFX" preferences), the
/// motion choice through ReducedMotion. The switches show the stored values whenever the
/// panel opens, so a value changed elsewhere is never overwritten by a stale switch.
class SettingsPanel : public Corvantis::UIv2::UIBase {
 public:
  struct Widgets {
    engine::Button* open = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Toggle* muteMusic = nullptr;
    engine::Toggle* muteEffects = nullptr;
    engine::Toggle* reducedMotion = nullptr;
    engine::Button* close = nullptr;
  };

  /// Builds the button and the (hidden) panel on a screen canvas of their own, drawn above
  /// the HUD and below the fade, laid out by `look` on the HUD's reference resolution.
  /// `confetti` (may be null) is the burst whose lifetime reduced motion shortens.
  static SettingsPanel* Build(engine::World& world, const GameSettings& settings,
                              engine::ParticleBurst* confetti);

  void Wire(const Widgets& widgets);
  /// The burst reduced motion shortens to `reducedShare` of its lifetime (as set now).
  void SetConfetti(engine::ParticleBurst* confetti, float reducedShare);

  void Open();
  void Close();
  [[nodiscard]] bool IsOpen() const;

  /// The panel itself, shown while open.
  [[nodiscard]] engine::GameObject* Panel() const { return _panel.Get(); }
  [[nodiscard]] engine::Button* OpenButton() const { return _open.Get(); }
  [[nodiscard]] engine::Toggle* MuteMusicToggle() const { return _muteMusic.Get(); }
  [[nodiscard]] engine::Toggle* MuteEffectsToggle() const { return _muteEffects.Get(); }
  [[nodiscard]] engine::Toggle* ReducedMotionToggle() const { return _reducedMotion.Get(); }
  [[nodiscard]] engine::Button* CloseButton() const { return _close.Get(); }

  void OnButtonEvent(engine::Button* button) override;
  void OnToggleEvent(engine::Toggle* toggle) override;

 protected:
  void Start() override;
  /// Escape (the back button of a phone) closes an open panel.
  void Update() override;

 private:
  /// The switches take the stored values without raising their events.
  void ShowStored();
  void ApplyConfetti();

  engine::Ref<engine::Button> _open;
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<engine::Toggle> _muteMusic;
  engine::Ref<engine::Toggle> _muteEffects;
  engine::Ref<engine::Toggle> _reducedMotion;
  engine::Ref<engine::Button> _close;
  engine::Ref<engine::ParticleBurst> _confetti;
  float _confettiLifetimeMin = 0.0f;
  float _confettiLifetimeMax = 0.0f;
  float _confettiReducedShare = 1.0f;
};

}  // namespace Tessellon::Common
