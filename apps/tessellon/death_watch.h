// Notes when each enemy of the level shows its death (its experience label pops up), so a run
// can be checked against what it sounded like.
#pragma once

#include <vector>

#include "engine/ref.h"

namespace Tessellon::Common {
class ExpPanel;
}

namespace tessellon {

class DeathWatch {
 public:
  /// Times are counted from this unscaled time (the game scene's load); 0 by default.
  void SetTimeOrigin(double unscaledTime) { _origin = unscaledTime; }
  /// After each frame: on the first frame with enemies, takes each one's experience label;
  /// afterwards notes the unscaled time at which each label first shows.
  void AfterFrame();
  /// Seconds of unscaled time since the origin, in the order the deaths showed.
  [[nodiscard]] const std::vector<double>& Times() const { return _times; }

 private:
  std::vector<engine::Ref<Tessellon::Common::ExpPanel>> _panels;
  std::vector<bool> _seen;
  std::vector<double> _times;
  double _origin = 0.0;
  bool _armed = false;
};

}  // namespace tessellon
