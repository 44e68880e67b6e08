// The enemy templates of every mode: horned blobs to slice or throw (sword), money bags on
// coin stacks (money) and stone blocks holding energy gems (mining), each in an ordinary and
// a bigger, crowned boss version.
#pragma once

#include <array>
#include <memory>

#include "engine/template.h"

namespace engine {
class AnimatorController;
}

namespace Tessellon::Common {

struct GameSettings;

namespace EnemyTemplates {

inline constexpr const char* ENEMY = "Enemy";
inline constexpr const char* BOSS = "Boss";
inline constexpr const char* ENEMY_MONEY = "Enemy_Money";
inline constexpr const char* BOSS_MONEY = "Boss_Money";
inline constexpr const char* ENEMY_MINING = "Enemy_Mining";
inline constexpr const char* BOSS_MINING = "Boss_Mining";

/// The six templates. Index-aligned pairs: sword() [i], money() [i] and mining() [i] are the
/// same enemy in the three presentations.
struct Set {
  engine::TemplateRef enemy;
  engine::TemplateRef boss;
  engine::TemplateRef enemyMoney;
  engine::TemplateRef bossMoney;
  engine::TemplateRef enemyMining;
  engine::TemplateRef bossMining;

  [[nodiscard]] std::array<engine::TemplateRef, 2> Sword() const { return {enemy, boss}; }
  [[nodiscard]] std::array<engine::TemplateRef, 2> Money() const { return {enemyMoney, bossMoney}; }
  [[nodiscard]] std::array<engine::TemplateRef, 2> Mining() const {
    return {enemyMining, bossMining};
  }
};

/// Builds every enemy template with every EnemyUnit reference wired: panels, model, effects
/// (the drilling sparks included), throw material and changed mesh, coin parent and `coin` as
/// coin key. The ones that may be none are there where their mode has them: the ragdoll and
/// fragments outside the money mode, the thrown body outside the mining mode, the money bag and
/// its material in the money mode, the break fragments in boss stones and the energy pickup in
/// stones.
[[nodiscard]] Set Create(const GameSettings& settings, engine::TemplateRef coin);

/// The animator of creatures and bags: "Idle" breathes, "ThrowAway" tumbles; triggers "Idle"
/// and "Die" (into "ThrowAway").
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> CreatureController();
/// The same states for stones, which stand still when idle.
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> StoneController();

}  // namespace EnemyTemplates
}  // namespace Tessellon::Common
