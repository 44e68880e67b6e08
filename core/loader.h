// Loader: the loading screen. It shows the logo for a second, fades it out, fills the gauge
// while App initialises, loads the scene NextSceneIdx, finishes the gauge over the new scene,
// tells OnLoadComplete's listeners and destroys itself. It lives on the loading screen's root.
#pragma once

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Corvantis::Core {

class Loader : public engine::Behaviour {
 public:
  /// The gauge's size at the start and at the end (width, height in UI units).
  static constexpr engine::Vector2 GAUGE_START_SIZE{15.0f, 14.0f};
  static constexpr engine::Vector2 GAUGE_END_SIZE{315.0f, 14.0f};
  /// The gauge's span in seconds while App initialises; five times faster after the load.
  static constexpr float LOADING_SECONDS = 5.0f;
  static constexpr float LOGO_SECONDS = 1.0f;
  static constexpr float FINISH_SPEED = 5.0f;

  /// The build index loaded once App is initialised.
  static int NextSceneIdx;

  [[nodiscard]] static bool IsDone() { return _isDone; }
  /// Listeners called once when loading has finished; nullptr from then on.
  [[nodiscard]] static engine::Event<>* OnLoadComplete();

  /// The scene's wiring: the gauge fill, the gauge bar (hidden until the logo has faded) and
  /// the logo image.
  void SetLoadingGauge(engine::RectTransform* gauge) { _loadingGauge = gauge; }
  void SetBar(engine::GameObject* bar) { _bar = bar; }
  void SetLogo(engine::Image* logo) { _logo = logo; }

 protected:
  void Start() override;

 private:
  friend struct LoaderTestAccess;

  /// Back to the state of a fresh process (tests).
  static void ResetState();

  engine::Routine CoStart();
  engine::Routine CO_Loading();
  void updateGauge(float loadingTimer);

  static bool _isDone;
  engine::Ref<engine::RectTransform> _loadingGauge;
  engine::Ref<engine::GameObject> _bar;
  engine::Ref<engine::Image> _logo;
};

}  // namespace Corvantis::Core
