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

/// Builds every enemy template with each EnemyUnit reference its mode uses: panels, model,
/// ragdoll and fragments, effects, thrown body, materials, and per mode the money bag, coin
/// parent and `coin` as coin key, or the break fragments, drilling effect and energy pickup.
[[nodiscard]] Set Create(const GameSettings& settings, engine::TemplateRef coin);

/// The animator of creatures and bags: "Idle" breathes, "ThrowAway" tumbles; triggers "Idle"
/// and "Die" (into "ThrowAway").
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> CreatureController();
/// The same states for stones, which stand still when idle.
[[nodiscard]] std::shared_ptr<const engine::AnimatorController> StoneController();

}  // namespace EnemyTemplates
}  // namespace Tessellon::Common
