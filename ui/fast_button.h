// A button that fires when pressed rather than on release, at most once every half second of
// real time.
#pragma once

#include <limits>

#include "engine/ui/button.h"

namespace Corvantis::UI {

class FastButton : public engine::Button {
 public:
  /// Real seconds a fire blocks the next one.
  static constexpr double GUARD_SECONDS = 0.5;

  /// The base handling, then onClick unless the last fire was under GUARD_SECONDS ago. The
  /// first press always fires.
  void OnPointerDown(engine::PointerEventData& data) override;
  /// Does nothing: the press has fired already.
  void OnPointerClick(engine::PointerEventData& data) override;

 private:
  double sec = -std::numeric_limits<double>::infinity();  // real time of the last fire
};

}  // namespace Corvantis::UI
