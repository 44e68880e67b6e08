// The labels are found once; each frame only their shown flags are read.
#include "tessellon/death_watch.h"

#include "engine/clock.h"
#include "engine/world.h"
#include "engine/game_object.h"
#include "game/board/board.h"
#include "game/units/enemy_unit.h"
#include "game/presentation/exp_panel.h"
#include "game/game_manager.h"

namespace tessellon {

// Latches onto the enemies' labels once, then polls them every frame and records the first time
// each is seen active.
void DeathWatch::AfterFrame() {
  using namespace Tessellon::Common;
  if (!_armed) {
    const GameManager* manager = GameManager::Instance();
    const Board* board = manager != nullptr ? manager->GameBoard() : nullptr;
    if (board == nullptr || board->EnemyPawns().empty()) return;
    for (const engine::Ref<EnemyUnit>& enemy : board->EnemyPawns()) {
      if (const EnemyUnit* unit = enemy.Get()) {
        _panels.emplace_back(unit->GetGameObject()->GetComponentInChildren<ExpPanel>(true));
      }
    }
    _seen.assign(_panels.size(), false);
    _times.reserve(_panels.size());
    // The list is now fixed: enemies added later are not watched.
    _armed = true;
  }
  for (std::size_t i = 0; i < _panels.size(); ++i) {
    if (_seen[i]) continue;
    const ExpPanel* panel = _panels[i].Get();
    // An empty entry, such as a destroyed label, is passed over without being marked as seen.
    if (panel == nullptr || !panel->GetGameObject()->ActiveSelf()) continue;
    _seen[i] = true;
    const engine::World* world = engine::World::Current();
    const double now = world != nullptr ? world->GetClock().UnscaledTime() : 0.0;
    // With an origin of 2.0, a label first seen at 5.5 is noted as 3.5.
    _times.push_back(now - _origin);
  }
}

}  // namespace tessellon
