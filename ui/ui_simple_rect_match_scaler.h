// Scales its object once, when it first starts, so that its rectangle fits its parent's by
// width, by height, or by the side that needs it.
#pragma once

#include "engine/behaviour.h"

namespace Corvantis::UI {

class UISimpleRectMatchScaler : public engine::Behaviour {
 public:
  enum class EMatchMode { Width = 0, Height = 1, Expand = 2 };

  [[nodiscard]] EMatchMode MatchMode() const { return _matchMode; }
  /// Read when the object starts.
  void SetMatchMode(EMatchMode mode) { _matchMode = mode; }

 protected:
  void Start() override;

 private:
  EMatchMode _matchMode = EMatchMode::Expand;
};

}  // namespace Corvantis::UI
