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
  /// After each frame: on the first frame with enemies, takes each one's experience label;
  /// afterwards notes the unscaled time at which each label first shows.
  void AfterFrame();
  /// Seconds of unscaled time, in the order the deaths showed.
  [[nodiscard]] const std::vector<double>& Times() const { return _times; }

 private:
  std::vector<engine::Ref<Tessellon::Common::ExpPanel>> _panels;
  std::vector<bool> _seen;
  std::vector<double> _times;
  bool _armed = false;
};

}  // namespace tessellon
