// The "+N" label of an enemy: prepared hidden under its owner, detached and shown when the
// owner dies, put back under it at release.
#pragma once

#include <string_view>

#include "engine/math.h"
#include "engine/ref.h"
#include "game/presentation/exp_panel_base.h"

namespace Tessellon::Common {

class EnemyUnit;

class ExpPanel : public ExpPanel_Base {
 public:
  static constexpr std::string_view EXP_FORMAT = "+{0}";

  /// Remembers the owner and the panel's local position, shows the owner's level (0 as 1),
  /// tilts the canvas by `panelRotationX` degrees about the world x axis and hides the panel.
  void Init(EnemyUnit* owner, float panelRotationX);
  /// Detaches the panel from the owner (keeping its world pose), shows it and fires "Show".
  void Show();
  /// Puts the panel back under its owner at its original local position, fires "Idle", hides it.
  void Release();

 private:
  engine::Ref<EnemyUnit> _owner;
  engine::Vector3 _originPos{0.0f};
};

}  // namespace Tessellon::Common
